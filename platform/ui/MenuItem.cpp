/*
 * Parses shortcut texts and keeps the state of menu items, whose availability depends on the items
 * above them.
 */
#include "MenuItem.h"

#include <QStringList>

namespace platform::ui {

Shortcut Shortcut::fromText(const QString& text)
{
    Shortcut shortcut;
    const QStringList parts = text.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        // Single characters are tested before function keys, so "F" is the letter and "F5" gives
        // 111 + 5 = 116. Parts may come in any order, and an unknown one is ignored.
        if (part.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            shortcut.shift.ctrl = true;
        else if (part.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            shortcut.shift.shift = true;
        else if (part.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            shortcut.shift.alt = true;
        else if (part.size() == 1)
            shortcut.key = part.at(0).toUpper().unicode();
        else if (part.startsWith(QLatin1Char('F'), Qt::CaseInsensitive) && part.mid(1).toInt() > 0)
            shortcut.key = 111 + part.mid(1).toInt(); // F1 is 112
    }
    return shortcut;
}

void MenuItem::setChecked(bool checked)
{
    if (checked_ == checked)
        return;
    checked_ = checked;
    notify(ControlChange::Selection);
}

bool MenuItem::available() const
{
    if (!enabled() || !visible())
        return false;
    // Climbs through the enclosing items and stops at the first parent that is not a MenuItem,
    // normally the menu itself.
    for (const Control* c = parent(); dynamic_cast<const MenuItem*>(c); c = c->parent())
        if (!c->enabled())
            return false;
    return true;
}

} // namespace platform::ui
