// The byte writers against the QJsonObject path: whatever either writes must read back the same.
#include "RecordSets.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSize>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace platform::data;
using namespace testsets;

namespace {

// Records a test failure with the start of the text if the bytes are not valid JSON. The object
// returned is then empty, so the caller's comparison goes on without crashing.
QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " in " << bytes.left(200).constData();
    return document.object();
}

/// What the tree writer's text reads back as.
QJsonObject treeRead(const QJsonObject& tree)
{
    // The tree is written out and parsed again because it may hold values that JSON text cannot,
    // such as an infinity. Both sides are then compared after the same loss.
    return QJsonDocument::fromJson(QJsonDocument(tree).toJson(QJsonDocument::Compact)).object();
}

// Puts each value in a row of its own under a single field, so value i is found at rows[i][0] in
// the JSON.
DataPacket onePerRow(const FieldDef& def, const QVariantList& values)
{
    DataPacket packet;
    packet.fields = {def};
    for (const QVariant& value : values)
        packet.rows.append(QVariantList{value});
    return packet;
}

// Makes a string from one UTF-16 unit, which allows half of a surrogate pair, something a UTF-8
// literal cannot express.
QString unit(char16_t code)
{
    return QString(QChar(code));
}

// Yields U+0000 to U+001F, which JSON does not allow unescaped inside a string. The NUL among them
// is why the string is built in a loop and not from a C literal.
QString controlCharacters()
{
    QString all;
    for (char16_t c = 0; c < 0x20; ++c)
        all.append(QChar(c));
    return all;
}

// Covers null against empty text, characters that need escaping, and the code points where UTF-8
// grows from one byte to two (0x7f, 0x80) and from two to three (0x7ff, 0x800). Surrogates appear
// as a proper pair, alone and in reverse order. The last text puts an escape between two long
// runs, the second of them not ASCII.
const QVariantList awkwardTexts = {QString(),
                                   QString(""),
                                   "plain",
                                   "\"quoted\"",
                                   "back\\slash",
                                   "/slash",
                                   controlCharacters(),
                                   "tab\tnew\nline\rreturn",
                                   QString::fromUtf8("Requisição açúcar ÇÃO"),
                                   unit(0x7f),
                                   unit(0x80) + unit(0x7ff) + unit(0x800) + unit(0xffff),
                                   unit(0x2028) + unit(0x2029),
                                   QString::fromUtf8("😀 a pair"),
                                   unit(0xd83d) + "lone high",
                                   "lone low" + unit(0xde00),
                                   unit(0xde00) + unit(0xd83d),
                                   "</script>",
                                   QString(200, u'x') + "\"" + QString(200, u'é')};

// Includes values that need 17 digits, such as 0.2 + 0.1, integers above 2^53 where neighbouring
// doubles are 2 apart (1e16 + 2), the largest, smallest normal and smallest subnormal doubles, and
// the NaN and infinities that JSON has no notation for.
const QVariantList awkwardNumbers = {0.0,
                                     -0.0,
                                     1.0,
                                     -1.0,
                                     0.1,
                                     0.2 + 0.1,
                                     1.0 / 3,
                                     2.5,
                                     100000.0,
                                     123456789.0,
                                     1e15,
                                     1e16 + 2,
                                     123456789012345678.0,
                                     1e21,
                                     1e-7,
                                     0.000123,
                                     1e300,
                                     -1e-300,
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::denorm_min(),
                                     9999999999.999,
                                     1234.5678,
                                     -2.5,
                                     -0.125,
                                     0.05,
                                     -1234.5678,
                                     0.0001,
                                     -0.0001,
                                     0.3,
                                     1.005,
                                     99999999999.9999,
                                     3.14159,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     QVariant()};

} // namespace

TEST(PacketBytes, AwkwardTextsReadBackAsTheTreeWritesThem)
{
    // The field name holds a quote, a backslash and accented letters, so names have to be escaped
    // like values.
    const DataPacket packet = onePerRow(text("DS\"NOME\\ção", 0), awkwardTexts);
    const QJsonObject expected = packetToJson(packet);
    // Compared with the tree itself and not with its text, so nothing may be lost in the bytes,
    // not even an unpaired surrogate.
    EXPECT_EQ(parseObject(packetToJsonBytes(packet)), expected);
    EXPECT_EQ(packetFromJson(parseObject(packetToJsonBytes(packet))), packetFromJson(expected));
}

