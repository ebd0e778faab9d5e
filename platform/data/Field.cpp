#include "Field.h"
#include "RecordSet.h"

namespace platform::data {
Field::Field(RecordSet& owner, int index) : owner_(owner), index_(index) {}
static FieldDef stubDef;
FieldDef& Field::def() { return stubDef; }
const FieldDef& Field::def() const { return stubDef; }
QVariant Field::value() const { return {}; }
bool Field::isNull() const { return true; }
QString Field::asString() const { return {}; }
double Field::asFloat() const { return 0; }
int Field::asInteger() const { return 0; }
QDateTime Field::asDateTime() const { return {}; }
bool Field::asBoolean() const { return false; }
void Field::setValue(const QVariant&) {}
void Field::setString(const QString&) {}
void Field::setFloat(double) {}
void Field::setDateTime(const QDateTime&) {}
void Field::setBoolean(bool) {}
void Field::clear() {}
void Field::setText(const QString&) {}
QString Field::displayText() const { return {}; }
QVariant Field::oldValue() const { return {}; }
QVariant Field::newValue() const { return {}; }
void Field::focusControl() {}
} // namespace platform::data
