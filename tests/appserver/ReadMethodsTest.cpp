/*
 * Runs the read methods of one server module through a harness and checks both the form of the
 * answers and their contents against seeded data. ReadMethods is parameterized by database
 * backend, so its tests are instantiated for SQLite and for PostgreSQL and expect the same values
 * from both. A test takes a decoded packet, a plain result or the whole HTTP answer, depending on
 * whether it checks rows, several results or an error. Two tests go below the method calls and
 * compare the packet built in memory with the one written directly from a query. The SQLite list
 * test stands apart from the fixture and opens its own in-memory database.
 */
#include "ServerHarness.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <appserver/AnswerLayouts.h>
#include <appserver/PacketQuery.h>
#include <appserver/RetProdAcabMethods.h>
#include <gtest/gtest.h>
#include <platform/data/WireValue.h>

using namespace appserver::tests;
using platform::data::DataPacket;
using platform::data::FieldType;

namespace {

const QString retProdAcab = QStringLiteral("Est59000.rdmRetProdAcab");

// Local midnight of the day that many days from today. Expected dates are relative because the
// tests look for movements at a fixed distance from the current date, such as ten days ago.
QDateTime daysFromToday(int offset)
{
    return QDate::currentDate().addDays(offset).startOfDay();
}

class ReadMethods : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Comes before the construction below, so the check on the backend is made before a
        // harness is requested for it.
        SKIP_UNAVAILABLE_BACKEND(GetParam());
        server = std::make_unique<ServerHarness>(GetParam());
    }
    // Shortcut for methods whose whole result is one packet. Tests that need an array, a plain
    // string or an error message go to the harness directly.
    DataPacket packet(const QString& method, const QVariantList& args) const
    {
        return server->packet(retProdAcab, method, args);
    }
    // GoogleTest creates a new fixture object for each test, so each one gets its own harness.
    std::unique_ptr<ServerHarness> server;
};

// GoogleTest appends the returned text to the test names, so it must be unique for each backend
// and contain only characters allowed in a test name.
std::string name(const ::testing::TestParamInfo<Backend>& info)
{
    return backendName(info.param);
}

// ---- answer shapes: every packet carries exactly the fields its record set declares ----

struct Shape {
    const char* caseName;
    QString method;
    // Positional, in the order the method takes them. An invalid QVariant() fills the place of a
    // date that is not given.
    QVariantList args;
    int element;    ///< -1: the result is the packet; otherwise its index in the result array
    QString fields; ///< name:type[size], type s = text, f = float, d = date-time
};

// Flattens the field list into one string, so that a single comparison covers names, types, text
// sizes and order. Only text fields show their size: a two-field packet reads
// "CDTIPORETI:s2,NMTIPORETI:s40", while a float is just "VRFATOCONV:f". A size change on a
// non-text field therefore goes unnoticed here.
QString describe(const DataPacket& packet)
{
    QStringList parts;
    for (const auto& field : packet.fields) {
        switch (field.type) {
        case FieldType::String:
            parts << QStringLiteral("%1:s%2").arg(field.name).arg(field.size);
            break;
        case FieldType::Float:
            parts << field.name + QStringLiteral(":f");
            break;
        case FieldType::DateTime:
            parts << field.name + QStringLiteral(":d");
            break;
        // Boolean is written as b, a letter none of the expected shapes below uses, so a field
        // that turned boolean would fail the comparison.
        case FieldType::Boolean:
            parts << field.name + QStringLiteral(":b");
            break;
        }
    }
    return parts.join(u',');
}

