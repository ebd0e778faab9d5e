#pragma once

#include "Control.h"

namespace platform::ui {

/// A caption beside an input; never takes the focus.
class Label : public Control {
public:
    Label() { setTabStop(false); }
};

/// Adds a label with its caption to a container.
inline Label* addLabel(Control& parent, const QString& name, const QString& caption)
{
    Label* label = parent.add<Label>(name);
    label->setCaption(caption);
    return label;
}

} // namespace platform::ui
