/*
 * Turns data packets and change packets into JSON and back, by two routes. One builds and reads
 * QJson trees; the other writes text directly through JsonWriter, with PacketJsonStream laying out
 * tables and KeyedFields the values of changes. Reading from bytes tries PacketJsonReader first
 * and falls back to the tree functions. On both routes the declared type of a field, not the type
 * of the variant, settles how a value is written or what JSON is accepted for it, so the field
 * list has to be known before any row or change is handled.
 */
#include "Abort.h"
#include "DataPacket.h"
#include "IsoDateTime.h"
#include "JsonWriter.h"
#include "PacketJsonReader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace platform::data {

namespace {

// Being [[noreturn]], a call may end a function that returns a value, as in typeFromName and
// ValueReader::read.
[[noreturn]] void malformed(const QString& detail)
{
    throw Error(QStringLiteral("Pacote de dados inválido: %1.").arg(detail));
}

// These words travel in the packet. typeFromName compares against them as well, so writing and
// reading here stay in step, but a changed word makes packets that carry the old one unreadable.
const char* typeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return "string";
    case FieldType::Float:
        return "float";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::Boolean:
        return "boolean";
    }
    return "";
}

// Used in error texts only; the packet carries the words of typeName.
const char* typeWords(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return "texto";
    case FieldType::Float:
        return "número";
    case FieldType::DateTime:
        return "data ISO 8601";
    case FieldType::Boolean:
        return "lógico";
    }
    return "";
}

