// Reading packets straight from bytes must give what the tree reader gives, faults and texts
// included.
#include "platform/data/PacketJsonReader.h"

#include "RecordSets.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace platform::data;
using namespace testsets;

namespace {

// Holds one read's result, with either the packet or the error text left empty. The defaulted
// comparison covers both members, so a single EXPECT_EQ also fails when two readers refuse the
// same input with different words.
struct Outcome {
    DataPacket packet;
    QString error;
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this function when it prints a failed comparison. It shows only the row count
// and the error, so two outcomes that differ in a cell value alone print alike.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << outcome.packet.rows.size() << " rows, error \"" << outcome.error.toStdString() << '"';
}

template <class Read> Outcome outcomeOf(Read read)
{
    // The read has to run inside this try, which is why callers pass a callable and not a finished
    // packet. Exceptions other than platform::Error pass through and fail the test.
    try {
        return {read(), {}};
    } catch (const platform::Error& error) {
        return {{}, error.message()};
    }
}

Outcome fromTree(const QByteArray& json)
{
    // For malformed text or a top-level array, QJsonDocument yields an empty object here and no
    // exception. Such input therefore reaches packetFromJson as if it were {}, and its error is
    // the one the byte reader has to match.
    return outcomeOf([&] { return packetFromJson(QJsonDocument::fromJson(json).object()); });
}

Outcome fromBytes(const QByteArray& json, PacketForm form = PacketForm::Rows)
{
    return outcomeOf([&] { return packetFromJsonBytes(json, form); });
}

// Splices both parts in unchecked, so a case can pass broken JSON on purpose. With "[]" twice it
// gives {"fields":[],"rows":[]}, always with the fields ahead of the rows; cases that need the
// other order are written out by hand.
QByteArray packetOf(const char* fields, const char* rows)
{
    return QByteArray(R"({"fields":)") + fields + R"(,"rows":)" + rows + "}";
}

// The order matters: rows are positional, so a row such as ["a",1,null,true] fills S, F, D and B
// in turn.
const char* const oneOfEach =
    R"([{"name":"S","type":"string","size":3},{"name":"F","type":"float"},)"
    R"({"name":"D","type":"datetime"},{"name":"B","type":"boolean"}])";

} // namespace

TEST(PacketJsonReader, ReadsWhatTheWritersWriteAsTheTreeReaderDoes)
{
    DataPacket packet;
    // The quote and the accented letter in the first name make field names go through escaping and
    // UTF-8 as well, not only the values.
    packet.fields = {text("S\"é", 3), number("F"), moment("D"), flag("B")};
    // Repeats stand both next to each other and further apart, and the empty text must stay
    // distinct from null. The last entry starts with an unpaired surrogate, which has no valid
    // UTF-8 form, so both readers must agree on what becomes of it.
    const QVariantList texts = {QString(""),
                                "0001",
                                "0001",
                                "0002",
                                "0001",
                                "a\"b\\c\n\t\x01",
                                QString::fromUtf8("ação 😀"),
                                QChar(0xd800) + QString("x")};
    // These sit at the edges of a double: negative zero, the smallest subnormal, the largest
    // finite value and integers too long to be held exactly. 9007199254740993 is 2^53 + 1 and is
    // already rounded to 9007199254740992 when this list is built.
    const QVariantList numbers = {0.0,
                                  -0.0,
                                  2.5,
                                  1e21,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  -1.0 / 3,
                                  9007199254740993.0,
                                  12345678901234567890.0};
    // The null periods 9, 11, 7 and 5 differ, so nulls fall in changing combinations of columns.
    // Row 8, for example, has a null text, the ninth number, 1 May at 2 ms past midnight and true.
    for (int i = 0; i < 40; ++i)
        packet.rows.append(
            {i % 9 == 8 ? QVariant() : texts[i % texts.size()],
             i % 11 == 10 ? QVariant() : numbers[i % numbers.size()],
             i % 7 == 6 ? QVariant()
                        : QVariant(QDateTime(QDate(2024, 5, 1 + i / 10), QTime(0, 0, 0, i % 3))),
             i % 5 == 4 ? QVariant() : QVariant(i % 2 == 0)});
    // The same packet is tried in the byte writer's text and in QJsonDocument's default indented
    // text, so the direct pass must also cope with line breaks and indentation.
    for (const QByteArray& json :
         {packetToJsonBytes(packet), QJsonDocument(packetToJson(packet)).toJson()}) {
        SCOPED_TRACE(json.left(300).toStdString());
        const Outcome read = fromBytes(json);
        EXPECT_EQ(read, fromTree(json));
        // Equality alone would also hold if both readers failed with the same message, so the
        // absence of an error is checked separately.
        EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        EXPECT_EQ(read.packet.rows.size(), packet.rows.size());
        // The result of packetFromJsonBytes does not tell which route produced it. Asking the
        // reader itself shows that the direct pass managed this input.
        EXPECT_TRUE(PacketJsonReader(json).read().has_value()) << "read in one pass";
        const Outcome inColumns = fromBytes(json, PacketForm::Columns);
        // The two packets must compare equal although one holds its values in rows and the other
        // in columns with its row list empty, so packet equality goes by content and not by
        // storage.
        EXPECT_EQ(inColumns, read);
        EXPECT_NE(inColumns.packet.columns, nullptr);
        EXPECT_TRUE(inColumns.packet.rows.isEmpty());
    }
}

