/*
 * Finds a sheet's page control and its place there by asking the parent; without a PageControl
 * parent the index is -1.
 */
#include "TabSheet.h"

#include "PageControl.h"

namespace platform::ui {

PageControl* TabSheet::pageControl() const
{
    return dynamic_cast<PageControl*>(parent());
}

int TabSheet::pageIndex() const
{
    PageControl* pages = pageControl();
    return pages ? int(pages->pages().indexOf(const_cast<TabSheet*>(this))) : -1;
}

} // namespace platform::ui
