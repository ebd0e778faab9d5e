/*
 * Hands the opening to the application; needs an owning form.
 */
#include "PopupMenu.h"

#include "Application.h"

namespace platform::ui {

void PopupMenu::popup(const QPoint& formPoint)
{
    form()->application().popup(*this, formPoint);
}

} // namespace platform::ui
