#include "PageControl.h"

#include "Form.h"
#include "TabSheet.h"

namespace platform::ui {

QList<TabSheet*> PageControl::pages() const
{
    QList<TabSheet*> sheets;
    for (const auto& child : children())
        if (auto* sheet = dynamic_cast<TabSheet*>(child.get()))
            sheets.append(sheet);
    return sheets;
}

void PageControl::adopted()
{
    if (!activePage_) {
        const QList<TabSheet*> sheets = pages();
        if (!sheets.isEmpty())
            activePage_ = sheets.first();
    }
}

bool PageControl::showsChild(const Control& child) const
{
    return !dynamic_cast<const TabSheet*>(&child) || &child == activePage_;
}

void PageControl::show(TabSheet* page)
{
    activePage_ = page;
    notify(ControlChange::Page);
}

void PageControl::setActivePage(TabSheet* page)
{
    if (page == activePage_ || (page && page->parent() != this))
        return;
    Form* owner = form();
    const bool focusInOldPage =
        owner && activePage_ && activePage_->contains(owner->activeControl());
    if (focusInOldPage && canFocus()) {
        if (owner->inFocusTransition()) {
            // a handler of a running move changes the page: the move goes to the new page
            show(page);
            Control* first = page ? owner->firstTabStop(*page) : nullptr;
            owner->focusControl(first ? first : this);
            return;
        }
        // the focus leaves the page first, so its exit handlers can refuse the change
        owner->focusControl(this);
        if (owner->activeControl() != this)
            return;
    }
    show(page);
    if (owner && page && owner->activeControl() == this)
        if (Control* first = owner->firstTabStop(*page))
            owner->focusControl(first);
}

} // namespace platform::ui
