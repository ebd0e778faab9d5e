#include "DataSource.h"
#include "RecordSet.h"

namespace platform::data {
DataSource::DataSource(QString name, RecordSet* dataSet) : name_(std::move(name)), dataSet_(dataSet) {}
DataSource::~DataSource() = default;
void DataSource::setDataSet(RecordSet* dataSet) { dataSet_ = dataSet; }
RecordState DataSource::state() const { return dataSet_ ? dataSet_->state() : RecordState::Inactive; }
void DataSource::addLink(DataLink* link) { links_.append(link); }
void DataSource::removeLink(DataLink* link) { links_.removeAll(link); }
} // namespace platform::data