// The arguments are chosen to find seeded rows, because the test also demands a non-empty packet.
// The first two entries make the same call and look at different elements of its two-packet
// result. Field order is part of the expectation, so a reordered layout fails as surely as a
// missing field.
const Shape shapes[] = {
    {"ParamFilial",
     "GetParamFilial",
     {"0001"},
     0,
     "CDFILIAL:s4,IDESTONLINE:s1,IDPERMESTNEG:s1,IDORDIMPLANT:s1,IDCTRLESTQ:s1,IDUTILLCESTQ:s1,"
     "IDUTILLOTE:s1,IDUTCODBARFI:s1,IDUTILALMOX:s1,CDTIPCUSTEST:s2,NRDIASSAIDPDFIL:f,"
     "IDLANCDTMAIFIL:s1,NRDIASSAIDFIL:f,IDLANCDTMENFIL:s1,IDPERMVISPOSEST:s1"},
    {"ParamEstoque",
     "GetParamFilial",
     {"0001"},
     1,
     "IDLANCDTMEN:s1,NRDIASAJUS:f,IDLANCDTMAI:s1,NRDIASAJUSPD:f,NRDIASSAID:f,NRDIASSAIDPD:f"},
    {"RetiProdAcab",
     "GetRetiProdAcab",
     {"T", QVariant(), QVariant(), "T", "0001", "T", "3"},
     -1,
     "CDFILIAL:s4,NRCTRLMOVEST:s10,NRLANESTENTR:s10,CDFILIALSAID:s4,NRLANESTSAID:s10,"
     "DTMOVIESTQ:d,CDALMOXENTR:s6,CDLCESTENTR:s6,CDPRODUTO:s10,CDARVPROD:s20,NMPRODUTO:s50,"
     "CDFILIALENTR:s4,CDALMOXSAID:s6,CDLCESTSAID:s6,DSALMOXARIFE:s30,DSLOCALESTOQ:s30,"
     "QTTOTLANCTO:f,CDPRODMOVI:s10,VRTOTLANCTO:f,VRUNILANCTO:f,CDFILIMOVI:s4,CDTIPORETI:s2"},
    {"ItemRetAcab",
     "GetItemRetAcab",
     {"0001", "0000000004"},
     -1,
     "CDPRODUTO:s10,CDARVPROD:s20,NMPRODUTO:s50,CDPRODESTO:s10,CDFILIAL:s4,NRLANCESTQ:s10,"
     "SGUNIDADE:s10,QTLANCTOEST:f,QTTOTLANCTO:f,CDFILIMOVI:s4,NRSEQUITEM:s4,IDTIPOMOVI:s1,"
     "IDORDEMCLC:s1,DTLANCMOVI:d,CDALMOXARIFE:s6,CDLOCALESTOQ:s6,NRLOTEESTQ:s20,NRSUBLOTE:s4,"
     "VRTOTLANCTO:f,VRUNILANCTO:f,VRLANCTOBRUT:f,VRLANCTOEST:f,CDPRODMOVI:s10"},
    {"ItemAcabado",
     "GetItemAcabado",
     {"0001", "0000000005"},
     -1,
     "CDPRODUTO:s10,CDARVPROD:s20,NMPRODUTO:s50,CDPRODESTO:s10,CDFILIAL:s4,NRLANCESTQ:s10,"
     "SGUNIDADE:s10,QTLANCTOEST:f,QTTOTLANCTO:f,CDFILIMOVI:s4,NRSEQUITEM:s4,IDTIPOMOVI:s1,"
     "IDORDEMCLC:s1,DTLANCMOVI:d,CDALMOXARIFE:s6,CDLOCALESTOQ:s6,NRLOTEESTQ:s20,NRSUBLOTE:s4,"
     "VRTOTLANCTO:f,VRUNILANCTO:f,VRLANCTOBRUT:f,VRLANCTOEST:f,CDPRODMOVI:s10"},
    {"TipoReti", "GetTipoReti", {}, -1, "CDTIPORETI:s2,NMTIPORETI:s40"},
    {"ProdAcabado",
     "GetProdAcab",
     {"", "3", "0001", "T"},
     -1,
     "CDARVPROD:s20,NMPRODUTO:s50,CDPRODUTO:s10,SGUNIDADE:s10,VRFATOCONV:f,CDPRODESTO:s10"},
    {"ItemCompos",
     "GetItemCompos",
     {"0001", "030010003"},
     -1,
     "CDPRODUTO:s10,CDARVPROD:s20,QTITEMCOMPOS:f,NRHRFABPROD:s6,NRSEQUE:s4,IDIMPPRODROT:s1,"
     "NMPRODUTO:s50,SGUNIDADE:s10,VRFATOCONV:f,IDCNTRESTOQ:s1"},
    {"Lote",
     "Getlote",
     {"0001", "", "000031"},
     -1,
     "NRLOTEESTQ:s20,NRSUBLOTE:s4,CDFILIAL:s4,CDPRODUTO:s10,DTVALILOTE:s20"},
};