QString isoText(const QDateTime& value)
{
    // A time of 10:00:00.250 keeps its milliseconds, while 10:00:00.000 is written without them.
    return value.toString(value.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

QJsonValue valueToJson(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return QJsonValue::Null;
    switch (type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Float: {
        const double number = value.toDouble();
        // JSON has no form for NaN or infinity, so both are sent as null.
        return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
    }
    case FieldType::DateTime: {
        const QDateTime moment = value.toDateTime();
        return moment.isValid() ? QJsonValue(isoText(moment)) : QJsonValue(QJsonValue::Null);
    }
    case FieldType::Boolean:
        return value.toBool();
    }
    return QJsonValue::Null;
}

/// Reads the values of one field. A text or date often repeats the one above it (branch,
/// warehouse, day): the repeat shares the value, which keeps a big list small and quick to free.
class ValueReader {
public:
    explicit ValueReader(const FieldDef& def) : def_(def) {}

    /// `place` and `number` say where the value stands, for the error text ("na linha", 3).
    /// Takes a QJsonValue or, to read rows without temporaries, a QJsonValueConstRef.
    template <class JsonValue> QVariant read(const JsonValue& json, const char* place, int number)
    {
        // The JSON type must match the field's type: the text "12" in a float field is refused,
        // not converted. Cases that break end in wrongType; null is accepted for every type.
        switch (json.type()) {
        case QJsonValue::Null:
            return {};
        case QJsonValue::String:
            if (def_.type == FieldType::String)
                return shared(json.toString());
            if (def_.type == FieldType::DateTime)
                return readDate(json.toString(), place, number);
            break;
        case QJsonValue::Double:
            if (def_.type == FieldType::Float)
                return json.toDouble();
            break;
        case QJsonValue::Bool:
            if (def_.type == FieldType::Boolean)
                return json.toBool();
            break;
        default:
            break;
        }
        wrongType(place, number);
    }

private:
    // Returns the earlier QString when the text is equal, so both values share one buffer. Only
    // the last text is remembered: A, A, B, A ends with three buffers for four values.
    QString shared(QString text)
    {
        if (text == lastString_)
            return lastString_;
        lastString_ = text;
        return text;
    }

    QVariant readDate(const QString& text, const char* place, int number)
    {
        // A repeated date skips the parsing. Text and moment are replaced together and only after
        // the check, so a refused text is never remembered.
        if (text != lastText_) {
            const QDateTime moment = dateTimeFromIso(text);
            if (!moment.isValid())
                wrongType(place, number);
            lastText_ = text;
            lastValue_ = moment;
        }
        return lastValue_;
    }

    [[noreturn]] void wrongType(const char* place, int number) const
    {
        malformed(QStringLiteral("o valor do campo \"%1\" %2 %3 não é %4")
                      .arg(def_.name, QString::fromUtf8(place), QString::number(number),
                           QString::fromUtf8(typeWords(def_.type))));
    }

    const FieldDef& def_;
    QString lastString_;
    QString lastText_;
    QDateTime lastValue_;
};

QJsonArray fieldsToJson(const QList<FieldDef>& fields)
{
    QJsonArray list;
    for (const FieldDef& def : fields) {
        QJsonObject field{{QStringLiteral("name"), def.name},
                          {QStringLiteral("type"), QString::fromLatin1(typeName(def.type))}};
        // A size of 0 means no limit and is left out; the reader then keeps the default of 0.
        if (def.type == FieldType::String && def.size > 0)
            field.insert(QStringLiteral("size"), def.size);
        list.append(field);
    }
    return list;
}

QJsonArray requireArray(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // An absent key gives an undefined value, which is no array either, so a missing list and a
    // value of the wrong kind raise the same error.
    if (!value.isArray())
        malformed(QStringLiteral("falta a lista \"%1\"").arg(QLatin1String(key)));
    return value.toArray();
}

FieldType typeFromName(const QString& name, const QString& field)
{
    for (FieldType type :
         {FieldType::String, FieldType::Float, FieldType::DateTime, FieldType::Boolean})
        if (name == QLatin1String(typeName(type)))
            return type;
    malformed(QStringLiteral("o campo \"%1\" tem o tipo desconhecido \"%2\"").arg(field, name));
}

QList<FieldDef> fieldsFromJson(const QJsonObject& json)
{
    QList<FieldDef> fields;
    // Holds the names in upper case because fields are looked up without regard to case: "Nome"
    // and "NOME" would be the same field, so the second is refused.
    QSet<QString> seen;
    const QJsonArray list = requireArray(json, "fields");
    for (int i = 0; i < list.size(); ++i) {
        // An entry that is not an object turns into an empty one and is then refused for having no
        // name.
        const QJsonObject field = list.at(i).toObject();
        FieldDef def;
        def.name = field.value(QLatin1String("name")).toString();
        if (def.name.isEmpty())
            malformed(QStringLiteral("o campo %1 não tem nome").arg(i + 1));
        if (seen.contains(def.name.toUpper()))
            malformed(QStringLiteral("o campo \"%1\" aparece duas vezes").arg(def.name));
        seen.insert(def.name.toUpper());
        def.type = typeFromName(field.value(QLatin1String("type")).toString(), def.name);
        const QJsonValue size = field.value(QLatin1String("size"));
        if (!size.isUndefined()) {
            // toInt() gives 0 for a number that is not whole or does not fit an int, so 2.5 is
            // compared with 0 and refused. A size of 0 itself passes.
            if (!size.isDouble() || size.toDouble() < 0 || size.toDouble() != size.toInt())
                malformed(QStringLiteral("o tamanho do campo \"%1\" não é um número inteiro")
                              .arg(def.name));
            def.size = size.toInt();
        }
        fields.append(def);
    }
    return fields;
}

using FieldTypes = QHash<QString, FieldType>;

void writeValue(JsonWriter& out, const QVariant& value, FieldType type)
{
    // values of their field's own type first: no conversion, no copy
    const int id = value.typeId();
    // The cast reads the QString inside the variant in place; it is valid only because the type id
    // was compared first.
    if (type == FieldType::String && id == QMetaType::QString)
        return out.string(*static_cast<const QString*>(value.constData()));
    if (type == FieldType::Float && id == QMetaType::Double)
        return out.number(*static_cast<const double*>(value.constData()));
    if (type == FieldType::DateTime && id == QMetaType::QDateTime)
        return out.dateTime(*static_cast<const QDateTime*>(value.constData()));
    // Has to come before the general switch, where toDateTime() would take the day through local
    // time.
    if (type == FieldType::DateTime && id == QMetaType::QDate)
        return out.midnight(*static_cast<const QDate*>(value.constData()));
    // An empty QVariant has none of the type ids tested above, so it arrives here whatever the
    // field's type.
    if (value.isNull())
        return out.null();
    switch (type) {
    case FieldType::String:
        return out.string(value.toString());
    case FieldType::Float:
        return out.number(value.toDouble());
    case FieldType::DateTime:
        return out.dateTime(value.toDateTime());
    case FieldType::Boolean:
        return out.boolean(value.toBool());
    }
    out.null();
}

void writeFields(JsonWriter& out, const QList<FieldDef>& fields)
{
    out.raw('[');
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& def = fields[i];
        // Keys go out as name, size, type: the alphabetical order in which QJsonObject keeps them,
        // so this text matches that of fieldsToJson.
        out.raw(i ? ",{\"name\":" : "{\"name\":");
        out.string(def.name);
        if (def.type == FieldType::String && def.size > 0) {
            out.raw(",\"size\":");
            out.integer(def.size);
        }
        out.raw(",\"type\":\"");
        out.raw(typeName(def.type));
        out.raw("\"}");
    }
    out.raw(']');
}

/// The fields of a change packet in name order, as its value maps hold them, each with its key
/// ready written: the maps are then written in one walk, without a search per value.
class KeyedFields {
public:
    explicit KeyedFields(const QList<FieldDef>& fields)
    {
        for (const FieldDef& def : fields)
            byName_.push_back({&def, {}});
        // Must be the order QVariantMap keeps its keys in, because write() walks both sequences
        // side by side and never steps back.
        std::stable_sort(byName_.begin(), byName_.end(),
                         [](const Keyed& a, const Keyed& b) { return a.def->name < b.def->name; });
        for (Keyed& keyed : byName_) {
            // The writer ends with each turn of the loop, and its destructor flushes the finished
            // key into keyed.key.
            JsonWriter key(keyed.key);
            key.string(keyed.def->name);
            key.raw(':');
        }
    }

    void write(JsonWriter& out, const QVariantMap& values) const
    {
        out.raw('{');
        bool first = true;
        // The field stays put after a match, and the next key moves it on. With fields A, B, D and
        // values A, C, D: A is written, C moves the field past B to D and is skipped, and D is
        // written.
        auto field = byName_.cbegin();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QString& key = it.key();
            // the keys are usually the fields' own names, shared
            while (field != byName_.cend() && field->def->name.constData() != key.constData() &&
                   field->def->name < key)
                ++field;
            // The remaining keys sort after the last field, so none of them can match.
            if (field == byName_.cend())
                break;
            // Equal pointers settle the match without reading the text; names held in separate
            // buffers are compared by content, case included.
            if (field->def->name.constData() != key.constData() && field->def->name != key)
                continue; // not a field of the packet: not sent
            // The comma depends on what was written, not on the position in the map, so a skipped
            // key leaves no stray comma.
            if (!first)
                out.raw(',');
            first = false;
            out.raw(field->key);
            writeValue(out, it.value(), field->def->type);
        }
        out.raw('}');
    }

private:
    struct Keyed {
        // Points into the list given to the constructor, which must outlive this object and stay
        // unchanged.
        const FieldDef* def;
        QByteArray key; ///< "NAME":
    };
    std::vector<Keyed> byName_;
};

