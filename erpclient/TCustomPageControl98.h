#pragma once

#include "platform/ui/PageControl.h"

namespace erpclient {

/// Page control of the suite's screens.
class TCustomPageControl98 : public platform::ui::PageControl {
public:
    /// Shows a page from code; as with any change from code, onChange does not run.
    void SetActivePage(platform::ui::TabSheet* page) { setActivePage(page); }
};

} // namespace erpclient