TEST_P(ReadMethods, EveryAnswerPacketHasTheFieldsOfItsRecordSet)
{
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.caseName);
        const QVariant result = server->result(retProdAcab, shape.method, shape.args);
        // QList::value() gives a default QVariant for an index past the end. A result array that
        // is too short thus becomes an empty packet and fails the comparison below instead of
        // reading out of bounds.
        const DataPacket p = shape.element < 0
                                 ? result.value<DataPacket>()
                                 : result.toList().value(shape.element).value<DataPacket>();
        EXPECT_EQ(describe(p), shape.fields);
        // Without this, an empty packet would skip the loop below and the row widths would pass
        // untested.
        EXPECT_FALSE(p.rows.isEmpty()) << "the seed should give rows here";
        for (const QVariantList& row : p.rows)
            ASSERT_EQ(row.size(), p.fields.size());
    }
}

// ---- contents ----

TEST_P(ReadMethods, ParamFilialAnswersTheBranchAndItsCompanyParameters)
{
    const QVariantList both = server->result(retProdAcab, "GetParamFilial", {"0002"}).toList();
    // Fatal on purpose: the next lines index both elements.
    ASSERT_EQ(both.size(), 2);
    const DataPacket branch = both[0].value<DataPacket>();
    const DataPacket company = both[1].value<DataPacket>();
    ASSERT_EQ(branch.rows.size(), 1);
    EXPECT_EQ(cell(branch, 0, "CDFILIAL").toString(), "0002");
    EXPECT_EQ(cell(branch, 0, "IDPERMESTNEG").toString(), "S");
    EXPECT_EQ(cell(branch, 0, "IDUTILALMOX").toString(), "N");
    ASSERT_EQ(company.rows.size(), 1);
    EXPECT_EQ(cell(company, 0, "NRDIASSAID").toDouble(), 10.0);

    // An unknown branch is not an error: the array keeps its two packets and both are without
    // rows.
    const QVariantList none = server->result(retProdAcab, "GetParamFilial", {"9999"}).toList();
    EXPECT_TRUE(none[0].value<DataPacket>().rows.isEmpty());
    EXPECT_TRUE(none[1].value<DataPacket>().rows.isEmpty());
}

TEST_P(ReadMethods, MethodAndModuleNamesIgnoreLetterCase)
{
    // Calls the harness directly because the fixture's shortcut fixes the spelling of the module
    // name. Here the module is all upper case and the method starts with a small letter.
    const DataPacket p = server->packet("EST59000.RDMRETPRODACAB", "getTipoReti", {});
    EXPECT_EQ(column(p, "CDTIPORETI"), QStringList({"01", "02", "03"}));
    EXPECT_EQ(cell(p, 0, "NMTIPORETI").toString(), "Produção normal");
}

// The expected numbers are compared as an ordered list, so a case checks the sorting as well as
// the filter.
struct ListCase {
    const char* caseName;
    QVariantList args;
    QStringList numbers;
};

