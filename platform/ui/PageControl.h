#pragma once

#include "Control.h"

#include <QList>

namespace platform::ui {

class TabSheet;

/// Pages shown one at a time. Its sheets are added with `add<TabSheet>(name)`.
class PageControl : public Control {
public:
    PageControl() { setTabStop(false); }

    QList<TabSheet*> pages() const;
    TabSheet* activePage() const { return activePage_; }
    /// Shows the page from code; onChange does not run (Application::setPage runs it).
    /// A focus inside the page being hidden first moves out of it: an exit handler that
    /// abandons keeps the old page. The focus then goes to the first tab stop of the new page.
    void setActivePage(TabSheet* page);

    std::function<void()> onChange;

    bool focusable() const override { return true; }
    bool showsChild(const Control& child) const override;

protected:
    void adopted() override;

private:
    void show(TabSheet* page);
    TabSheet* activePage_ = nullptr;
};

} // namespace platform::ui
