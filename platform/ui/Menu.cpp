/*
 * Finds the item for a shortcut by walking the menu tree depth first, each item before its
 * submenu.
 */
#include "Menu.h"

#include "MenuItem.h"

namespace platform::ui {

namespace {
MenuItem* search(const Control& parent, int key, ShiftState shift)
{
    for (const auto& child : parent.children()) {
        auto* item = dynamic_cast<MenuItem*>(child.get());
        if (!item)
            continue;
        // An unavailable match does not end the search, so a later item with the same shortcut can
        // win.
        if (item->shortcut().matches(key, shift) && item->available())
            return item;
        if (MenuItem* found = search(*item, key, shift))
            return found;
    }
    return nullptr;
}
} // namespace

MenuItem* Menu::itemForShortcut(int key, ShiftState shift) const
{
    return search(*this, key, shift);
}

} // namespace platform::ui