TEST_P(ReadMethods, RetiProdAcabFiltersByProductDatesAndSegment)
{
    // The arguments start with product, first date, last date and the all-dates flag, followed by
    // branch and segment; "T" as product or segment means no filter. Withdrawal 0000000001 lies
    // ten days back, so the range from -7 to 0 leaves it out and keeps the other two. The range
    // from -10 to -10 finds it only if both bounds are inclusive.
    const ListCase cases[] = {
        {"every withdrawal of the branch, by number",
         {"T", QVariant(), QVariant(), "T", "0001", "T", "3"},
         {"0000000001", "0000000002", "0000000003"}},
        {"one product typed with the picture's dots",
         {"03.001.0001", QVariant(), QVariant(), "T", "0001", "T", "3"},
         {"0000000001", "0000000003"}},
        {"a date range",
         {"T", daysFromToday(-7), daysFromToday(0), "", "0001", "T", "3"},
         {"0000000002", "0000000003"}},
        {"the range's bounds are included",
         {"T", daysFromToday(-10), daysFromToday(-10), "", "0001", "T", "3"},
         {"0000000001"}},
        {"the segment of the finished product",
         {"T", QVariant(), QVariant(), "T", "0002", "COM", "3"},
         {"0000000002"}},
        {"all segments",
         {"T", QVariant(), QVariant(), "T", "0002", "T", "3"},
         {"0000000001", "0000000002"}},
        {"a branch without withdrawals", {"T", QVariant(), QVariant(), "T", "0003", "T", "3"}, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(column(packet("GetRetiProdAcab", c.args), "NRCTRLMOVEST"), c.numbers);
    }
}

TEST_P(ReadMethods, RetiProdAcabRowCarriesTheHeaderOfThePostedWithdrawal)
{
    const DataPacket p =
        packet("GetRetiProdAcab", {"T", QVariant(), QVariant(), "T", "0001", "T", "3"});
    // Row 0 is withdrawal 0000000001, since the list is ordered by number.
    EXPECT_EQ(cell(p, 0, "CDARVPROD").toString(), "030010001");
    EXPECT_EQ(cell(p, 0, "NMPRODUTO").toString(), "Mesa de escritório 120 cm");
    EXPECT_EQ(cell(p, 0, "DTMOVIESTQ").toDateTime(), daysFromToday(-10));
    EXPECT_EQ(cell(p, 0, "DSALMOXARIFE").toString(), "Almoxarifado de Produção");
    EXPECT_EQ(cell(p, 0, "DSLOCALESTOQ").toString(), "Linha de montagem");
    EXPECT_EQ(cell(p, 0, "QTTOTLANCTO").toDouble(), 2.0);
    EXPECT_EQ(cell(p, 0, "CDTIPORETI").toString(), "01");
    // Only the sign is checked here. PostingLinesOfAWithdrawal compares the value of the entry
    // line with the sum of the exit lines.
    EXPECT_GT(cell(p, 0, "VRTOTLANCTO").toDouble(), 0.0);
}

TEST_P(ReadMethods, RetiProdAcabGivesBackNoArgumentChanged)
{
    const QVariantList args{"T", daysFromToday(-7), daysFromToday(0), "", "0001", "IND", "3"};
    // Takes the whole answer, because the changed arguments travel in the body beside the result.
    const HttpAnswer answer = server->call(retProdAcab, "GetRetiProdAcab", args);
    ASSERT_EQ(answer.status, 200);
    // Must precede the emptiness check: toObject() on a missing or non-object value also gives an
    // empty object, which would pass as "nothing changed".
    ASSERT_TRUE(answer.body.value("args").isObject());
    EXPECT_TRUE(answer.body.value("args").toObject().isEmpty());
}

TEST_P(ReadMethods, AListWrittenAsItIsReadIsThePacketByteForByte)
{
    // The explicit order makes both runs of the query deliver the rows in the same sequence, which
    // a byte comparison depends on.
    const QString sql = appserver::withdrawalListSql() + QStringLiteral(" ORDER BY R.NRCTRLMOVEST");
    const QVariantMap branch{{QStringLiteral(":branch"), QStringLiteral("0001")}};
    const DataPacket packet =
        appserver::queryPacket(server->db(), appserver::layouts::retiProdAcab(), sql, branch);
    // Keeps the comparison from succeeding on two empty lists.
    ASSERT_GE(packet.rows.size(), 3);
    EXPECT_EQ(platform::data::toWireBytes(QVariant::fromValue(appserver::deferredPacketWire(
                  server->db(), appserver::layouts::retiProdAcab(), sql, branch))),
              platform::data::toWireBytes(QVariant::fromValue(packet)));
}

// the list on SQLite is read through its own interface: values of every storage class in every
// field type come out as QtSql reads them
TEST(SqliteList, EveryStorageClassIsWrittenAsThePacketHoldsIt)
{
    // A named connection leaves the default one alone. The in-memory database exists only while
    // this connection is open, so both reads below must use it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("list"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    appserver::layouts::Layout layout;
    // The fields carry the names and order of the columns selected below, one for each field type.
    for (const auto& [name, type] :
         {std::pair("TX", FieldType::String), std::pair("VR", FieldType::Float),
          std::pair("DT", FieldType::DateTime), std::pair("ID", FieldType::Boolean)}) {
        platform::data::FieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = type;
        layout.append(def);
    }
    // Mixes types within each column: TX gets text with a quote, a backslash and a tab, an
    // integer, a real, NULL and a bound string, while DT also gets a blob. The outer SELECT lets
    // ORDER BY 1 sort the whole union. SQLite puts NULL first, then numbers, then text by bytes,
    // giving NULL, 2.5, 12, "São…", "ação".
    const QString sql = QStringLiteral(
        "SELECT * FROM (SELECT 'São \"x\" \\ ' || char(9) AS TX, 2 AS VR, '2024-05-01' AS DT,"
        " 1 AS ID UNION ALL SELECT 12, '3.5', '2024-05-01T10:00:00.250', 0"
        " UNION ALL SELECT 2.5, 1.25, :day, 'S' UNION ALL SELECT NULL, NULL, NULL, NULL"
        " UNION ALL SELECT :text, :number, X'41', :count) ORDER BY 1");
    const QVariantMap parameters{{QStringLiteral(":day"), QDate(2024, 5, 3)},
                                 {QStringLiteral(":text"), QStringLiteral("ação")},
                                 {QStringLiteral(":number"), 7.5},
                                 {QStringLiteral(":count"), 3}};
    const DataPacket packet = appserver::queryPacket(db, layout, sql, parameters);
    ASSERT_EQ(packet.rows.size(), 5);
    EXPECT_EQ(platform::data::toWireBytes(
                  QVariant::fromValue(appserver::deferredPacketWire(db, layout, sql, parameters))),
              platform::data::toWireBytes(QVariant::fromValue(packet)));
    // The handle must be released first: Qt warns that a connection is still in use if
    // removeDatabase() is called while a QSqlDatabase copy refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("list"));
}

TEST_P(ReadMethods, RetiProdAcabWithoutDatesOrAllDatesIsRefused)
{
    // Both dates are missing and the all-dates flag is empty. The refusal arrives with status 200,
    // so the message in the body is what tells it from a normal answer.
    const HttpAnswer answer = server->call(retProdAcab, "GetRetiProdAcab",
                                           {"T", QVariant(), QVariant(), "", "0001", "T", "3"});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.errorMessage(), "Informe as datas inicial e final ou todas as datas.");
}

