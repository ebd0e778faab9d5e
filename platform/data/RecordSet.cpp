#include "RecordSet.h"
#include "Abort.h"

namespace platform::data {
struct RecordSet::Impl {
    std::vector<std::unique_ptr<Field>> fields;
    QList<DataSource*> sources;
};
RecordSet::RecordSet(QString name) : name_(std::move(name)), d(std::make_unique<Impl>()) {}
RecordSet::~RecordSet() = default;
Field& RecordSet::addField(const FieldDef&) { d->fields.push_back(std::make_unique<Field>(*this, int(d->fields.size()))); return *d->fields.back(); }
int RecordSet::fieldCount() const { return int(d->fields.size()); }
Field& RecordSet::field(int index) { return *d->fields.at(index); }
Field& RecordSet::fieldByName(const QString& name) { throw Error(name); }
Field* RecordSet::findField(const QString&) { return nullptr; }
bool RecordSet::hasPersistentFields() const { return false; }
void RecordSet::setData(const DataPacket&) {}
DataPacket RecordSet::data() const { return {}; }
void RecordSet::createDataSet() {}
void RecordSet::emptyDataSet() {}
void RecordSet::close() {}
RecordState RecordSet::state() const { return RecordState::Inactive; }
void RecordSet::first() {}
void RecordSet::next() {}
void RecordSet::prior() {}
void RecordSet::last() {}
bool RecordSet::eof() const { return true; }
bool RecordSet::bof() const { return true; }
bool RecordSet::isEmpty() const { return true; }
int RecordSet::recordCount() const { return 0; }
int RecordSet::recNo() const { return -1; }
void RecordSet::moveTo(int) {}
bool RecordSet::locate(const QString&, const QVariant&, bool) { return false; }
void RecordSet::insert() {}
void RecordSet::append() {}
void RecordSet::edit() {}
void RecordSet::post() {}
void RecordSet::cancel() {}
void RecordSet::remove() {}
int RecordSet::changeCount() const { return 0; }
ChangePacket RecordSet::changePacket() const { return {}; }
void RecordSet::mergeChangeLog() {}
void RecordSet::disableControls() {}
void RecordSet::enableControls() {}
bool RecordSet::controlsDisabled() const { return false; }
const QList<DataSource*>& RecordSet::dataSources() const { return d->sources; }
QVariant RecordSet::valueAt(int, int) { return {}; }
QString RecordSet::displayTextAt(int, int) { return {}; }
} // namespace platform::data