// The same words stand as literals in changePacketToJson and changePacketFromJson, so a change
// here has to be made there too.
const char* opName(Change::Op op)
{
    switch (op) {
    case Change::Op::Insert:
        return "insert";
    case Change::Op::Modify:
        return "modify";
    case Change::Op::Delete:
        return "delete";
    }
    return "";
}

// maps come sorted by name, so the object fills from its end
QJsonObject valuesToJson(const FieldTypes& types, const QVariantMap& values)
{
    QJsonObject json;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A value whose name is no field of the packet is dropped on writing, whereas
        // valuesFromJson refuses such a name on reading.
        const auto type = types.constFind(it.key());
        if (type != types.cend())
            json.insert(it.key(), valueToJson(it.value(), *type));
    }
    return json;
}

// Reads the "old" or "new" part of one change; `number` counts changes from 1 and serves only the
// error texts.
QVariantMap valuesFromJson(const QList<FieldDef>& fields, const QHash<QString, int>& fieldIndex,
                           const QJsonObject& change, const char* key, int number)
{
    const QJsonValue part = change.value(QLatin1String(key));
    if (!part.isObject())
        malformed(
            QStringLiteral("falta \"%1\" na alteração %2").arg(QLatin1String(key)).arg(number));
    const QJsonObject json = part.toObject();
    QVariantMap values;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString name = it.key();
        // The lookup is by exact spelling: "nome" is an unknown field when the packet declares
        // "NOME".
        const int index = fieldIndex.value(name, -1);
        if (index < 0)
            malformed(QStringLiteral("a alteração %1 cita o campo desconhecido \"%2\"")
                          .arg(number)
                          .arg(name));
        // This reader lives for one value, so texts are not shared between changes. The map key is
        // taken from the definition instead of the JSON, which lets KeyedFields::write match it by
        // pointer later.
        ValueReader reader(fields[index]);
        // the object's keys come sorted, so each goes at the end
        values.insert(values.cend(), fields[index].name,
                      reader.read(it.value(), "na alteração", number));
    }
    return values;
}

} // namespace