TEST_P(ReadMethods, PostingLinesOfAWithdrawal)
{
    const DataPacket withdrawal =
        packet("GetRetiProdAcab", {"T", QVariant(), QVariant(), "T", "0001", "T", "3"});
    // A withdrawal row points to two postings: the exit that takes the components out of stock and
    // the entry that brings the finished product in. Reading the numbers from the list ties the
    // three methods together instead of relying on fixed numbers.
    const QString exitNumber = cell(withdrawal, 0, "NRLANESTSAID").toString();
    const QString entryNumber = cell(withdrawal, 0, "NRLANESTENTR").toString();

    const DataPacket items = packet("GetItemRetAcab", {"0001", exitNumber});
    ASSERT_EQ(items.rows.size(), 8);
    EXPECT_EQ(column(items, "NRSEQUITEM").first(), "0001");
    EXPECT_EQ(column(items, "NRSEQUITEM").last(), "0008");
    EXPECT_EQ(cell(items, 0, "CDARVPROD").toString(), "010010003");
    EXPECT_EQ(cell(items, 0, "QTTOTLANCTO").toDouble(), 3.0); // 2 tables x 1.5 m2
    EXPECT_EQ(cell(items, 0, "IDTIPOMOVI").toString(), "3");
    EXPECT_EQ(cell(items, 0, "IDORDEMCLC").toString(), "9");
    EXPECT_EQ(cell(items, 0, "NRLOTEESTQ").toString(), "MP000003");

    const DataPacket line = packet("GetItemAcabado", {"0001", entryNumber});
    ASSERT_EQ(line.rows.size(), 1);
    EXPECT_EQ(cell(line, 0, "CDPRODUTO").toString(), "000030");
    EXPECT_EQ(cell(line, 0, "IDTIPOMOVI").toString(), "2");
    EXPECT_EQ(cell(line, 0, "NRLOTEESTQ").toString(), "L2026-001");
    // The finished product enters at exactly what its components cost, so the entry line must
    // equal the sum of the eight exit lines. The tolerance absorbs rounding from adding doubles.
    double itemsTotal = 0;
    for (int row = 0; row < items.rows.size(); ++row)
        itemsTotal += cell(items, row, "VRTOTLANCTO").toDouble();
    EXPECT_NEAR(cell(line, 0, "VRTOTLANCTO").toDouble(), itemsTotal, 1e-9);

    // An unknown posting number gives an empty packet, not an error.
    EXPECT_TRUE(packet("GetItemRetAcab", {"0001", "9999999999"}).rows.isEmpty());
}

