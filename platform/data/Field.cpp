/*
 * Reads and writes one field of a record set's current record; the handle holds only the owner and
 * the field's index, and the values stay in the record set's implementation. Reads fetch the value
 * and convert it, and a text field read as number, date or boolean is parsed as if a user had
 * typed it. The setters all end in setValue, which checks the state, brings the value to the
 * field's type, checks size and maximum, and only then writes, so a refused value never reaches
 * the record.
 */
#include "Field.h"

#include "Abort.h"
#include "FieldText.h"
#include "RecordSetImpl.h"

#include <cmath>
#include <limits>
#include <utility>

namespace platform::data {

namespace {

// Works on a copy, so the field keeps its own type; name and label come along, and a parse error
// still names the real field.
FieldDef asType(FieldDef def, FieldType type)
{
    def.type = type;
    return def;
}

[[noreturn]] void refuseValue(const FieldDef& def, const QVariant& value)
{
    throw Error(QStringLiteral("O valor \"%1\" não serve para o campo \"%2\".")
                    .arg(value.toString(), fieldCaption(def)));
}

// A value from code in the field's own type; text goes through the user's reading.
QVariant typedValue(const FieldDef& def, const QVariant& value)
{
    // Null fits every type and skips the limits too, which is what lets clear() work on any field.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return parseFieldText(def, value.toString());
    switch (def.type) {
    case FieldType::String:
        return parseFieldText(def, value.toString());
    case FieldType::Float: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // QVariant turns true into 1 without complaint, so a boolean is refused by its type and
        // not by the conversion.
        if (!ok || value.typeId() == QMetaType::Bool)
            refuseValue(def, value);
        return number;
    }
    case FieldType::DateTime: {
        // A bare date becomes the start of that day.
        const QDateTime moment =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!moment.isValid())
            refuseValue(def, value);
        return moment;
    }
    case FieldType::Boolean:
        if (!value.canConvert<bool>())
            refuseValue(def, value);
        return value.toBool();
    }
    return {};
}

void checkLimits(const FieldDef& def, const QVariant& value)
{
    if (value.isNull())
        return;
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. A size of
    // 0 sets no limit.
    if (def.type == FieldType::String && def.size > 0 && value.toString().size() > def.size)
        throw Error(QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.")
                        .arg(fieldCaption(def))
                        .arg(def.size));
    if (def.type == FieldType::Float && def.maximum) {
        const double number = value.toDouble();
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        // With a maximum of 100, both 0 and 100 pass, while -1 and 100.5 raise.
        if (!(number >= 0 && number <= *def.maximum))
            throw Error(QStringLiteral("O valor %1 está fora da faixa permitida para o campo "
                                       "\"%2\": de 0 a %3.")
                            .arg(brazilianNumber(number, -1, false), fieldCaption(def),
                                 brazilianNumber(*def.maximum, -1, true)));
    }
}

} // namespace

Field::Field(RecordSet& owner, int index) : owner_(owner), index_(index) {}

FieldDef& Field::def()
{
    return owner_.d->defs[index_];
}
const FieldDef& Field::def() const
{
    // Constness does not pass through the owner_ reference; as_const picks the const operator[],
    // which on a QList does not detach shared data.
    return std::as_const(owner_.d->defs)[index_];
}

QVariant Field::value() const
{
    return owner_.d->valueOf(index_);
}
bool Field::isNull() const
{
    return owner_.d->valueOf(index_).isNull();
}
QString Field::asString() const
{
    return fieldPlainText(def(), value());
}

double Field::asFloat() const
{
    const QVariant current = value();
    if (current.isNull())
        return 0;
    // The text "1.234,5" gives 1234.5, a blank text gives 0, and a text that is no number raises.
    if (type() == FieldType::String)
        return parseFieldText(asType(def(), FieldType::Float), current.toString()).toDouble();
    return current.toDouble();
}

int Field::asInteger() const
{
    const double number = asFloat();
    // Tested before rounding, so lround's result always fits an int; the negated form also catches
    // NaN. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!(std::abs(number) <= double(std::numeric_limits<int>::max())))
        throw Error(QStringLiteral("O valor do campo \"%1\" não cabe em um número inteiro.")
                        .arg(fieldCaption(def())));
    return int(std::lround(number));
}

QDateTime Field::asDateTime() const
{
    const QVariant current = value();
    if (current.isNull())
        return {};
    if (type() == FieldType::String)
        return parseFieldText(asType(def(), FieldType::DateTime), current.toString()).toDateTime();
    return current.toDateTime();
}

bool Field::asBoolean() const
{
    const QVariant current = value();
    if (type() == FieldType::String && !current.isNull())
        return parseFieldText(asType(def(), FieldType::Boolean), current.toString()).toBool();
    return current.toBool();
}

void Field::setValue(const QVariant& value)
{
    RecordSet::Impl& d = *owner_.d;
    const FieldDef& field = def();
    if (field.calculated && !d.calcRecord)
        throw Error(QStringLiteral("O campo calculado \"%1\" só pode ser escrito no cálculo dos "
                                   "campos.")
                        .arg(fieldCaption(field)));
    // While calculated fields are being worked out, ordinary fields are locked even if the record
    // is being edited.
    if (!field.calculated && (d.calcRecord || !d.editing()))
        throw Error(QStringLiteral("O campo \"%1\" só pode ser alterado em inclusão ou alteração.")
                        .arg(fieldCaption(field)));
    // Conversion comes before the limits because they apply to the stored form: the text "150" can
    // only be held against a maximum of 100 once it is a number.
    const QVariant typed = typedValue(field, value);
    checkLimits(field, typed);
    d.write(index_, typed);
}

void Field::setString(const QString& value)
{
    setValue(value);
}
void Field::setFloat(double value)
{
    setValue(value);
}
void Field::setDateTime(const QDateTime& value)
{
    setValue(value);
}
void Field::setBoolean(bool value)
{
    setValue(value);
}
void Field::clear()
{
    setValue(QVariant());
}
// Takes the same path as setString: setValue parses any text, so "12,5" sent through either one
// stores 12.5 in a float field.
void Field::setText(const QString& text)
{
    setValue(text);
}

QString Field::displayText() const
{
    return fieldDisplayText(def(), value());
}

QVariant Field::oldValue() const
{
    const RecordSet::Impl& d = *owner_.d;
    const Cursor& c = d.cursor;
    // While inserting, or with the cursor outside the rows, there is no earlier record to read.
    if (c.state == RecordState::Insert || c.current < 0 || c.current >= d.rows.size())
        return {};
    bool inserted = false;
    // A record the log knows answers from its original there, or with null if the log marks it as
    // inserted; otherwise the row's own value counts as the old one.
    if (const QVariantList* original = d.log.original(d.rows.id(c.current), &inserted))
        return inserted ? QVariant() : original->value(index_);
    return d.rows.value(c.current, index_);
}

QVariant Field::newValue() const
{
    return value();
}

void Field::focusControl()
{
    // Stops at the first control that takes the focus; when none does, nothing happens and no
    // error is raised.
    for (DataSource* source : owner_.dataSources())
        for (DataLink* link : source->links())
            if (link->focusField(name()))
                return;
}

} // namespace platform::data