TEST(PacketJsonReader, OtherSpellingsAndFaultsEndAsWithTheTreeReader)
{
    const char* const fields = oneOfEach;
    const QByteArray cases[] = {
        // spellings JSON allows or QJsonDocument tolerates
        packetOf(fields, R"([["a",1,"2024-05-01",true]])"),
        " {\n \"fields\" : " + QByteArray(fields) +
            " ,\t\"rows\" : [ [ \"a\" , 1 , null , false ] ] } \n",
        R"({"rows":[["a",1,null,true]],"fields":)" + QByteArray(fields) + "}",
        R"({"extra":{"x":[1,{"y":null}]},"fields":)" + QByteArray(fields) +
            R"(,"rows":[],"more":"z"})",
        R"({"fields":[{"name":"S","type":"string"}],"fields":[{"name":"T","type":"string"}],"rows":[["x"]]})",
        R"({"fields":[{"name":"S","type":"string"}],"rows":[["x"]],"rows":[["y"]]})",
        R"({"fie\u006cds":[{"name":"S","type":"string"}],"rows":[["x"]]})",
        packetOf(fields,
                 R"([["\u0041\u00e9\ud83d\ude00\u005c",1E+2,"2024-05-01T10:00:00.500",true]])"),
        packetOf(fields, R"([["\/\b\f\n\r\t\"",-0,"2024-05-01",true],["\ud800",-0.0,null,null]])"),
        packetOf(fields, "[[\"tab\there\",1.,null,null]]"),
        packetOf(fields, R"([["\x",.5,null,null]])"),
        "\xef\xbb\xbf" + packetOf(fields, "[]"),
        packetOf(fields,
                 R"([[null,12345678901234567890,null,null],[null,9007199254740993,null,null]])"),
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
        // Where the tree reader fails, the byte reader must fail with the same text, and where it
        // tolerates odd input, the byte reader must give the same values.
        EXPECT_EQ(fromBytes(json), fromTree(json));
        EXPECT_EQ(fromBytes(json, PacketForm::Columns), fromTree(json));
    }
    // Only these indices promise a direct read. For the remaining cases the test asks for an equal
    // outcome and leaves open how it was reached.
    for (int plain : {0, 1, 3, 7, 8}) // strict JSON: read in one pass, with no tree
        EXPECT_TRUE(PacketJsonReader(cases[plain]).read().has_value()) << cases[plain].constData();
}

TEST(PacketJsonReader, RepeatedValuesReadBackEqualAcrossManyRows)
{
    DataPacket packet;
    packet.fields = {text("CDPRODUTO", 10), text("NRCTRL", 10), moment("DT")};
    // The columns repeat at different rates: 37 codes, 3000 distinct numbers and 84 dates, since
    // month and day run together again after 84 rows. Row 37 holds code 0, number 37 and 10
    // February. Days stop at 28 so that each month has them.
    for (int i = 0; i < 3000; ++i)
        packet.rows.append(
            {QString::number(i % 37), QString::number(i), day(2024, 1 + i % 12, 1 + i % 28)});
    // No outcomeOf here: a read error should escape and fail the test, since this input is valid.
    EXPECT_EQ(packetFromJsonBytes(packetToJsonBytes(packet)), packet);
    EXPECT_EQ(packetFromJsonBytes(packetToJsonBytes(packet), PacketForm::Columns), packet);
}