// Expected codes are compared in order, as in ListCase.
struct ProductCase {
    const char* caseName;
    QVariantList args;
    QStringList codes;
};

TEST_P(ReadMethods, ProdAcabListsFinishedProductsOfTheBranch)
{
    const QStringList industry{"030010001", "030010002", "030010003", "030010004",
                               "030010006", "030010007", "030010008"};
    QStringList every = industry;
    // Product 030010005 belongs to another segment. Index 4 places it between 030010004 and
    // 030010006, which keeps the list ascending.
    every.insert(4, "030010005");
    // The arguments are product code, level, branch and segment, where an empty code asks for all
    // products. Filters that match nothing, including an unknown branch, give an empty list and no
    // error.
    const ProductCase cases[] = {
        {"all of the segment", {"", "3", "0001", "IND"}, industry},
        {"all segments", {"", "3", "0001", "T"}, every},
        {"one code typed with the picture", {"03.001.0002", "3", "0001", "T"}, {"030010002"}},
        {"a component has no composition", {"010010003", "3", "0001", "T"}, {}},
        {"a product of another segment", {"030010005", "3", "0001", "IND"}, {}},
        {"codes of a shorter level", {"", "2", "0001", "T"}, {}},
        {"an unknown branch", {"", "3", "9999", "T"}, {}},
    };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(column(packet("getProdAcab", c.args), "CDARVPROD"), c.codes);
    }
    const DataPacket pack = packet("GetProdAcab", {"030010007", "3", "0001", "T"});
    EXPECT_EQ(cell(pack, 0, "VRFATOCONV").toDouble(), 10.0);
    EXPECT_EQ(cell(pack, 0, "CDPRODESTO").toString(), "000035");
    EXPECT_EQ(cell(pack, 0, "SGUNIDADE").toString(), "PCT");
}

TEST_P(ReadMethods, ProdAcabRefusesALevelOutsideThePicture)
{
    // The dotted codes have three parts, so "4" is too high, "0" too low and "x" not a number.
    // Level "2" is accepted and merely finds nothing, as the previous test shows. Only the
    // presence of a message is required, not its wording.
    for (const char* levels : {"4", "0", "x"}) {
        SCOPED_TRACE(levels);
        const HttpAnswer answer =
            server->call(retProdAcab, "GetProdAcab", {"", levels, "0001", "T"});
        EXPECT_EQ(answer.status, 200);
        EXPECT_FALSE(answer.errorMessage().isEmpty());
    }
}

