/*
 * Checks the JSON forms of data packets, change packets and call values in both directions with
 * GoogleTest: values are encoded, decoded and compared, and malformed input has to raise
 * platform::Error. Expected JSON goes through parse, so comparisons are made between JSON values
 * and ignore spacing and member order. decodeError turns a refusal into its message, which lets
 * one table check the exact wording. Further cases check that a refused packet leaves the rows and
 * cursor of a RecordSet as they were.
 */
#include "RecordSets.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace platform::data;
using namespace testsets;

namespace {

// Text that is not valid JSON, or whose root is not an object, comes back as an empty object
// without any error, so a typing slip in a literal shows up as a failed comparison at best.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Returns an empty string when the packet is accepted. Expected messages are never empty, so a
// malformed packet that gets through fails the comparison instead of passing unnoticed.
QString decodeError(const char* json)
{
    try {
        packetFromJson(parse(json));
    } catch (const platform::Error& error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST(PacketCodec, WritesTheDocumentedShape)
{
    // The string field carries its size and the float field has no size member at all. Values in a
    // row have no names: "0001" belongs to CDFILIAL and 2.5 to QTTOTLANCTO by position only.
    DataPacket packet;
    packet.fields = {text("CDFILIAL", 4), number("QTTOTLANCTO")};
    packet.rows = {{"0001", 2.5}};
    EXPECT_EQ(packetToJson(packet),
              parse(R"({"fields":[{"name":"CDFILIAL","type":"string","size":4},)"
                    R"({"name":"QTTOTLANCTO","type":"float"}],"rows":[["0001",2.5]]})"));
}

TEST(PacketCodec, PacketRecordSetPacketAndJsonRoundTrip)
{
    DataPacket packet = headerPacket();
    packet.fields.append(flag("IDATIVO"));
    // Each row needs a value for the added field, because a row whose length differs from the
    // field list is refused.
    for (QVariantList& row : packet.rows)
        row.append(true);
    // Milliseconds and a null are put in so that the round trip covers a time with a fraction and
    // an empty cell beside the plain midnight dates.
    packet.rows[1][2] = QDateTime(QDate(2024, 5, 2), QTime(13, 45, 10, 250));
    packet.rows[2][0] = QVariant();

    const QByteArray bytes = QJsonDocument(packetToJson(packet)).toJson(QJsonDocument::Compact);
    // The closing quote is part of the searched text: a midnight date must end at the seconds,
    // with no fraction or zone suffix.
    EXPECT_TRUE(bytes.contains(R"("2024-05-01T00:00:00")")) << bytes.constData();
    // Decodes from the serialized bytes, not from the object in memory, so that number and text
    // formatting take part in the round trip.
    const DataPacket decoded = packetFromJson(QJsonDocument::fromJson(bytes).object());
    EXPECT_EQ(decoded, packet);

    RecordSet set;
    set.setData(decoded);
    EXPECT_EQ(set.data(), packet);
    EXPECT_EQ(packetToJson(set.data()), packetToJson(packet));
}

TEST(PacketCodec, ChangePacketRoundTripsWithEachOperation)
{
    Header h;
    // One operation of each kind, in the order modify, delete, insert; the assertions below rely
    // on the change packet keeping that order.
    h.set.edit();
    h["QTTOTLANCTO"].setFloat(4);
    h.set.post();
    h.set.last();
    h.set.remove();
    h.set.append();
    h["NRCTRLMOVEST"].setString("N");
    h["DTMOVIESTQ"].setText("02/06/2024");
    h.set.post();
    const ChangePacket delta = h.set.changePacket();

    const QJsonObject json = changePacketToJson(delta);
    const QJsonArray changes = json.value("changes").toArray();
    // Stops the test here on a wrong count, since the lines below index the array up to 2.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].toObject().value("op"), "modify");
    // "new" of a modify holds just the field that was written, while "old" also holds DTMOVIESTQ,
    // which this edit did not touch.
    EXPECT_EQ(changes[0].toObject().value("new").toObject(), parse(R"({"QTTOTLANCTO":4})"));
    EXPECT_EQ(changes[0].toObject().value("old").toObject().value("DTMOVIESTQ"),
              "2024-05-01T00:00:00");
    EXPECT_EQ(changes[1].toObject().value("op"), "delete");
    EXPECT_EQ(changes[2].toObject().value("op"), "insert");
    EXPECT_EQ(changes[2].toObject().value("new").toObject().value("NRCTRLMOVEST"), "N");
    const ChangePacket decoded = changePacketFromJson(json);
    EXPECT_EQ(decoded.changes, delta.changes);
    EXPECT_EQ(changePacketToJson(decoded), json);
}

TEST(PacketCodec, MalformedPacketsAreRefusedWithAClearMessage)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Each entry has a single fault, so its message cannot come from another check. Positions in
    // messages count from 1: in [[1],["2,5"]] the bad value sits at index 1 and is reported as
    // "linha 2". Field names clash regardless of case, and the message quotes the later spelling,
    // "a".
    const Case cases[] = {
        {R"({"rows":[]})", "Pacote de dados inválido: falta a lista \"fields\"."},
        {R"({"fields":[{"name":"A","type":"string"}]})",
         "Pacote de dados inválido: falta a lista \"rows\"."},
        {R"({"fields":[{"type":"string"}],"rows":[]})",
         "Pacote de dados inválido: o campo 1 não tem nome."},
        {R"({"fields":[{"name":"A","type":"money"}],"rows":[]})",
         "Pacote de dados inválido: o campo \"A\" tem o tipo desconhecido \"money\"."},
        {R"({"fields":[{"name":"A","type":"string"},{"name":"a","type":"float"}],"rows":[]})",
         "Pacote de dados inválido: o campo \"a\" aparece duas vezes."},
        {R"({"fields":[{"name":"A","type":"string","size":"4"}],"rows":[]})",
         "Pacote de dados inválido: o tamanho do campo \"A\" não é um número inteiro."},
        {R"({"fields":[{"name":"A","type":"string"}],"rows":[["x"],"y"]})",
         "Pacote de dados inválido: a linha 2 não é uma lista."},
        {R"({"fields":[{"name":"A","type":"string"}],"rows":[["x","y"]]})",
         "Pacote de dados inválido: a linha 1 tem 2 valores para 1 campos."},
        {R"({"fields":[{"name":"Q","type":"float"}],"rows":[[1],["2,5"]]})",
         "Pacote de dados inválido: o valor do campo \"Q\" na linha 2 não é número."},
        {R"({"fields":[{"name":"D","type":"datetime"}],"rows":[["01/05/2024"]]})",
         "Pacote de dados inválido: o valor do campo \"D\" na linha 1 não é data ISO 8601."},
        {R"({"fields":[{"name":"B","type":"boolean"}],"rows":[["S"]]})",
         "Pacote de dados inválido: o valor do campo \"B\" na linha 1 não é lógico."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeError(c.json), QString::fromUtf8(c.message));
    }
}

TEST(PacketCodec, MalformedChangePacketsAreRefused)
{
    // In order: no "changes" list, an unknown op, a modify without "old", a value for a field that
    // is not declared, and a number in a string field. Only the exception type is checked here,
    // not the wording.
    const char* cases[] = {
        R"({"fields":[{"name":"A","type":"string"}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"upsert","new":{}}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"modify","new":{"A":"x"}}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"insert","new":{"B":"x"}}]})",
        R"({"fields":[{"name":"A","type":"string"}],"changes":[{"op":"insert","new":{"A":1}}]})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        EXPECT_THROW(changePacketFromJson(parse(json)), platform::Error);
    }
}

TEST(PacketCodec, AMalformedPacketLeavesTheRecordSetAlone)
{
    Header h;
    h.set.moveTo(2);
    const DataPacket before = h.set.data();
    // This throws while the argument is being built, so setData is never entered. The ragged
    // packet below does reach setData, which has to refuse it before altering rows or cursor.
    EXPECT_THROW(h.set.setData(packetFromJson(
                     parse(R"({"fields":[{"name":"A","type":"float"}],"rows":[["x"]]})"))),
                 platform::Error);
    DataPacket ragged = headerPacket();
    ragged.rows[1].removeLast();
    EXPECT_THROW(h.set.setData(ragged), platform::Error);
    EXPECT_EQ(h.set.data(), before);
    EXPECT_EQ(h.set.recNo(), 2);
}

TEST(WireValue, PlainValuesTaggedDatesPacketsAndLists)
{
    DataPacket packet = headerPacket();
    ChangePacket delta;
    delta.fields = {text("A", 1)};
    delta.changes = {Change{Change::Op::Delete, {{"A", "x"}}, {}}};
    // The assertions below address these values by index, so a new one belongs at the end.
    const QVariantList args = {QVariant(),
                               true,
                               2.5,
                               7,
                               QStringLiteral("T"),
                               QDate(2024, 5, 1),
                               QDateTime(QDate(2024, 5, 1), QTime(10, 0)),
                               QVariant::fromValue(packet),
                               QVariant::fromValue(delta),
                               QVariantList{1.0, QVariantList{QStringLiteral("x")}}};
    const QJsonValue wire = toWire(args);
    const QJsonArray list = wire.toArray();
    EXPECT_TRUE(list[0].isNull());
    EXPECT_EQ(list[3], 7);
    // Dates travel as a tagged object, which keeps them apart from ordinary strings. The text
    // after the tag tells the kinds apart: without a time part it reads back as QDate, with one as
    // QDateTime.
    EXPECT_EQ(list[5], parse(R"({"$date":"2024-05-01"})"));
    EXPECT_EQ(list[6], parse(R"({"$date":"2024-05-01T10:00:00"})"));
    EXPECT_EQ(list[7].toObject().value("$packet"), packetToJson(packet));
    EXPECT_EQ(list[8].toObject().value("$delta"), changePacketToJson(delta));

    const QVariantList back =
        fromWire(QJsonDocument::fromJson(QJsonDocument(list).toJson()).array()).toList();
    ASSERT_EQ(back.size(), args.size());
    EXPECT_FALSE(back[0].isValid());
    EXPECT_EQ(back[1], true);
    // JSON has a single number type, so the int 7 is compared as a double after the trip.
    EXPECT_EQ(back[3].toDouble(), 7.0);
    EXPECT_EQ(back[4], "T");
    EXPECT_EQ(back[5], QDate(2024, 5, 1));
    EXPECT_EQ(back[6], QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    EXPECT_EQ(back[7].value<DataPacket>(), packet);
    EXPECT_EQ(back[8].value<ChangePacket>(), delta);
    EXPECT_EQ(back[9], args[9]);
}

TEST(WireValue, BlankDatesTravelAsNull)
{
    // An invalid date has no text form. Once written as null it reads back as an invalid QVariant,
    // like any other null.
    EXPECT_TRUE(toWire(QDate()).isNull());
    EXPECT_TRUE(toWire(QDateTime()).isNull());
}

TEST(WireValue, UnknownShapesAreRefused)
{
    // An untagged object, a date that does not parse, a "$packet" that is not an object, and a tag
    // with a second member beside it.
    for (const char* json : {R"({"x":1})", R"({"$date":"amanhã"})", R"({"$packet":[]})",
                             R"({"$date":"2024-05-01","y":2})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(fromWire(parse(json)), platform::Error);
    }
    // The writing side refuses maps as well, so an untagged object is not produced for fromWire to
    // reject later.
    EXPECT_THROW(toWire(QVariantMap{{"a", 1}}), platform::Error);
}