TEST(PacketJsonReader, AFieldListMetAgainReadsAsTheFirstTimeAndANearOneIsNotTakenForIt)
{
    // The first and fourth lists are identical, with two near copies between them that differ only
    // in a size or in the case of one letter; the fifth changes a type. A reader that remembered
    // field lists by a loose match would hand back the wrong fields for one of these.
    const char* const lists[] = {
        R"([{"name":"S","size":3,"type":"string"},{"name":"F","type":"float"}])",
        R"([{"name":"S","size":4,"type":"string"},{"name":"F","type":"float"}])",
        R"([{"name":"S","size":3,"type":"string"},{"name":"f","type":"float"}])",
        R"([{"name":"S","size":3,"type":"string"},{"name":"F","type":"float"}])",
        R"([{"name":"S","size":3,"type":"string"},{"name":"F","type":"datetime"}])",
    };
    // The second round meets each list again after the others have been read, so whatever the
    // reader keeps between calls is exercised as well.
    for (int round = 0; round < 2; ++round) {
        for (const char* fields : lists) {
            SCOPED_TRACE(fields);
            // The number 1 suits the float field but meets a datetime field in the fifth list, so
            // there the comparison is about how the two readers treat a mismatch.
            const QByteArray json = packetOf(fields, R"([["abc",1],["abc",null]])");
            EXPECT_EQ(fromBytes(json), fromTree(json));
        }
    }
}

TEST(PacketJsonReader, AFaultyPacketLeavesTheRecordSetAlone)
{
    Header h;
    // Record 1 is chosen because a load goes to record 0; an unwanted reload would show in recNo.
    h.set.moveTo(1);
    const DataPacket before = h.set.data();
    // The packet is an argument of setData, so the exception leaves before setData is entered.
    // That is why rows, position and change count must all be as before.
    EXPECT_THROW(
        h.set.setData(packetFromJsonBytes(packetOf(oneOfEach, R"([["a",1,"ontem",true]])"))),
        platform::Error);
    EXPECT_EQ(h.set.data(), before);
    EXPECT_EQ(h.set.recNo(), 1);
    EXPECT_EQ(h.set.changeCount(), 0);

    h.set.setData(packetFromJsonBytes(packetToJsonBytes(headerPacket())));
    EXPECT_EQ(h.set.data().rows, headerPacket().rows);
    EXPECT_EQ(h.set.changeCount(), 0);
}

TEST(PacketJsonReader, ARecordSetLoadsAPacketReadInColumnsAsItsRows)
{
    // prepare runs on both record sets of a case, so they differ only in the form of the packet
    // they load.
    struct Case {
        const char* name;
        std::function<void(RecordSet&)> prepare;
    };
    const Case cases[] = {
        {"the packet's fields", [](RecordSet&) {}},
        {"its own fields in the packet's order", [](RecordSet& set) { addHeaderFields(set); }},
        {"its own fields in another order, one calculated",
         [](RecordSet& set) {
             // CHEAP is calculated and not in the packet, so it shifts the positions of the fields
             // after it; values have to be matched by name, not by index.
             set.addField(number("VRUNILANCTO"));
             set.addField(flag("CHEAP", true));
             set.addField(text("CDFILIAL", 4));
             set.addField(text("NRCTRLMOVEST", 10));
             set.onCalcFields = [](RecordSet& s) {
                 s.fieldByName("CHEAP").setValue(s.fieldByName("VRUNILANCTO").asFloat() < 5);
             };
         }},
        {"its own fields, one the packet lacks",
         [](RecordSet& set) {
             set.addField(text("NRCTRLMOVEST", 10));
             set.addField(text("DSOBSERVACAO", 20));
             set.addField(text("CDFILIAL", 4));
         }},
        {"a field of another type than the packet's",
         [](RecordSet& set) {
             // The packet carries this field as a number, so the load has to deal with a type that
             // differs from the declared one, and both forms must end alike.
             set.addField(text("CDFILIAL", 4));
             set.addField(text("VRUNILANCTO", 20));
         }},
    };
    const QByteArray json = packetToJsonBytes(headerPacket());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordSet fromRows;
        RecordSet fromColumns;
        for (RecordSet* set : {&fromRows, &fromColumns})
            test.prepare(*set);
        fromRows.setData(packetFromJsonBytes(json));
        fromColumns.setData(packetFromJsonBytes(json, PacketForm::Columns));
        // The same change and the same delete are applied to both sets, because a set loaded from
        // columns must also take edits and log them as one loaded from rows does.
        for (RecordSet* set : {&fromRows, &fromColumns}) {
            set->moveTo(1);
            set->edit();
            set->fieldByName("CDFILIAL").setValue(QStringLiteral("ação"));
            set->post();
            set->last();
            set->remove();
        }
        EXPECT_EQ(fromColumns.data(), fromRows.data());
        EXPECT_EQ(fromColumns.changePacket(), fromRows.changePacket());
        // Reading cell by cell also covers the calculated CHEAP, which data() leaves out.
        for (int row = 0; row < fromRows.recordCount(); ++row)
            for (int field = 0; field < fromRows.fieldCount(); ++field)
                EXPECT_EQ(fromColumns.valueAt(row, field), fromRows.valueAt(row, field));
    }
}