// Writes the opening of the packet at once. Both `out` and `fields` are kept by reference and must
// outlive the stream, and the field list must not change while rows are written. After this come
// the values and endRow() for each row, then finish() once.
PacketJsonStream::PacketJsonStream(QByteArray& out, const QList<FieldDef>& fields)
    : writer_(out), fields_(fields)
{
    writer_.raw("{\"fields\":");
    writeFields(writer_, fields_);
    writer_.raw(",\"rows\":[");
}

// The bracket is written on the first value or, for a row without values, by endRow(). Later calls
// in the same row do nothing. From the second row on, a comma goes before it.
void PacketJsonStream::openRow()
{
    if (rowOpen_)
        return;
    writer_.raw(anyRow_ ? ",[" : "[");
    rowOpen_ = anyRow_ = true;
}

// To be called once for each value, just before it is written: it writes the separating comma and
// moves on to the next column.
FieldType PacketJsonStream::nextField()
{
    openRow();
    // With two fields, a third value in the row raises here, before fields_ is indexed past its
    // end.
    if (column_ == fields_.size())
        throw Error(
            QStringLiteral("Pacote de dados inválido: uma linha tem mais valores que campos."));
    if (column_)
        writer_.raw(',');
    return fields_[column_++].type;
}

void PacketJsonStream::value(const QVariant& value)
{
    // Arguments are evaluated before the call, so the bracket or comma from nextField() is already
    // written when the value follows.
    writeValue(writer_, value, nextField());
}

void PacketJsonStream::text(QByteArrayView utf8)
{
    const FieldType type = nextField();
    // UTF-8 goes straight out for a text field. For other types it becomes a QVariant, whose own
    // conversion reads "12.5" with a point, not the Brazilian form.
    if (type == FieldType::String)
        writer_.string(utf8);
    else
        writeValue(writer_, QString::fromUtf8(utf8), type);
}

void PacketJsonStream::number(double value)
{
    const FieldType type = nextField();
    // In a text field the number becomes quoted text, 12.5 as "12.5".
    if (type == FieldType::Float)
        writer_.number(value);
    else
        writeValue(writer_, value, type);
}

void PacketJsonStream::endRow()
{
    // Gives a row without values its opening bracket.
    openRow();
    // Goes on from the column reached: with three fields and the single value 7, the row becomes
    // [7,null,null].
    for (; column_ < fields_.size(); ++column_)
        writer_.raw(column_ ? ",null" : "null"); // a short row ends in nulls, as the tree writes it
    writer_.raw(']');
    column_ = 0;
    rowOpen_ = false;
}

void PacketJsonStream::flush()
{
    writer_.flush();
}

void PacketJsonStream::finish()
{
    // Closes a row left open by the caller. Without any row, the packet ends as an empty "rows"
    // list.
    if (rowOpen_)
        endRow();
    writer_.raw("]}");
    // Makes `out` complete on return, without waiting for the stream to be destroyed.
    writer_.flush();
}

