#pragma once

#include "platform/data/DataSource.h"

namespace platform::ui {

class Control;

/// The data source a bound control listens to; the control leaves it when it goes.
class DataSourceBinding {
public:
    DataSourceBinding(Control& control, platform::data::DataLink& link)
        : control_(control), link_(link)
    {}
    ~DataSourceBinding();
    DataSourceBinding(const DataSourceBinding&) = delete;
    DataSourceBinding& operator=(const DataSourceBinding&) = delete;

    /// False when the source is the one already bound.
    bool bind(platform::data::DataSource* source);
    platform::data::DataSource* source() const { return source_; }

private:
    Control& control_;
    platform::data::DataLink& link_;
    platform::data::DataSource* source_ = nullptr;
};

} // namespace platform::ui