TEST(PacketBytes, NumbersReadBackToTheSameDouble)
{
    const DataPacket packet = onePerRow(number("QT"), awkwardNumbers);
    const QByteArray bytes = packetToJsonBytes(packet);
    const QJsonArray rows = parseObject(bytes).value("rows").toArray();
    const QJsonArray treeRows = treeRead(packetToJson(packet)).value("rows").toArray();
    // An ASSERT, because the loop indexes both lists by the same position.
    ASSERT_EQ(rows.size(), awkwardNumbers.size());
    for (int i = 0; i < rows.size(); ++i) {
        const double sent = awkwardNumbers[i].toDouble();
        SCOPED_TRACE(QByteArray::number(sent, 'g', 17).toStdString());
        const QJsonValue read = rows[i].toArray().at(0);
        EXPECT_EQ(read, treeRows[i].toArray().at(0));
        if (awkwardNumbers[i].isNull() || !std::isfinite(sent))
            EXPECT_TRUE(read.isNull());
        else if (sent == 0) // JSON readers take "-0" for the integer zero
            EXPECT_EQ(read.toDouble(), 0.0);
        else
            EXPECT_EQ(std::bit_cast<quint64>(read.toDouble()), std::bit_cast<quint64>(sent));
    }
    EXPECT_TRUE(bytes.contains("[2.5]")) << "shortest form";
    EXPECT_TRUE(bytes.contains("[100000]")) << "shortest form";
}

TEST(PacketBytes, DatesBooleansAndNullsOfEveryType)
{
    // The years 1 and 987 need padding to four digits and 12345 does not fit in four. The list
    // also has milliseconds, a UTC time, an invalid date and time, and bare dates in a field that
    // holds moments.
    const QVariantList moments = {day(2024, 5, 1),
                                  QDateTime(QDate(2024, 5, 2), QTime(13, 45, 10, 250)),
                                  QDateTime(QDate(1, 1, 1), QTime(0, 0, 0, 1)),
                                  QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
                                  QDateTime(QDate(987, 6, 5), QTime(4, 3, 2)),
                                  QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC),
                                  QDateTime(QDate(12345, 1, 1), QTime(0, 0)),
                                  QDateTime(),
                                  QVariant(),
                                  QVariant(QDate(2024, 5, 3)),
                                  QVariant(QDate(1, 1, 1)),
                                  QVariant(QDate(12345, 1, 1)),
                                  QVariant(QDate())};
    const QVariantList flags = {true, false, QVariant()};
    // The last packet puts the number 12.5 in a text field, so a value whose type differs from its
    // field's must also come out as the tree has it.
    for (const DataPacket& packet : {onePerRow(moment("DT"), moments), onePerRow(flag("ID"), flags),
                                     onePerRow(text("DS", 4), {QVariant(), 12.5})}) {
        SCOPED_TRACE(packet.fields[0].name.toStdString());
        EXPECT_EQ(parseObject(packetToJsonBytes(packet)), packetToJson(packet));
    }
    EXPECT_TRUE(packetToJsonBytes(onePerRow(moment("DT"), moments))
                    .contains(R"(["2024-05-02T13:45:10.250"])"));
    EXPECT_TRUE(
        packetToJsonBytes(onePerRow(moment("DT"), moments)).contains(R"(["2024-05-03T00:00:00"])"))
        << "a bare date as its midnight";
}

