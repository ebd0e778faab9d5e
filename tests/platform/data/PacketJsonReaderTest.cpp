// Reading packets straight from bytes must give what the tree reader gives, faults and texts included.
#include "RecordSets.h"

#include "platform/data/Abort.h"
#include "platform/data/PacketJsonReader.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <limits>

using namespace platform::data;
using namespace testsets;

namespace {

struct Outcome {
    DataPacket packet;
    QString error;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << outcome.packet.rows.size() << " rows, error \"" << outcome.error.toStdString() << '"';
}

template <class Read>
Outcome outcomeOf(Read read)
{
    try {
        return {read(), {}};
    } catch (const platform::Error& error) {
        return {{}, error.message()};
    }
}

Outcome fromTree(const QByteArray& json)
{
    return outcomeOf([&] { return packetFromJson(QJsonDocument::fromJson(json).object()); });
}

Outcome fromBytes(const QByteArray& json)
{
    return outcomeOf([&] { return packetFromJsonBytes(json); });
}

QByteArray packetOf(const char* fields, const char* rows)
{
    return QByteArray(R"({"fields":)") + fields + R"(,"rows":)" + rows + "}";
}

const char* const oneOfEach = R"([{"name":"S","type":"string","size":3},{"name":"F","type":"float"},)"
                              R"({"name":"D","type":"datetime"},{"name":"B","type":"boolean"}])";

} // namespace

TEST(PacketJsonReader, ReadsWhatTheWritersWriteAsTheTreeReaderDoes)
{
    DataPacket packet;
    packet.fields = {text("S\"é", 3), number("F"), moment("D"), flag("B")};
    const QVariantList texts = {QString(""), "0001", "0001", "0002", "0001", "a\"b\\c\n\t\x01",
                                QString::fromUtf8("ação 😀"), QChar(0xd800) + QString("x")};
    const QVariantList numbers = {0.0, -0.0, 2.5, 1e21, 5e-324, std::numeric_limits<double>::max(),
                                  -1.0 / 3, 9007199254740993.0, 12345678901234567890.0};
    for (int i = 0; i < 40; ++i)
        packet.rows.append({i % 9 == 8 ? QVariant() : texts[i % texts.size()],
                            i % 11 == 10 ? QVariant() : numbers[i % numbers.size()],
                            i % 7 == 6 ? QVariant()
                                       : QVariant(QDateTime(QDate(2024, 5, 1 + i / 10), QTime(0, 0, 0, i % 3))),
                            i % 5 == 4 ? QVariant() : QVariant(i % 2 == 0)});
    for (const QByteArray& json : {packetToJsonBytes(packet), QJsonDocument(packetToJson(packet)).toJson()}) {
        SCOPED_TRACE(json.left(300).toStdString());
        const Outcome read = fromBytes(json);
        EXPECT_EQ(read, fromTree(json));
        EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        EXPECT_EQ(read.packet.rows.size(), packet.rows.size());
        EXPECT_TRUE(PacketJsonReader(json).read().has_value()) << "read in one pass";
    }
}

