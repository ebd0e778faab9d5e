/*
 * Converts call arguments and results between QVariant and tagged JSON. Encoding goes through one
 * recursive function, writeWire, which appends compact text to a byte array shared with the packet
 * encoders; toWire gets its tree by parsing those bytes. Decoding goes two ways: fromWire walks a
 * parsed tree and throws on what it does not know, while the FromJsonBytes functions let
 * PacketJsonReader work on the raw text and return nothing when it does not fit. A deferred result
 * can leave in portions only through appendAnswer, where its bytes are not rolled back.
 */
#include "WireValue.h"

#include "Abort.h"
#include "DataPacket.h"
#include "IsoDateTime.h"
#include "JsonWriter.h"
#include "PacketJsonReader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform::data {

namespace {

// Only fromWire reads these constants; writeWire spells the same tags as literals, so a tag has to
// change in both places.
const QString dateTag = QStringLiteral("$date");
const QString packetTag = QStringLiteral("$packet");
const QString deltaTag = QStringLiteral("$delta");

// Being noreturn, it lets dateFromWire and fromWire end in this call without returning a value.
[[noreturn]] void unknownValue(const QString& detail)
{
    throw Error(QStringLiteral("Valor inválido na chamada ao servidor: %1.").arg(detail));
}

QVariant dateFromWire(const QJsonValue& value)
{
    const QString text = value.toString();
    if (QVariant date = wireDateFromIso(text); date.isValid())
        return date;
    unknownValue(QStringLiteral("\"%1\" não é uma data ISO 8601").arg(text));
}

[[noreturn]] void unknownType(const QVariant& value)
{
    unknownValue(
        QStringLiteral("o tipo %1 não é aceito").arg(QString::fromLatin1(value.typeName())));
}

// Writes one value, calling itself for list items. `writer` and `out` lead to the same bytes, so
// the writer is flushed before anything is appended to `out` directly; otherwise the text could
// end up out of order.
void writeWire(JsonWriter& writer, QByteArray& out, const QVariant& value)
{
    // A null QString is exempt and goes out through the string case below, so it stays a string.
    if (value.isNull() && value.typeId() != QMetaType::QString) {
        writer.null();
        return;
    }
    const int type = value.typeId();
    // Ids of declared metatypes are not compile-time constants, so these types are compared here
    // and not as case labels. The match is also what makes the cast of constData valid.
    if (type == qMetaTypeId<DataPacket>()) {
        writer.raw("{\"$packet\":");
        writer.flush();
        appendPacketJson(out, *static_cast<const DataPacket*>(value.constData()));
        writer.raw('}');
        return;
    }
    if (type == qMetaTypeId<DeferredWire>()) {
        writer.flush();
        // `written` does nothing here: appendWire may still truncate these bytes if a later list
        // item fails, so they must not be sent on yet.
        static_cast<const DeferredWire*>(value.constData())->write(out, [] {});
        return;
    }
    if (type == qMetaTypeId<ChangePacket>()) {
        writer.raw("{\"$delta\":");
        writer.flush();
        appendChangePacketJson(out, *static_cast<const ChangePacket*>(value.constData()));
        writer.raw('}');
        return;
    }
    switch (type) {
    case QMetaType::Bool:
        writer.boolean(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        // Every number passes through double, so whole numbers are exact only up to 2^53:
        // 9007199254740993 goes out as 9007199254740992.
        writer.number(value.toDouble());
        return;
    case QMetaType::QString:
        writer.string(*static_cast<const QString*>(value.constData()));
        return;
    case QMetaType::QDate:
        // A variant holding an invalid date is not itself null, so the check at the top lets it
        // through.
        if (!value.toDate().isValid()) {
            writer.null();
            return;
        }
        writer.raw("{\"$date\":");
        writer.date(value.toDate());
        writer.raw('}');
        return;
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid()) {
            writer.null();
            return;
        }
        writer.raw("{\"$date\":");
        writer.dateTime(moment);
        writer.raw('}');
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList& list = *static_cast<const QVariantList*>(value.constData());
        writer.raw('[');
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                writer.raw(',');
            writeWire(writer, out, list[i]);
        }
        writer.raw(']');
        return;
    }
    // Written like any list, so fromWire gives it back as a QVariantList of strings.
    case QMetaType::QStringList: {
        const QStringList& list = *static_cast<const QStringList*>(value.constData());
        writer.raw('[');
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                writer.raw(',');
            writer.string(list[i]);
        }
        writer.raw(']');
        return;
    }
    default:
        unknownType(value);
    }
}

} // namespace

