/*
 * Checks the stock calls of the server module `Est00000.rdmEstoque`: the position of a product on
 * a day, the same read for a whole list, an operator's right to a warehouse, and the place a
 * quantity is taken from. The fixture builds a server for the backend under test, and its two
 * helpers turn short arguments into the long positional lists the calls take. Many expected
 * figures are worked out from the stock in the harness's database, so a change to that data moves
 * them.
 */
#include "ServerHarness.h"

#include <QDate>
#include <QDateTime>
#include <appserver/SqlStatement.h>
#include <gtest/gtest.h>

using namespace appserver::tests;
using platform::data::DataPacket;

namespace {

const QString estoque = QStringLiteral("Est00000.rdmEstoque");

QDateTime daysFromToday(int offset)
{
    return QDate::currentDate().addDays(offset).startOfDay();
}

class EstoqueMethods : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Comes before the harness is built for the backend. GoogleTest does not run the body of a
        // test skipped in SetUp, so a skipped test never meets the null `server`.
        SKIP_UNAVAILABLE_BACKEND(GetParam());
        server = std::make_unique<ServerHarness>(GetParam());
    }

    // `place` must hold four entries: warehouse, location, lot and sublot. The branch goes in
    // twice, first and again beside the posting number; the closing 1 and -1 are the CDTIPCUSTEST
    // and IDOPCAO of the list read further down.
    DataPacket position(const QString& branch, const QString& product, const QStringList& place,
                        int dayOffset, const QString& postingNumber = {}) const
    {
        return server->packet(estoque, "ConsultaPosEstLanc",
                              {branch, product, place[0], place[1], place[2], place[3],
                               daysFromToday(dayOffset), postingNumber, branch, 1, -1});
    }

    // Reads the first row of the answer and gives the place in the order it is passed in, so it
    // compares directly with lists such as `mdfShelf`.
    QStringList origin(const QString& branch, const QString& product, double quantity,
                       const QStringList& place = {"", "", "", ""}) const
    {
        const DataPacket p = server->packet(
            estoque, "DescEstoqProdCli",
            {branch, product, quantity, daysFromToday(0), place[0], place[1], place[2], place[3]});
        return {cell(p, 0, "CDALMOXARIFE").toString(), cell(p, 0, "CDLOCALESTOQ").toString(),
                cell(p, 0, "NRLOTEESTQ").toString(), cell(p, 0, "NRSUBLOTE").toString()};
    }

    std::unique_ptr<ServerHarness> server;
};

std::string name(const ::testing::TestParamInfo<Backend>& info)
{
    return backendName(info.param);
}

const QStringList mdfShelf{"01", "0101", "MP000003", "01"};
// A single space is a code of its own, the place in a branch without warehouses; an empty code
// means any place.
const QStringList blankPlace{" ", " ", " ", " "};

TEST_P(EstoqueMethods, PositionAnswersTheStockOfTheDayWithItsProductFields)
{
    const DataPacket p = position("0001", "000003", mdfShelf, 0);
    ASSERT_EQ(p.rows.size(), 1);
    QStringList names;
    for (const auto& field : p.fields)
        names << field.name;
    // Compares the names in order, so a moved column fails as well as a missing one.
    EXPECT_EQ(names,
              QStringList({"CDPRODUTO", "NMPRODUTO", "SGUNIDADE", "IDCNTRESTOQ", "VRFATOCONV",
                           "QTESTOQDIA", "CDPRODESTO", "VRCUSTOPROD", "VRCUSTOBRUT"}));
    EXPECT_EQ(cell(p, 0, "NMPRODUTO").toString(), "Chapa de MDF 15 mm");
    EXPECT_EQ(cell(p, 0, "SGUNIDADE").toString(), "M2");
    EXPECT_EQ(cell(p, 0, "IDCNTRESTOQ").toString(), "S");
    // 300 opened, 150 bought, 3 and 1.5 taken by two tables
    EXPECT_DOUBLE_EQ(cell(p, 0, "QTESTOQDIA").toDouble(), 445.5);
    // Weighted by quantity: 300 at 38.90 and 150 bought 10% dearer at 42.79 give about 40.20. The
    // 4.5 withdrawn leave the average as it is.
    const double average = (300 * 38.90 + 150 * 38.90 * 1.1) / 450;
    EXPECT_NEAR(cell(p, 0, "VRCUSTOPROD").toDouble(), average, 1e-9);
    EXPECT_NEAR(cell(p, 0, "VRCUSTOBRUT").toDouble(), average * 1.08, 1e-9);
}