namespace {

// what the tree reader makes of an object of call values; nothing where it refuses one
std::optional<QVariantMap> membersFromTree(const QByteArray& json)
{
    // Malformed text gives a null document, so it ends in the same empty result as a valid array
    // would.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    QVariantMap members;
    const QJsonObject object = document.object();
    // One refused member discards the whole object; members already converted are not returned.
    try {
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert(it.key(), fromWire(it.value()));
    } catch (const platform::Error&) {
        return std::nullopt;
    }
    return members;
}

// args goes in unchecked, and the compact, fixed spelling of the other members is what the
// replace() calls in the cases rely on.
QByteArray requestWith(const QByteArray& args)
{
    return R"({"module":"Est59000.rdmRetProdAcab","method":"ConfirmaProdAcab","args":)" + args +
           "}";
}

} // namespace

TEST(PacketJsonReader, CallRequestsReadInOnePassAsTheTreeReadsThem)
{
    // Indices 0 to 2 hold change packets and a packet, and the plain values start at index 3; the
    // checks below depend on that split.
    const QVariantList args{QVariant::fromValue(editedHeader()),
                            QVariant::fromValue(ChangePacket{}),
                            QVariant::fromValue(headerPacket()),
                            "0001",
                            QString(""),
                            2.5,
                            true,
                            QVariant(),
                            QDate(2024, 5, 1),
                            QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 500)),
                            QVariantList{1.0, QVariantList{QStringLiteral("x")}}};
    QByteArray json = R"({"module":"Est59000.rdmRetProdAcab","method":"ConfirmaProdAcab","args":)" +
                      toWireBytes(args) + R"(,"idempotencyKey":"k-1"})";
    const std::optional<QVariantMap> read = wireMembersFromJsonBytes(json);
    // An ASSERT, because the lines after it dereference the optional; the size check below
    // likewise guards the access to element 0.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read, membersFromTree(json));
    ASSERT_EQ(read->value("args").toList().size(), args.size());
    EXPECT_EQ(read->value("args").toList()[0].value<ChangePacket>().changes,
              editedHeader().changes);
    // Compared with the original arguments and not only with the tree, since a mistake shared by
    // both readers would pass the check against the tree.
    EXPECT_EQ(read->value("args").toList().mid(3), args.mid(3));

    const QByteArray delta = changePacketToJsonBytes(editedHeader());
    // The first three cases must stay in front, as the last loop requires a direct read of exactly
    // those. In the duplicate-member case, replace("}") meets a single closing brace, so [1]
    // becomes a request that ends in "args":[1],"module":"x"}.
    const QByteArray cases[] = {
        // plain, in another order or with members nobody reads
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string"}],"changes":[{"op":"insert","new":{"A":"x"}}]}}])"),
        requestWith(
            R"([{"$delta":{"changes":[{"op":"delete","old":{"A":"x"},"new":{"A":"y"}}],"fields":[{"name":"A","type":"string"}]}}])"),
        requestWith("[{\"$delta\":" + delta + "}]")
            .replace(R"("op":"modify")", R"("op":"modify","x":[{}])"),
        // spellings left to the tree reader
        " " + requestWith("[ 1 , \"a\" ]") + "\n",
        requestWith(R"(["\u0041"])"),
        requestWith(R"([{"$date":"2024-05-01"}])").replace("\"module\"", "\"mod\\u0075le\""),
        // faults: the tree reader words them
        requestWith(R"([{"$date":"ontem"}])"),
        requestWith(R"([{"$date":"2024-05-01","$packet":{}}])"),
        requestWith(R"([{"$money":1}])"),
        requestWith(R"([{"a":1}])"),
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string"}],"changes":[{"op":"insert","new":{"B":"x"}}]}}])"),
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string"}],"changes":[{"op":"insert","new":{"A":1}}]}}])"),
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string"}],"changes":[{"op":"modify","new":{"A":"x"}}]}}])"),
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string"}],"changes":[{"op":"merge","new":{"A":"x"}}]}}])"),
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string"}],"changes":[{"op":"insert","new":{"A":"x","A":"y"}}]}}])"),
        requestWith(R"([{"$delta":{"fields":[{"name":"A","type":"money"}],"changes":[]}}])"),
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string","size":-1}],"changes":[]}}])"),
        requestWith(
            R"([{"$delta":{"fields":[{"name":"A","type":"string"},{"name":"a","type":"float"}],"changes":[]}}])"),
        requestWith(R"([{"$delta":{"changes":[]}}])"),
        requestWith("[1,]"),
        requestWith("[1]").replace("}", ",\"module\":\"x\"}"),
        "[1]",
        "",
    };
    for (const QByteArray& json : cases) {
        SCOPED_TRACE(json.toStdString());
        const std::optional<QVariantMap> fast = wireMembersFromJsonBytes(json);
        // The direct pass may decline an input, and then nothing is compared. If it does answer,
        // the tree must agree; for a request the tree refuses, the tree side is empty, so any
        // answer from the direct pass fails the test.
        if (fast) {
            EXPECT_EQ(fast, membersFromTree(json));
        }
    }
    for (int plain : {0, 1, 2}) // strict JSON: read in one pass, with no tree
        EXPECT_TRUE(wireMembersFromJsonBytes(cases[plain]).has_value()) << cases[plain].constData();
}

