#include "DataSourceBinding.h"

#include "Control.h"
#include "Form.h"

namespace platform::ui {

DataSourceBinding::~DataSourceBinding()
{
    // while the form is destroyed, its own data sources may be gone already
    if (source_ && !(control_.form() && control_.form()->destroying()))
        source_->removeLink(&link_);
}

bool DataSourceBinding::bind(platform::data::DataSource* source)
{
    if (source == source_)
        return false;
    if (source_)
        source_->removeLink(&link_);
    source_ = source;
    if (source_)
        source_->addLink(&link_);
    return true;
}

} // namespace platform::ui
