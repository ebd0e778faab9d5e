// Requests our screen would never send, from a client holding a valid token: each is refused
// and leaves the database as it was.
#include "PostingFixture.h"

#include <QDateTime>
#include <QSqlQuery>
#include <appserver/PacketQuery.h>
#include <functional>
#include <gtest/gtest.h>

namespace appserver::tests {
namespace {

using platform::data::ChangePacket;

// Set once, before the tests run. Globals of one source file are initialised in order of
// definition, so this, `nothing` and `megabyte` must stay above `forgedCases`, which uses them.
const QDate today = QDate::currentDate();

// the draft each branch's honest posting of a kit uses
WithdrawalDraft kitIn(const char* branch)
{
    WithdrawalDraft draft;
    draft.branch = QLatin1String(branch);
    draft.finished = QStringLiteral("000035");
    const bool headOffice = draft.branch == QLatin1String("0001");
    draft.lot = headOffice ? QStringLiteral("KIT-0001") : QStringLiteral(" ");
    draft.subLot = headOffice ? QStringLiteral("01") : QStringLiteral(" ");
    // Branch 0001 names warehouse 02 with a location, 0004 names 01 with a blank location, and the
    // others get a single space, the code for no place.
    draft.warehouse = headOffice                              ? QStringLiteral("02")
                      : draft.branch == QLatin1String("0004") ? QStringLiteral("01")
                                                              : QStringLiteral(" ");
    draft.location = headOffice ? QStringLiteral("0201") : QStringLiteral(" ");
    if (draft.branch == QLatin1String("0002"))
        draft.date = today.addDays(-1); // its processing date
    return draft;
}

using Forgery = std::function<void(QVariantList&)>;

// a change to every change of one packet argument
Forgery inPacket(int argument, const QString& column, const QVariant& value)
{
    return [=](QVariantList& args) {
        // `value<ChangePacket>()` gives a copy, so the changed packet must be stored back into the
        // argument or the forgery would be lost. A column the change lacks is added.
        ChangePacket packet = args[argument].value<ChangePacket>();
        for (auto& change : packet.changes)
            change.newValues[column] = value;
        args[argument] = QVariant::fromValue(packet);
    };
}

// Argument 0 is the withdrawal's header, 1 the finished product's lines and 2 the items.
Forgery inHeader(const QString& column, const QVariant& value)
{
    return inPacket(0, column, value);
}
Forgery inFinished(const QString& column, const QVariant& value)
{
    return inPacket(1, column, value);
}
Forgery inItems(const QString& column, const QVariant& value)
{
    return inPacket(2, column, value);
}

// Replaces a whole argument. Used here: 4 is the session branch, 6 and 7 the exit and entry
// posting numbers, 8 the withdrawal date and 9 the processing date.
Forgery argument(int position, const QVariant& value)
{
    return [=](QVariantList& args) { args[position] = value; };
}

// Runs the two in order, so the second wins where both set the same value. Calls nest to join more
// than two.
Forgery both(Forgery first, Forgery second)
{
    return [=](QVariantList& args) {
        first(args);
        second(args);
    };
}

// the withdrawal date everywhere it travels
Forgery datedOn(const QDate& date)
{
    // The argument, the header and both kinds of lines carry the date. All four agree, so a
    // refusal concerns the date itself and not a difference between them.
    return both(both(argument(8, date.startOfDay()), inHeader("DTMOVIESTQ", date.startOfDay())),
                both(inFinished("DTLANCMOVI", date.startOfDay()),
                     inItems("DTLANCMOVI", date.startOfDay())));
}

// The helpers below fill the fields by position up to `codes`, so a new field in between would
// shift their values. `asEstoque` and `setupSql` keep their defaults unless `byEstoque` or `after`
// sets them.
struct ForgedCase {
    std::string name;
    WithdrawalDraft draft;
    Forgery forge;
    int status;        ///< 200: a business refusal
    QString message;   ///< part of the error text; empty when error records are expected
    QStringList codes; ///< error records of a business answer
    bool asEstoque = false;
    QString setupSql; ///< run on the seed before the request
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `ForgedCase`; without it a failure prints the object's raw bytes.
void PrintTo(const ForgedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Status 200 with an error text: the request can be read, but a business rule forbids it.
ForgedCase refused(std::string name, WithdrawalDraft draft, Forgery forge, const char* message)
{
    return {
        std::move(name), std::move(draft), std::move(forge), 200, QString::fromUtf8(message), {}};
}

// Status 422: a value is unacceptable in itself, such as a text that is too long or a number out
// of range.
ForgedCase invalid(std::string name, WithdrawalDraft draft, Forgery forge, const char* message)
{
    return {
        std::move(name), std::move(draft), std::move(forge), 422, QString::fromUtf8(message), {}};
}

// Leaves `message` empty, which makes the test compare the codes of the error records instead of
// an error text.
ForgedCase answered(std::string name, WithdrawalDraft draft, Forgery forge, QStringList codes)
{
    return {std::move(name), std::move(draft), std::move(forge), 200, {}, std::move(codes)};
}

ForgedCase byEstoque(ForgedCase c)
{
    // The token and the draft's operator change together, so the request still names the operator
    // of its own session.
    c.asEstoque = true;
    c.draft.operatorCode = QStringLiteral("ESTOQUE");
    return c;
}

ForgedCase after(const char* sql, ForgedCase c)
{
    c.setupSql = QLatin1String(sql);
    return c;
}

// For cases whose draft is already what the server must refuse.
const Forgery nothing = [](QVariantList&) {};

WithdrawalDraft forcingIrregular(WithdrawalDraft draft, double quantity)
{
    draft.quantity = quantity;
    draft.acceptIrregular = true;
    return draft;
}

WithdrawalDraft withSteel(WithdrawalDraft draft)
{
    draft.extraItems = {{"000001", 1}};
    return draft;
}

// the session branch and the postings' branch named together, as a client keeps them agreeing
Forgery sessionBranch(const char* branch)
{
    return both(argument(4, QString::fromLatin1(branch)),
                both(inHeader("CDFILIALSAID", QString::fromLatin1(branch)),
                     inHeader("CDFILIALENTR", QString::fromLatin1(branch))));
}

const QString megabyte(1024 * 1024, QLatin1Char('X'));

// Each name becomes part of a test name, so it must be unique and hold just letters, digits and
// underscores. A row has to get past the other rules to reach the one it is about: the
// closed-inventory row first raises the days allowed to 100, so that 61 days back is refused for
// the inventory and not for the period. Messages are matched as part of the error text, so the
// words that tell one refusal from another are enough.
const ForgedCase forgedCases[] = {
    // what the branch allows
    // one record for each of the kit's three components
    answered("IrregularStockForcedWhereTheBranchForbidsNegativeStock",
             forcingIrregular(kitIn("0001"), 5000), nothing,
             {"LIB00200_3", "LIB00200_3", "LIB00200_3"}),
    refused("BranchThatDoesNotControlStock", kitIn("0003"), nothing, "não controla estoque"),
    refused("InactiveBranch", kitIn("0006"), nothing, "Filial 0006 inativa"),
    refused("SeventeenDaysBackWhereFiveAreAllowed", kitIn("0001"), datedOn(today.addDays(-17)),
            "Data informada fora do período permitido."),
    refused("FarAheadWhereTwoDaysAreAllowed", kitIn("0001"), datedOn(QDate(2099, 12, 31)),
            "Data informada fora do período permitido."),
    after("UPDATE PARAMFILIAL SET NRDIASSAIDFIL = 100 WHERE CDFILIAL = '0001'",
          refused("BeforeAClosedInventory", kitIn("0001"), datedOn(today.addDays(-61)),
                  "inventário encerrado")),
    refused("ProcessingDateThatIsNotTheBranchs", kitIn("0001"),
            argument(9, today.addDays(1).startOfDay()), "Data de processamento informada"),
    // what the withdrawal is made of
    refused("ComponentOutsideTheComposition", withSteel(kitIn("0001")), nothing,
            "não faz parte da composição"),
    refused("HeaderQuantityOtherThanTheFinishedLines", kitIn("0001"), inHeader("QTTOTLANCTO", 3.0),
            "difere da quantidade do lançamento"),
    refused("HeaderWithoutQuantity", kitIn("0001"), inHeader("QTTOTLANCTO", QVariant()),
            "Quantidade da retirada não informada."),
    invalid("HeaderQuantityHugelyNegative", kitIn("0001"), inHeader("QTTOTLANCTO", -1e308),
            "QTTOTLANCTO"),
    // who posts where
    refused("UnknownSessionBranch", kitIn("0001"), sessionBranch("ZZZZ"),
            "Filial da sessão ZZZZ não cadastrada"),
    byEstoque(refused("SessionBranchTheOperatorHasNoRightIn", kitIn("0001"), sessionBranch("0005"),
                      "sem acesso à filial da sessão 0005")),
    // places
    refused("UnknownWarehouse", kitIn("0001"), inItems("CDALMOXARIFE", "XX"),
            "Almoxarifado \"XX\" não cadastrado"),
    refused("UnknownLocation", kitIn("0001"), inItems("CDLOCALESTOQ", "YYYY"),
            "Localização \"YYYY\" não cadastrada"),
    // named by the code the clerk sees, not the stock product's own
    refused("UnknownLot", kitIn("0001"), inFinished("NRLOTEESTQ", "NOLOT"),
            "Lote \"NOLOT\" / \"01\" do produto 030010006 não cadastrado na filial 0001."),
    refused("WarehouseWhereTheBranchUsesNone", kitIn("0002"), inItems("CDALMOXARIFE", "01"),
            "não usa almoxarifados"),
    invalid("MegabyteWarehouseCode", kitIn("0001"), inItems("CDALMOXARIFE", megabyte),
            "passa de 6 caractere(s)"),
    invalid("MegabyteItemSequence", kitIn("0001"), inItems("NRSEQUITEM", megabyte),
            "passa de 4 caractere(s)"),
    invalid("MegabyteBranchArgument", kitIn("0001"), argument(3, megabyte),
            "passa de 4 caractere(s)"),
    invalid("LoneSurrogateInALotCode", kitIn("0001"),
            inFinished("NRLOTEESTQ", QString(QChar(0xD800))), "inválido"),
    invalid("NulInALotCode", kitIn("0001"), inItems("NRLOTEESTQ", QString(QChar(0))), "inválido"),
    // numbers and dates
    invalid("GrossValueBeyondAnyPrice", kitIn("0001"), inItems("VRLANCTOBRUT", 1e308),
            "VRLANCTOBRUT"),
    invalid("NegativeFinishedValue", kitIn("0001"), inFinished("VRTOTLANCTO", -1e9), "VRTOTLANCTO"),
    invalid("ItemQuantityBeyondAnyStock", kitIn("0001"), inItems("QTLANCTOEST", 1e308),
            "QTLANCTOEST"),
    invalid("QuantityThatVanishesInTheLedger", kitIn("0002"), inItems("QTLANCTOEST", 9.9e-8),
            "QTLANCTOEST"),
    invalid("YearNineThousandNineHundredNinetyNine", kitIn("0002"), datedOn(QDate(9999, 12, 31)),
            "fora do intervalo"),
    invalid("YearOne", kitIn("0002"), datedOn(QDate(1, 1, 1)), "fora do intervalo"),
};

struct Footprint {
    int withdrawals, postings, lines, balances;
    // The sum of the last numbers given out. It shows a number drawn for a refused posting even
    // when no row was kept.
    QString numbers;
    bool operator==(const Footprint&) const = default;
};

Footprint footprint(QSqlDatabase& db)
{
    // The values must follow the order of the fields; two swapped counts would still compile.
    return {countRows(db, "RETIPRODACAB"), countRows(db, "LANCTOEST"), countRows(db, "ITLANCTOEST"),
            countRows(db, "SALDOESTOQUE"), firstValue(db, "SELECT SUM(NRULTIMO) FROM SEQUENCIA")};
}

class ForgedRequestTest : public testing::TestWithParam<std::tuple<Backend, ForgedCase>> {};

TEST_P(ForgedRequestTest, IsRefusedAndChangesNothing)
{
    const auto& [backend, c] = GetParam();
    SKIP_UNAVAILABLE_BACKEND(backend);
    ServerHarness server(backend);
    // Runs before the arguments are built and before the footprint is taken, so the setup's own
    // changes belong to the state compared against.
    if (!c.setupSql.isEmpty())
        runQuery(server.db(), c.setupSql, {});
    QVariantList args = newWithdrawalArgs(server.db(), c.draft);
    // The arguments start out as the draft's ordinary ones, so the forged values are all that sets
    // the request apart.
    c.forge(args);
    const Footprint before = footprint(server.db());

    const PostingAnswer answer =
        confirm(server, args, c.asEstoque ? server.estoqueToken : server.adminToken);

    EXPECT_EQ(answer.status, c.status);
    if (c.message.isEmpty()) {
        EXPECT_EQ(answer.errorMessage, QString());
        EXPECT_EQ(answer.codes(), c.codes);
    } else {
        EXPECT_TRUE(answer.errorMessage.contains(c.message))
            << answer.errorMessage.left(300).toStdString();
    }
    // Holds for refusals with status 200 as much as for 422: no new row and no number used up.
    EXPECT_EQ(footprint(server.db()), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, ForgedRequestTest,
                         testing::Combine(testing::Values(Backend::Sqlite, Backend::Postgresql),
                                          testing::ValuesIn(forgedCases)),
                         [](const auto& info) {
                             // The underscore is the one separator GoogleTest allows in a test
                             // name.
                             return backendName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------- beside the table

class ServerRulesTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        SKIP_UNAVAILABLE_BACKEND(GetParam());
        server = std::make_unique<ServerHarness>(GetParam());
    }
    QSqlDatabase& db() { return server->db(); }
    std::unique_ptr<ServerHarness> server;
};

TEST_P(ServerRulesTest, TheHonestKitPostsInEveryBranchThatTakesIt)
{
    // The counterpart of the table: the same drafts must pass unforged, or a refusal there could
    // come from the draft itself. 0003 and 0006 are left out because the table expects their
    // refusal.
    for (const char* branch : {"0001", "0002", "0004"}) {
        SCOPED_TRACE(branch);
        const PostingAnswer answer = confirm(*server, newWithdrawalArgs(db(), kitIn(branch)));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.errorMessage, QString());
        EXPECT_EQ(answer.codes(), QStringList());
        EXPECT_EQ(answer.number.size(), 10);
    }
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

TEST_P(ServerRulesTest, AnAlterationKeepsTheOperatorWhoPosted)
{
    const PostingAnswer posted = confirm(*server, newWithdrawalArgs(db(), kitIn("0001")));
    ASSERT_EQ(posted.codes(), QStringList());
    // Puts another operator on record than the one the altered header will name, so that the two
    // can be told apart afterwards.
    runQuery(db(), "UPDATE RETIPRODACAB SET CDOPERADOR = 'ESTOQUE' WHERE NRCTRLMOVEST = :n",
             {{":n", posted.number}});
    QVariantList args = alterQuantityArgs(db(), "0001", posted.number, 2);
    inHeader("CDOPERADOR", "ADMIN")(args);

    const PostingAnswer altered = confirm(*server, args);

    // Must stop the test here: a refused alteration would also leave ESTOQUE in place, and the
    // check below would pass without proving anything.
    ASSERT_EQ(altered.errorMessage, QString());
    EXPECT_EQ(firstValue(db(), "SELECT CDOPERADOR FROM RETIPRODACAB WHERE NRCTRLMOVEST = :n",
                         {{":n", posted.number}}),
              "ESTOQUE");
}

TEST_P(ServerRulesTest, AnAlterationCannotTakeOverAnotherWithdrawalsPostings)
{
    const PostingAnswer mine = confirm(*server, newWithdrawalArgs(db(), kitIn("0001")));
    const PostingAnswer other = confirm(*server, newWithdrawalArgs(db(), kitIn("0001")));
    ASSERT_EQ(mine.codes(), QStringList());
    ASSERT_EQ(other.codes(), QStringList());
    // A column name cannot be a bound value, so it goes into the text, while the number is bound.
    const auto posting = [this](const QString& number, const char* column) {
        return firstValue(db(),
                          QStringLiteral("SELECT %1 FROM RETIPRODACAB WHERE NRCTRLMOVEST = :n")
                              .arg(QLatin1String(column)),
                          {{":n", number}});
    };
    const QString exit = posting(other.number, "NRLANESTSAID");
    const QString entry = posting(other.number, "NRLANESTENTR");
    // Starts as an alteration of `mine`, then points each posting number it carries at `other`:
    // both header numbers, the entry on the finished lines, the exit on the items, and arguments 6
    // and 7. They all agree, so comparing the parts of the request with each other would not
    // reveal the swap.
    QVariantList args = alterQuantityArgs(db(), "0001", mine.number, 2);
    inHeader("NRLANESTSAID", exit)(args);
    inHeader("NRLANESTENTR", entry)(args);
    inFinished("NRLANCESTQ", entry)(args);
    inItems("NRLANCESTQ", exit)(args);
    args[6] = exit;
    args[7] = entry;
    const Footprint before = footprint(db());

    const PostingAnswer answer = confirm(*server, args);

    EXPECT_TRUE(answer.errorMessage.contains("Lançamento de saída"))
        << answer.errorMessage.toStdString();
    EXPECT_EQ(footprint(db()), before);
    // Equal row counts would not show a changed quantity, so the ledger is checked as well.
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

TEST_P(ServerRulesTest, ReadsOfABranchNeedARightThere)
{
    const QString module = "Est59000.rdmRetProdAcab";
    const QVariantList listOf0005{"T", QVariant(), QVariant(), "T", "0005", "T", "3"};
    const HttpAnswer refusedList =
        server->call(module, "GetRetiProdAcab", listOf0005, server->estoqueToken);
    EXPECT_TRUE(refusedList.errorMessage().contains("sem acesso à filial 0005"));
    EXPECT_FALSE(refusedList.body.contains("result"));
    const QVariantList stockOf0005{"0005", "000003", "", "", "", "", today.startOfDay(),
                                   "",     "",       1,  -1};
    const HttpAnswer refusedStock = server->call("Est00000.rdmEstoque", "ConsultaPosEstLanc",
                                                 stockOf0005, server->estoqueToken);
    EXPECT_TRUE(refusedStock.errorMessage().contains("sem acesso à filial 0005"));

    // The same arguments with the admin token give a result, so the refusal above comes from the
    // operator's rights and not from the request.
    EXPECT_TRUE(server->call(module, "GetRetiProdAcab", listOf0005, server->adminToken)
                    .body.contains("result"));
    QVariantList listOf0001 = listOf0005;
    // Changes the branch alone: the same operator with the same filter may read 0001.
    listOf0001[4] = "0001";
    EXPECT_TRUE(server->call(module, "GetRetiProdAcab", listOf0001, server->estoqueToken)
                    .body.contains("result"));
}

TEST_P(ServerRulesTest, AReadWithANulInItsTextIsRefusedAtDecoding)
{
    // Joined from pieces because a literal read as `const char*` ends at its first NUL. The
    // argument is four characters long: two zeros, the NUL and a 1.
    const HttpAnswer answer = server->call("Est59000.rdmRetProdAcab", "GetParamFilial",
                                           {QString("00") + QChar(0) + QString("1")});
    EXPECT_EQ(answer.status, 422);
    EXPECT_TRUE(answer.errorMessage().contains("texto")) << answer.errorMessage().toStdString();
}

TEST_P(ServerRulesTest, AnIntegerArgumentBeyondWholeNumbersIsRefused)
{
    // 1e300 has no fraction but fits no integer type. It stands at index 9, the cost type.
    const QVariantList stock{"0001", "000003", "",    "", "", "", today.startOfDay(),
                             "",     "",       1e300, -1};
    const HttpAnswer answer = server->call("Est00000.rdmEstoque", "ConsultaPosEstLanc", stock);
    EXPECT_EQ(answer.status, 422);
    EXPECT_TRUE(answer.errorMessage().contains("número inteiro"));
}

TEST_P(ServerRulesTest, AKeyUsedWithAnotherRequestIsRefused)
{
    const QVariantList first = newWithdrawalArgs(db(), kitIn("0001"));
    ASSERT_EQ(confirm(*server, first, {}, "key-1").codes(), QStringList());
    WithdrawalDraft other = kitIn("0001");
    other.quantity = 2;
    // Taken after the first posting, so it counts that withdrawal; neither the refusal nor the
    // replay may add to it.
    const Footprint before = footprint(db());

    const PostingAnswer answer = confirm(*server, newWithdrawalArgs(db(), other), {}, "key-1");

    EXPECT_EQ(answer.status, 422);
    EXPECT_TRUE(answer.errorMessage.contains("já usada")) << answer.errorMessage.toStdString();
    EXPECT_EQ(footprint(db()), before);
    EXPECT_EQ(confirm(*server, first, {}, "key-1").status, 200) << "the same request still replays";
    // Together with the status 200 above this shows that a repeated request is answered without
    // being posted a second time.
    EXPECT_EQ(footprint(db()), before);
}

TEST_P(ServerRulesTest, KeptAnswersGoAfterTheRetentionPeriod)
{
    // Dated eight days back, in milliseconds since the epoch, which must lie beyond the retention
    // period.
    runQuery(db(),
             "INSERT INTO CHAMADAIDEMP (CDOPERADOR, CDCHAVE, DSRESPOSTA, DTREGISTRO, DSPEDIDO)"
             " VALUES ('ADMIN', 'old', '{}', :at, 'x')",
             {{":at", QDateTime::currentDateTime().addDays(-8).toMSecsSinceEpoch()}});
    // This keyed posting is all that happens between the insert and the counts, so the old answer
    // must be gone once it returns, while its own must be kept.
    ASSERT_EQ(confirm(*server, newWithdrawalArgs(db(), kitIn("0001")), {}, "new").codes(),
              QStringList());
    EXPECT_EQ(firstValue(db(), "SELECT COUNT(*) FROM CHAMADAIDEMP WHERE CDCHAVE = 'old'"), "0");
    EXPECT_EQ(firstValue(db(), "SELECT COUNT(*) FROM CHAMADAIDEMP WHERE CDCHAVE = 'new'"), "1");
}

TEST_P(ServerRulesTest, ADatabaseFaultAnswers500WithoutTheDriversText)
{
    // With its table renamed, a plain read fails in the database itself, on either backend.
    ASSERT_TRUE(QSqlQuery(db()).exec("ALTER TABLE TIPORETI RENAME TO TIPORETIANTIGA"));
    const HttpAnswer answer = server->call("Est59000.rdmRetProdAcab", "GetTipoReti", {});
    EXPECT_EQ(answer.status, 500);
    // Compared whole, so driver text added before or after the fixed sentence would fail.
    EXPECT_EQ(answer.errorMessage(), "Erro interno do servidor.");
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerRulesTest,
                         testing::Values(Backend::Sqlite, Backend::Postgresql),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
} // namespace appserver::tests