TEST_P(EstoqueMethods, PositionFollowsTheDateAndThePlace)
{
    struct Case {
        const char* caseName;
        QString branch, product;
        QStringList place;
        int day;
        QString posting;
        double quantity;
    };
    // The quantities build on the shelf's 445.5: the other place adds 40, so all places hold
    // 485.5, and leaving out posting 0000000004 gives its 3 back, 448.5. Twenty days ago the 150
    // were not yet bought and 300 remain. A box is counted from its stock product: 7426 pieces
    // over 100 are 74.26.
    const Case cases[] = {
        {"before the purchase", "0001", "000003", mdfShelf, -20, {}, 300},
        {"before any stock", "0001", "000003", mdfShelf, -40, {}, 0},
        {"the other place", "0001", "000003", {"02", "0202", "MP000003", "02"}, 0, {}, 40},
        {"empty codes sum every place", "0001", "000003", {"", "", "", ""}, 0, {}, 485.5},
        {"one warehouse, any location", "0001", "000003", {"02", "", "", ""}, 0, {}, 40},
        {"leaving out the posting being altered", "0001", "000003", mdfShelf, 0, "0000000004",
         448.5},
        {"a branch without warehouses", "0002", "000003", blankPlace, 0, {}, 448.8},
        {"a box of 100 counts in boxes",
         "0001",
         "000018",
         {"01", "0101", "MP000010", "01"},
         0,
         {},
         74.26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        const DataPacket p = position(c.branch, c.product, c.place, c.day, c.posting);
        EXPECT_NEAR(cell(p, 0, "QTESTOQDIA").toDouble(), c.quantity, 1e-9);
    }
    // The box's cost is its stock product's average times 100: (1750 + 962.50) / 7500 is about
    // 0.3617 a piece, so 36.17 a box.
    const DataPacket box = position("0001", "000018", {"01", "0101", "MP000010", "01"}, 0);
    EXPECT_EQ(cell(box, 0, "CDPRODESTO").toString(), "000010");
    EXPECT_NEAR(cell(box, 0, "VRCUSTOPROD").toDouble(), (5000 * 0.35 + 2500 * 0.385) / 7500 * 100,
                1e-9);
}

TEST_P(EstoqueMethods, PositionOfAnUnknownProductIsEmpty)
{
    EXPECT_TRUE(position("0001", "999999", mdfShelf, 0).rows.isEmpty());
    // A known product without stock control still gives a row, marked N with quantity 0, where an
    // unknown product gives none.
    const DataPacket glue = position("0001", "000016", mdfShelf, 0);
    EXPECT_EQ(cell(glue, 0, "IDCNTRESTOQ").toString(), "N");
    EXPECT_EQ(cell(glue, 0, "QTESTOQDIA").toDouble(), 0.0);
}

TEST_P(EstoqueMethods, HabilitaOperadorChecksTheSessionOperatorsRights)
{
    struct Case {
        const char* caseName;
        QString branch, operatorCode, warehouse, location;
        QString refusal; ///< empty: allowed
    };
    // A right covers a whole warehouse, as for 01, or one location, as for 02, where 0201 passes
    // and 0202 is refused. The operator must be the session's own, whatever the case of the code.
    const Case cases[] = {
        {"every location of a granted warehouse", "0001", "ESTOQUE", "01", "0102", {}},
        {"a granted warehouse without location", "0001", "ESTOQUE", "01", "", {}},
        {"a granted location", "0001", "ESTOQUE", "02", "0201", {}},
        {"operator code in lower case", "0001", "estoque", "01", "", {}},
        {"another location of that warehouse", "0001", "ESTOQUE", "02", "0202",
         "Operador ESTOQUE sem permissão para o almoxarifado 02, localização 0202, da filial "
         "0001."},
        {"a warehouse not granted", "0001", "ESTOQUE", "03", "",
         "Operador ESTOQUE sem permissão para o almoxarifado 03 da filial 0001."},
        {"a branch not granted", "0005", "ESTOQUE", "01", "",
         "Operador ESTOQUE sem permissão para o almoxarifado 01 da filial 0005."},
        {"another operator than the session's", "0001", "ADMIN", "01", "",
         "Operador ADMIN não é o operador da sessão."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        const HttpAnswer answer =
            server->call(estoque, "HabilitaOperador",
                         {c.branch, c.operatorCode, c.warehouse, c.location}, server->estoqueToken);
        // A refusal is a business answer: the status stays 200 and the error text alone tells it.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.errorMessage(), c.refusal);
    }
    // The method name is accepted in lower case too, and ADMIN may use the branch that ESTOQUE was
    // refused.
    const HttpAnswer admin =
        server->call(estoque, "habilitaoperador", {"0005", "ADMIN", "01", "0102"});
    EXPECT_EQ(admin.errorMessage(), QString());
}

TEST_P(EstoqueMethods, DescEstoqProdCliFindsWhereToTakeTheQuantityFrom)
{
    EXPECT_EQ(origin("0001", "000003", 10), mdfShelf);
    EXPECT_EQ(origin("0001", "000003", 10, {"02", "", "", ""}),
              QStringList({"02", "0202", "MP000003", "02"}));
    // 460 is less than the 485.5 of all places together but more than the 445.5 of the fullest
    // one; the quantity is not split over places.
    EXPECT_EQ(origin("0001", "000003", 460), QStringList({"01", "0101", "", ""}))
        << "no place holds it: the branch's default warehouse";
    EXPECT_EQ(origin("0001", "000018", 80), QStringList({"01", "0101", "", ""}))
        << "80 boxes are 8000 screws";
    // 70 boxes are 7000 pieces, which the 7426 on this shelf cover.
    EXPECT_EQ(origin("0001", "000018", 70), QStringList({"01", "0101", "MP000010", "01"}));
    EXPECT_EQ(origin("0001", "000003", 1, {"03", "0301", "X", "01"}),
              QStringList({"03", "0301", "X", "01"}))
        << "a complete origin is kept";
    EXPECT_EQ(origin("0002", "000003", 10), blankPlace);
    EXPECT_EQ(origin("0004", "000003", 10), QStringList({"01", " ", " ", " "}));
}

TEST_P(EstoqueMethods, DescEstoqProdCliTakesFromAPlaceTheOperatorMayUseFirst)
{
    // ESTOQUE may take MDF from 02/0202 only; the shelf 01/0101 comes first and holds it too
    appserver::runQuery(server->db(), "DELETE FROM OPERALMOX WHERE CDOPERADOR = 'ESTOQUE'", {});
    // With the operator's other rights deleted, this row is the sole right left, so 01/0101 is out
    // of reach for ESTOQUE.
    appserver::runQuery(server->db(),
                        "INSERT INTO OPERALMOX (CDOPERADOR, CDFILIAL, CDALMOXARIFE, CDLOCALESTOQ)"
                        " VALUES ('ESTOQUE', '0001', '02', '0202')",
                        {});
    const auto originFor = [&](const QString& token) {
        const DataPacket p =
            server->packet(estoque, "DescEstoqProdCli",
                           {"0001", "000003", 10, daysFromToday(0), "", "", "", ""}, token);
        return cell(p, 0, "CDALMOXARIFE").toString() + "/" + cell(p, 0, "CDLOCALESTOQ").toString();
    };
    // The request is the same for both tokens and either place holds the 10 asked for, so the
    // session's rights alone decide.
    EXPECT_EQ(originFor(server->adminToken), "01/0101");
    EXPECT_EQ(originFor(server->estoqueToken), "02/0202");
}

TEST_P(EstoqueMethods, AListOfPositionsAnswersEachAsItsOwnReadAndNeedsTheSameRights)
{
    // Each entry serves as the arguments of a single read and as a row of the list packet, so its
    // values must keep the order of the fields declared below.
    const QVariantList reads[] = {
        {"0001", "000003", "01", "0101", "MP000003", "01", daysFromToday(0), "", "0001", 1, -1},
        {"0001", "000003", "", "", "", "", daysFromToday(-20), "", "0001", 1, -1},
        {"0002", "000004", " ", " ", " ", " ", daysFromToday(-1), "", "0002", 1, -1},
        {"0001", "999999", "", "", "", "", daysFromToday(0), "", "0001", 1, -1}};
    using platform::data::FieldType;
    DataPacket list;
    list.fields = {{"CDFILIAL"},
                   {"CDPRODUTO"},
                   {"CDALMOXARIFE"},
                   {"CDLOCALESTOQ"},
                   {"NRLOTEESTQ"},
                   {"NRSUBLOTE"},
                   {"DTLANCMOVI", FieldType::DateTime},
                   {"NRLANCESTQ"},
                   {"CDFILIALLANC"},
                   {"CDTIPCUSTEST", FieldType::Float},
                   {"IDOPCAO", FieldType::Float}};
    for (const QVariantList& read : reads) {
        QVariantList row = read;
        // The two columns are declared Float, so the whole numbers of the single read become
        // doubles here.
        row[9] = row[9].toDouble();
        row[10] = row[10].toDouble();
        list.rows.append(row);
    }
    const QVariantList answers =
        server->result(estoque, "ConsultaPosEstLancLista", {QVariant::fromValue(list)}).toList();
    ASSERT_EQ(answers.size(), std::size(reads));
    for (int i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i].value<DataPacket>(),
                  server->packet(estoque, "ConsultaPosEstLanc", reads[i]))
            << "read " << i;
    EXPECT_TRUE(
        server->result(estoque, "ConsultaPosEstLancLista", {QVariant()}).toList().isEmpty());

    // a branch the operator holds no right in refuses the whole list, as the single read does
    DataPacket refused = list;
    // One row of the four changes, in both its branch columns, and that must sink the whole call:
    // no result may come back for the other three.
    refused.rows[1][0] = "0005";
    refused.rows[1][8] = "0005";
    const HttpAnswer answer = server->call(estoque, "ConsultaPosEstLancLista",
                                           {QVariant::fromValue(refused)}, server->estoqueToken);
    EXPECT_TRUE(answer.errorMessage().contains("sem acesso à filial 0005"))
        << answer.errorMessage().toStdString();
    EXPECT_FALSE(answer.body.contains("result"));
    DataPacket mistyped = list;
    // 1.5 has the type the column declares; it is refused because the cost type must be a whole
    // number.
    mistyped.rows[2][9] = 1.5;
    const HttpAnswer badCostType =
        server->call(estoque, "ConsultaPosEstLancLista", {QVariant::fromValue(mistyped)});
    EXPECT_EQ(badCostType.status, 422);
    EXPECT_TRUE(badCostType.errorMessage().contains("número inteiro"));
}

INSTANTIATE_TEST_SUITE_P(Backends, EstoqueMethods,
                         ::testing::Values(Backend::Sqlite, Backend::Postgresql), name);

} // namespace