TEST(PacketBytes, WholePacketsAndChangePackets)
{
    DataPacket packet = headerPacket();
    packet.rows[1].removeLast(); // a short row is written with nulls, as by the tree
    const QByteArray bytes = packetToJsonBytes(packet);
    // Compared byte for byte, which also fixes the order of the keys: QJsonObject keeps them
    // sorted, so the byte writer has to emit them in that order here.
    EXPECT_EQ(bytes, QJsonDocument(packetToJson(packet)).toJson(QJsonDocument::Compact));
    EXPECT_EQ(packetToJsonBytes(DataPacket{}),
              QJsonDocument(packetToJson(DataPacket{})).toJson(QJsonDocument::Compact));

    ChangePacket delta = editedHeader();
    delta.changes[0].newValues.insert("NOT_A_FIELD", 1); // the tree drops it too
    const QByteArray deltaBytes = changePacketToJsonBytes(delta);
    // Compared after parsing, because the key order differs: a QJsonObject would put "changes"
    // before "fields", while the byte writer puts the fields first.
    EXPECT_EQ(parseObject(deltaBytes), changePacketToJson(delta));
    EXPECT_TRUE(deltaBytes.startsWith(R"({"fields":[)")) << "the types before the values";
    EXPECT_EQ(changePacketToJsonBytes(ChangePacket{}), R"({"fields":[],"changes":[]})");
}

TEST(WireBytes, CallValuesAndAnswersReadBackAsTheTreeWritesThem)
{
    ChangePacket delta;
    delta.fields = {text("A", 1)};
    delta.changes = {Change{Change::Op::Delete, {{"A", "x"}}, {}}};
    // Mixes nulls, integers at the edge of exact doubles (2^53), the unsigned -3u, which is
    // 4294967293 with 32-bit integers, a float, dates, both kinds of packet, and lists that are
    // nested or empty. The texts and numbers from above are then added one by one as further
    // values.
    QVariantList args = {QVariant(),
                         true,
                         false,
                         2.5,
                         7,
                         qint64(1) << 53,
                         -3u,
                         1.5f,
                         QString(),
                         QStringLiteral("T\"\\\n"),
                         QDate(2024, 5, 1),
                         QDate(),
                         QDateTime(QDate(2024, 5, 1), QTime(10, 0)),
                         QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 5)),
                         QDateTime(),
                         QVariant::fromValue(headerPacket()),
                         QVariant::fromValue(delta),
                         QVariantList{1.0, QVariantList{QStringLiteral("x")}, QVariantList{}},
                         QStringList{"a", "b\"c"}};
    args += awkwardTexts;
    args += awkwardNumbers;
    for (const QVariant& value : args) {
        // An invalid variant can return a null type name, which must not reach the trace as a
        // string.
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        const QJsonValue expected = treeRead({{"v", toWire(value)}}).value("v");
        // Both helpers work on whole objects, so a bare value such as 2.5 is wrapped under a key
        // on each side.
        const QByteArray wrapped = "{\"v\":" + toWireBytes(value) + "}";
        EXPECT_EQ(parseObject(wrapped).value("v"), expected) << wrapped.constData();
    }

    QMap<int, QVariant> changed;
    QJsonObject wireArgs;
    for (int i = 0; i < args.size(); ++i) {
        // The keys are argument positions with gaps (0, 2, 4), so a writer that numbered the
        // entries in sequence would be caught.
        changed[i * 2] = args[i];
        wireArgs[QString::number(i * 2)] = toWire(args[i]);
    }
    const QByteArray answer = answerToJsonBytes(QVariant::fromValue(headerPacket()), changed);
    EXPECT_EQ(
        parseObject(answer),
        treeRead({{"result", toWire(QVariant::fromValue(headerPacket()))}, {"args", wireArgs}}));
    // The result comes before the arguments and opens with its field definitions. A QJsonObject
    // would put "args" first, so this order is checked on the bytes.
    EXPECT_TRUE(answer.startsWith(R"({"result":{"$packet":{"fields":[)"));
    EXPECT_EQ(answerToJsonBytes(QVariant(), {}), R"({"result":null,"args":{}})");
}

TEST(WireBytes, AnUnknownTypeIsRefusedAndWritesNothing)
{
    QByteArray out = "[1,";
    // The first element can be written and the second, a map, cannot. The buffer must still hold
    // just what the caller had put there, with no trace of the opened list.
    EXPECT_THROW(appendWire(out, QVariantList{2.0, QVariantMap{{"a", 1}}}), platform::Error);
    EXPECT_EQ(out, "[1,");
    // An argument of unknown type makes the whole answer fail, even though its result is a valid
    // null.
    EXPECT_THROW(answerToJsonBytes(QVariant(), {{0, QVariant::fromValue(QSize(1, 2))}}),
                 platform::Error);
}