TEST_P(ReadMethods, ItemComposAnswersTheCompositionInItsOrder)
{
    // The dotted code must find the same product as 030010003, the plain form used in the shape
    // table.
    const DataPacket wardrobe = packet("GetItemCompos", {"0001", "03.001.0003"});
    ASSERT_EQ(wardrobe.rows.size(), 12);
    EXPECT_EQ(cell(wardrobe, 0, "CDARVPROD").toString(), "010010001");
    EXPECT_EQ(cell(wardrobe, 0, "QTITEMCOMPOS").toDouble(), 18.0);
    EXPECT_EQ(column(wardrobe, "NRSEQUE").last(), "0012");
    EXPECT_EQ(cell(wardrobe, 3, "VRFATOCONV").toDouble(), 100.0); // box of 100 screws

    const DataPacket shelf = packet("GetItemCompos", {"0001", "030010004"});
    // The middle component does not control stock, yet it stays in the composition.
    EXPECT_EQ(column(shelf, "IDCNTRESTOQ"), QStringList({"S", "N", "S"}));
    EXPECT_EQ(packet("GetItemCompos", {"0001", "030010005"}).rows.size(), 1);
    // 010010001 is itself the first component of the wardrobe and has no composition of its own,
    // which gives an empty packet.
    EXPECT_TRUE(packet("GetItemCompos", {"0001", "010010001"}).rows.isEmpty());
}

TEST_P(ReadMethods, LoteListsTheLotsOfAStockProduct)
{
    const DataPacket lots = packet("Getlote", {"0001", "", "000031"});
    // One lot appears twice because each sublot has its own row.
    EXPECT_EQ(column(lots, "NRLOTEESTQ"), QStringList({"L2026-010", "L2026-010"}));
    EXPECT_EQ(column(lots, "NRSUBLOTE"), QStringList({"01", "02"}));
    // The expiry date is a text field in this layout, so it is compared as formatted text and not
    // as a date-time.
    EXPECT_EQ(cell(lots, 0, "DTVALILOTE").toString(),
              QDate::currentDate().addDays(200).toString("dd/MM/yyyy"));
    // An empty lot means all lots of the product, but an empty product finds nothing. Lots also
    // belong to a branch: the product that has two rows in 0001 has none in 0002.
    EXPECT_EQ(packet("Getlote", {"0001", "L2026-002", "000030"}).rows.size(), 1);
    EXPECT_TRUE(packet("Getlote", {"0001", "", ""}).rows.isEmpty());
    EXPECT_TRUE(packet("Getlote", {"0002", "", "000031"}).rows.isEmpty());
}

TEST_P(ReadMethods, ProdCtrlEstTellsWhetherTheProductControlsStock)
{
    // The result is a bare "S" or "N", not a packet, hence result() in place of the fixture's
    // shortcut.
    EXPECT_EQ(server->result(retProdAcab, "ProdCtrlEst", {"030010001", "0001"}).toString(), "S");
    EXPECT_EQ(server->result(retProdAcab, "ProdCtrlEst", {"03.001.0008", "0001"}).toString(), "N");
    // An unknown product is reported as an error that repeats the code, so it cannot be mistaken
    // for a product that does not control stock.
    const HttpAnswer unknown = server->call(retProdAcab, "ProdCtrlEst", {"999999999", "0001"});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.errorMessage(), "Produto 999999999 não cadastrado.");
}

// Without this instantiation the TEST_P bodies above would not run. A further backend needs a
// value here and its own distinct name from backendName().
INSTANTIATE_TEST_SUITE_P(Backends, ReadMethods,
                         ::testing::Values(Backend::Sqlite, Backend::Postgresql), name);

} // namespace
