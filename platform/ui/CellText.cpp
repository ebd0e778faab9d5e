/*
 * Formats a string field's display text through its edit mask; empty texts, unmasked fields and
 * other types pass unchanged.
 */
#include "CellText.h"

#include "EditMask.h"

namespace platform::ui {

QString cellText(const platform::data::FieldDef& def, const QString& displayText)
{
    if (def.type != platform::data::FieldType::String || def.editMask.isEmpty() ||
        displayText.isEmpty())
        return displayText;
    const EditMask mask(def.editMask);
    return mask.displayText(mask.entriesFromText(displayText));
}

} // namespace platform::ui