void appendPacketJson(QByteArray& out, const DataPacket& packet)
{
    if (packet.columns) {
        // The call ends after one more level because inRows() gives a packet with its records in
        // `rows`; it relies on `columns` being empty there.
        appendPacketJson(out, packet.inRows());
        return;
    }
    PacketJsonStream stream(out, packet.fields);
    for (const QVariantList& row : packet.rows) {
        // Surplus values are cut off here, since passing them on would raise in nextField();
        // endRow() fills a short row with nulls.
        for (qsizetype i = 0; i < row.size() && i < packet.fields.size(); ++i)
            stream.value(row[i]);
        stream.endRow();
    }
    stream.finish();
}

QByteArray packetToJsonBytes(const DataPacket& packet)
{
    QByteArray out;
    appendPacketJson(out, packet);
    return out;
}

// keys in the order QJsonDocument writes them, so both writers give the same text
void appendChangePacketJson(QByteArray& out, const ChangePacket& packet)
{
    const KeyedFields fields(packet.fields);
    JsonWriter writer(out);
    // the fields first, so that a reader knows each value's type when it meets it
    writer.raw("{\"fields\":");
    writeFields(writer, packet.fields);
    writer.raw(",\"changes\":[");
    for (int i = 0; i < packet.changes.size(); ++i) {
        const Change& change = packet.changes[i];
        writer.raw(i ? ",{" : "{");
        // Each part brings its own trailing comma, which is always right because "op" follows in
        // every case. A delete becomes {"old":{...},"op":"delete"}, and a modify has "new", "old"
        // and "op".
        if (change.op != Change::Op::Delete) {
            writer.raw("\"new\":");
            fields.write(writer, change.newValues);
            writer.raw(',');
        }
        if (change.op != Change::Op::Insert) {
            writer.raw("\"old\":");
            fields.write(writer, change.oldValues);
            writer.raw(',');
        }
        writer.raw("\"op\":\"");
        writer.raw(opName(change.op));
        writer.raw("\"}");
    }
    // No flush is needed: the writer's destructor brings `out` up to date when the function
    // returns.
    writer.raw("]}");
}

QByteArray changePacketToJsonBytes(const ChangePacket& packet)
{
    QByteArray out;
    appendChangePacketJson(out, packet);
    return out;
}

QJsonObject packetToJson(const DataPacket& packet)
{
    if (packet.columns)
        return packetToJson(packet.inRows());
    QJsonArray rows;
    for (const QVariantList& row : packet.rows) {
        QJsonArray values;
        // value(i) gives an empty QVariant past the end of the row, so a short row is filled with
        // nulls and surplus values are left out.
        for (int i = 0; i < packet.fields.size(); ++i)
            values.append(valueToJson(row.value(i), packet.fields[i].type));
        rows.append(values);
    }
    return {{QStringLiteral("fields"), fieldsToJson(packet.fields)},
            {QStringLiteral("rows"), rows}};
}

DataPacket packetFromJson(const QJsonObject& json)
{
    DataPacket packet;
    packet.fields = fieldsFromJson(json);
    const QJsonArray rows = requireArray(json, "rows");
    const int width = int(packet.fields.size());
    // One reader per column, kept across the rows so that a value can be shared with the one above
    // it. The readers refer to the elements of packet.fields, so that list must not change until
    // the rows are read.
    std::vector<ValueReader> readers;
    readers.reserve(width);
    for (const FieldDef& def : packet.fields)
        readers.emplace_back(def);

    packet.rows.reserve(rows.size());
    int r = 0;
    for (auto rowIt = rows.constBegin(); rowIt != rows.constEnd(); ++rowIt, ++r) {
        if (!(*rowIt).isArray())
            malformed(QStringLiteral("a linha %1 não é uma lista").arg(r + 1));
        const QJsonArray row = (*rowIt).toArray();
        // Reading is stricter than writing: the writers fill or cut a row, but here two values for
        // three fields are refused. The check also keeps readers[f] in range below.
        if (row.size() != width)
            malformed(QStringLiteral("a linha %1 tem %2 valores para %3 campos")
                          .arg(r + 1)
                          .arg(row.size())
                          .arg(width));
        QVariantList values;
        values.reserve(width);
        int f = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it, ++f)
            values.append(readers[f].read(*it, "na linha", r + 1));
        packet.rows.append(std::move(values));
    }
    return packet;
}

