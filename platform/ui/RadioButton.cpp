/*
 * Keeps one button checked per container by unchecking its siblings.
 */
#include "RadioButton.h"

namespace platform::ui {

void RadioButton::setChecked(bool checked)
{
    if (checked_ == checked)
        return;
    checked_ = checked;
    // Siblings get false, so their own calls skip this loop and the recursion ends there.
    if (checked && parent())
        for (const auto& sibling : parent()->children())
            if (auto* other = dynamic_cast<RadioButton*>(sibling.get()); other && other != this)
                other->setChecked(false);
    notify(ControlChange::Selection);
}

void RadioButton::clickDefault()
{
    setChecked(true);
}

} // namespace platform::ui
