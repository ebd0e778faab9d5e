#pragma once

#include "platform/data/DataSource.h"
#include "platform/ui/Control.h"

namespace erpclient {

/// Record navigator: first, prior, next and last record of its data source.
class TDBNavigator : public platform::ui::Control {
public:
    TDBNavigator() { setTabStop(false); }

    platform::data::DataSource* DataSource = nullptr;

    void First();
    void Prior();
    void Next();
    void Last();

private:
    platform::data::RecordSet* rows() const;
};

} // namespace erpclient
