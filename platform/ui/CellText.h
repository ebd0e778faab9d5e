#pragma once

#include "platform/data/FieldDef.h"

#include <QString>

namespace platform::ui {

/// What a grid or list cell shows for a field's display text: a text with an edit mask in the
/// form its input shows it ("03.001.0001"), any other text as it is.
QString cellText(const platform::data::FieldDef& def, const QString& displayText);

} // namespace platform::ui