TEST(PacketJsonReader, CallAnswersReadInOnePassAndErrorsAreLeftToTheTree)
{
    // The keys are argument positions with gaps between them, and 10 and 12 need two digits. In
    // the JSON they become member names such as "10".
    const QMap<int, QVariant> changed{{0, "T2"},
                                      {10, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                                      {12, QVariant::fromValue(headerPacket())}};
    const QVariant result = QVariantList{QVariant::fromValue(headerPacket()), "0000000042"};
    const std::optional<CallAnswer> read =
        callAnswerFromJsonBytes(answerToJsonBytes(result, changed));
    ASSERT_TRUE(read.has_value());
    const QJsonObject tree = QJsonDocument::fromJson(answerToJsonBytes(result, changed)).object();
    EXPECT_EQ(read->result, fromWire(tree.value("result")));
    EXPECT_EQ(read->changedArgs.keys(), changed.keys());
    for (int position : changed.keys()) {
        SCOPED_TRACE(position);
        EXPECT_EQ(read->changedArgs.value(position),
                  fromWire(tree.value("args").toObject().value(QString::number(position))));
    }
    // A null result with no changed arguments is still an answer, so the optional must hold a
    // value here.
    EXPECT_TRUE(callAnswerFromJsonBytes(answerToJsonBytes(QVariant(), {})).has_value());

    // An answer needs both a result and an args object whose names are plain positions. "01", "x",
    // a position given twice, a missing args, an args array and an error member each make the
    // reader decline instead of throwing.
    for (const char* other :
         {R"({"error":{"message":"Filial não cadastrada."}})", R"({"result":1,"args":{"01":2}})",
          R"({"result":1,"args":{"x":2}})", R"({"result":1,"args":{"1":2,"1":3}})",
          R"({"result":1})", R"({"result":1,"args":{},"error":{}})", R"({"result":1,"args":[]})"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(callAnswerFromJsonBytes(other).has_value());
    }
}