void appendWire(QByteArray& out, const QVariant& value)
{
    const qsizetype mark = out.size();
    try {
        // The writer lives inside the try block, so it is destroyed before the handler truncates
        // and can add nothing afterwards.
        JsonWriter writer(out);
        writeWire(writer, out, value);
    } catch (...) {
        out.truncate(mark);
        throw;
    }
}

QByteArray toWireBytes(const QVariant& value)
{
    QByteArray out;
    appendWire(out, value);
    return out;
}

QByteArray answerToJsonBytes(const QVariant& result, const QMap<int, QVariant>& changedArgs)
{
    QByteArray out;
    appendAnswer(out, result, changedArgs, [] {});
    return out;
}

void appendAnswer(QByteArray& out, const QVariant& result, const QMap<int, QVariant>& changedArgs,
                  const std::function<void()>& written)
{
    out.append("{\"result\":");
    // Handled apart from appendWire so that the real `written` reaches the deferred value.
    if (result.typeId() == qMetaTypeId<DeferredWire>())
        static_cast<const DeferredWire*>(result.constData())->write(out, written);
    else
        appendWire(out, result);
    out.append(",\"args\":{");
    // QMap iterates in key order. A true result with arguments 0 (null) and 2 (false) changed
    // gives {"result":true,"args":{"0":null,"2":false}}.
    for (auto it = changedArgs.cbegin(); it != changedArgs.cend(); ++it) {
        if (it != changedArgs.cbegin())
            out.append(',');
        out.append('"').append(QByteArray::number(it.key())).append("\":");
        appendWire(out, it.value());
    }
    out.append("}}");
}

std::optional<QVariantMap> wireMembersFromJsonBytes(QByteArrayView json)
{
    return PacketJsonReader(json).readWireMembers();
}

std::optional<CallAnswer> callAnswerFromJsonBytes(QByteArrayView json, PacketForm form)
{
    return PacketJsonReader(json, form).readCallAnswer();
}

std::optional<std::vector<BatchAnswer>> batchAnswersFromJsonBytes(QByteArrayView json)
{
    // Each body is a view, so the bytes behind `json` must outlive the answers.
    return PacketJsonReader(json).readBatchAnswers();
}

QJsonValue toWire(const QVariant& value)
{
    // one encoder, the byte writer: the tree is read back from its bytes
    const QByteArray bytes = '[' + toWireBytes(value) + ']';
    // QJsonDocument takes only an array or object at the top, hence the brackets: true is parsed
    // as [true] and taken out again.
    return QJsonDocument::fromJson(bytes).array().at(0);
}

QVariant fromWire(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : value.toArray())
            list.append(fromWire(item));
        return list;
    }
    case QJsonValue::Object:
        break;
    }
    const QJsonObject object = value.toObject();
    // A tagged value has exactly one member, with content of the expected kind. Anything else,
    // such as {} or {"$date":5}, falls through to the error naming its keys.
    if (object.size() == 1) {
        const QString tag = object.begin().key();
        const QJsonValue inner = object.begin().value();
        if (tag == dateTag && inner.isString())
            return dateFromWire(inner);
        if (tag == packetTag && inner.isObject())
            return QVariant::fromValue(packetFromJson(inner.toObject()));
        if (tag == deltaTag && inner.isObject())
            return QVariant::fromValue(changePacketFromJson(inner.toObject()));
    }
    unknownValue(QStringLiteral("objeto desconhecido com as chaves \"%1\"")
                     .arg(object.keys().join(QStringLiteral("\", \""))));
}

} // namespace platform::data