TEST(PacketJsonReader, OtherSpellingsAndFaultsEndAsWithTheTreeReader)
{
    const char* const fields = oneOfEach;
    const QByteArray cases[] = {
        // spellings JSON allows or QJsonDocument tolerates
        packetOf(fields, R"([["a",1,"2024-05-01",true]])"),
        " {\n \"fields\" : " + QByteArray(fields) + " ,\t\"rows\" : [ [ \"a\" , 1 , null , false ] ] } \n",
        R"({"rows":[["a",1,null,true]],"fields":)" + QByteArray(fields) + "}",
        R"({"extra":{"x":[1,{"y":null}]},"fields":)" + QByteArray(fields) + R"(,"rows":[],"more":"z"})",
        R"({"fields":[{"name":"S","type":"string"}],"fields":[{"name":"T","type":"string"}],"rows":[["x"]]})",
        R"({"fields":[{"name":"S","type":"string"}],"rows":[["x"]],"rows":[["y"]]})",
        R"({"fie\u006cds":[{"name":"S","type":"string"}],"rows":[["x"]]})",
        packetOf(fields, R"([["\u0041\u00e9\ud83d\ude00\u005c",1E+2,"2024-05-01T10:00:00.500",true]])"),
        packetOf(fields, R"([["\/\b\f\n\r\t\"",-0,"2024-05-01",true],["\ud800",-0.0,null,null]])"),
        packetOf(fields, "[[\"tab\there\",1.,null,null]]"),
        packetOf(fields, R"([["\x",.5,null,null]])"),
        "\xef\xbb\xbf" + packetOf(fields, "[]"),
        packetOf(fields, R"([[null,12345678901234567890,null,null],[null,9007199254740993,null,null]])"),
        packetOf(fields, R"([[null,1e400,null,null]])"),
        packetOf(fields, R"([[null,1.5e-400,null,null]])"),
        packetOf(fields, R"([[null,01,null,null]])"),
        packetOf(fields, "[[\"\xc3\x28\",1,null,null]]"),
        packetOf(fields, "[[\"\xed\xa0\x80\",1,null,null]]"),
        // faults of the JSON itself
        packetOf(fields, R"([["a",1,null,true],])"),
        packetOf(fields, R"([["a",1,null,true]] x)"),
        packetOf(fields, R"([["a",1,null,tru]])"),
        packetOf(fields, R"([["a",1 null,true]])"),
        packetOf(fields, "[[\"a"),
        packetOf(fields, "[[\"a\\u12\",1,null,true]]"),
        "[]",
        "",
        // faults of the packet
        packetOf(fields, R"([["a",1,null]])"),
        packetOf(fields, R"([["a",1,null,true,5]])"),
        packetOf(fields, R"([["a","1",null,true]])"),
        packetOf(fields, R"([["a",1,"01/05/2024",true]])"),
        packetOf(fields, R"([[1,1,null,true]])"),
        packetOf(fields, R"([["a",1,null,"S"]])"),
        packetOf(fields, R"([["a",[1],null,true]])"),
        packetOf(fields, R"([["a",1,null,true],"b"])"),
        packetOf(fields, R"({})"),
        R"({"fields":)" + QByteArray(fields) + "}",
        R"({"rows":[]})",
        packetOf(R"([{"name":"A","type":"money"}])", "[]"),
        packetOf(R"([{"name":"A","type":"string"},{"name":"a","type":"float"}])", "[]"),
    };
    for (const QByteArray& json : cases) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(fromBytes(json), fromTree(json));
    }
    for (int plain : {0, 1, 3, 7, 8}) // strict JSON: read in one pass, with no tree
        EXPECT_TRUE(PacketJsonReader(cases[plain]).read().has_value()) << cases[plain].constData();
}

TEST(PacketJsonReader, RepeatedValuesReadBackEqualAcrossManyRows)
{
    DataPacket packet;
    packet.fields = {text("CDPRODUTO", 10), text("NRCTRL", 10), moment("DT")};
    for (int i = 0; i < 3000; ++i)
        packet.rows.append({QString::number(i % 37), QString::number(i), day(2024, 1 + i % 12, 1 + i % 28)});
    EXPECT_EQ(packetFromJsonBytes(packetToJsonBytes(packet)), packet);
}

TEST(PacketJsonReader, AFaultyPacketLeavesTheRecordSetAlone)
{
    Header h;
    h.set.moveTo(1);
    const DataPacket before = h.set.data();
    EXPECT_THROW(h.set.setData(packetFromJsonBytes(packetOf(oneOfEach, R"([["a",1,"ontem",true]])"))),
                 platform::Error);
    EXPECT_EQ(h.set.data(), before);
    EXPECT_EQ(h.set.recNo(), 1);
    EXPECT_EQ(h.set.changeCount(), 0);

    h.set.setData(packetFromJsonBytes(packetToJsonBytes(headerPacket())));
    EXPECT_EQ(h.set.data().rows, headerPacket().rows);
    EXPECT_EQ(h.set.changeCount(), 0);
}
