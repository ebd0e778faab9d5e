/*
 * Shows errors through the running application and offers small helpers over containers and grids.
 */
#include "erpclient/Consiste.h"
#include "erpclient/CurrentApplication.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"

namespace erpclient {

void MensErro(const QString& text, bool abort)
{
    // The message is shown before the throw, because Abort carries no text of its own here.
    currentApplication().showError(text);
    if (abort)
        throw platform::Abort{};
}

void SetChildEnabled(platform::ui::Control& container, bool enabled)
{
    // Recursion reaches controls nested at any depth: each child is switched first, then its own
    // children.
    for (const auto& child : container.children()) {
        child->setEnabled(enabled);
        SetChildEnabled(*child, enabled);
    }
}

int IndiceCol(const platform::ui::DBGrid& grid, const QString& fieldName)
{
    return grid.columnIndex(fieldName);
}

QString GridText(const platform::ui::DBGrid& grid, const QString& fieldName, bool trimmed)
{
    const QString text = grid.cellText(fieldName);
    return trimmed ? text.trimmed() : text;
}

} // namespace erpclient
