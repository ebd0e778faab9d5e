/*
 * Ties a record set to the controls that show it. The source registers itself in the record set's
 * own list, and controls register as links here. The destructor leaves that list, so the record
 * set keeps no dangling pointer.
 */
#include "DataSource.h"

#include "RecordSetImpl.h"

namespace platform::data {

DataSource::DataSource(QString name, RecordSet* dataSet) : name_(std::move(name))
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (dataSet_)
        dataSet_->d->sources.removeAll(this);
}

void DataSource::setDataSet(RecordSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->d->sources.removeAll(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->d->sources.append(this);
    // Links are told even when the new record set is null, so controls can drop the old contents.
    for (DataLink* link : links_) {
        link->stateChanged();
        link->dataChanged();
    }
}

RecordState DataSource::state() const
{
    return dataSet_ ? dataSet_->state() : RecordState::Inactive;
}

void DataSource::addLink(DataLink* link)
{
    if (!links_.contains(link))
        links_.append(link);
}

void DataSource::removeLink(DataLink* link)
{
    links_.removeAll(link);
}

} // namespace platform::data
