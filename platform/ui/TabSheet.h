#pragma once

#include "Control.h"

namespace platform::ui {

class PageControl;

/// One page of a page control; its children show only while it is the active page.
/// `visible` is whether its tab is offered at all.
class TabSheet : public Control {
public:
    TabSheet() { setTabStop(false); }
    PageControl* pageControl() const;
    int pageIndex() const; ///< place among the page control's sheets
};

} // namespace platform::ui