DataPacket packetFromJsonBytes(QByteArrayView json, PacketForm form)
{
    // Without a packet from the one-pass reader, the whole text is read again as a tree. The
    // records then come in `rows`, even when PacketForm::Columns was asked for, so a caller has to
    // be ready for both.
    if (std::optional<DataPacket> packet = PacketJsonReader(json, form).read())
        return std::move(*packet);
    // Text that is not JSON gives an empty object here, which packetFromJson refuses for lacking
    // "fields".
    return packetFromJson(QJsonDocument::fromJson(json.toByteArray()).object());
}

QJsonObject changePacketToJson(const ChangePacket& packet)
{
    // Built once for the packet, so each value of each change finds its type by a hash lookup.
    FieldTypes types;
    for (const FieldDef& def : packet.fields)
        types.insert(def.name, def.type);
    QJsonArray changes;
    for (const Change& change : packet.changes) {
        QJsonObject json;
        // A change carries just the parts its operation needs: oldValues of an insert and
        // newValues of a delete are not sent, even when filled.
        switch (change.op) {
        case Change::Op::Insert:
            json.insert(QStringLiteral("op"), QStringLiteral("insert"));
            json.insert(QStringLiteral("new"), valuesToJson(types, change.newValues));
            break;
        case Change::Op::Modify:
            json.insert(QStringLiteral("op"), QStringLiteral("modify"));
            json.insert(QStringLiteral("old"), valuesToJson(types, change.oldValues));
            json.insert(QStringLiteral("new"), valuesToJson(types, change.newValues));
            break;
        case Change::Op::Delete:
            json.insert(QStringLiteral("op"), QStringLiteral("delete"));
            json.insert(QStringLiteral("old"), valuesToJson(types, change.oldValues));
            break;
        }
        changes.append(json);
    }
    return {{QStringLiteral("fields"), fieldsToJson(packet.fields)},
            {QStringLiteral("changes"), changes}};
}

ChangePacket changePacketFromJson(const QJsonObject& json)
{
    ChangePacket packet;
    packet.fields = fieldsFromJson(json);
    // Leads from the exact field name to its place in packet.fields, where valuesFromJson takes
    // both the type and the name.
    QHash<QString, int> fieldIndex;
    for (int i = 0; i < packet.fields.size(); ++i)
        fieldIndex.insert(packet.fields[i].name, i);
    const QJsonArray changes = requireArray(json, "changes");
    for (int i = 0; i < changes.size(); ++i) {
        const int number = i + 1;
        // An entry that is not an object becomes an empty one, has no "op", and is refused below
        // as an unknown operation.
        const QJsonObject entry = changes.at(i).toObject();
        const QString op = entry.value(QLatin1String("op")).toString();
        Change change;
        if (op == u"insert") {
            change.op = Change::Op::Insert;
            change.newValues = valuesFromJson(packet.fields, fieldIndex, entry, "new", number);
        } else if (op == u"modify") {
            change.op = Change::Op::Modify;
            // A modify needs both parts present, though either may be an empty object; a missing
            // one raises an error that names it.
            change.oldValues = valuesFromJson(packet.fields, fieldIndex, entry, "old", number);
            change.newValues = valuesFromJson(packet.fields, fieldIndex, entry, "new", number);
        } else if (op == u"delete") {
            change.op = Change::Op::Delete;
            change.oldValues = valuesFromJson(packet.fields, fieldIndex, entry, "old", number);
        } else {
            malformed(QStringLiteral("a alteração %1 tem a operação desconhecida \"%2\"")
                          .arg(number)
                          .arg(op));
        }
        // Reached only by a change read in full. An error in a later one discards the whole
        // packet, so the caller never gets part of a log.
        packet.changes.append(std::move(change));
    }
    return packet;
}

} // namespace platform::data
