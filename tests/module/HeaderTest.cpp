/*
 * Works the withdrawal screen as a clerk would, focusing, typing, picking and clicking through
 * `app`, and checks what leaving each header input does to the header record, the finished-product
 * line, the focus and the messages. SetUp puts a recorder and a fault injector around the HTTP
 * transport, sharing `calls` and `plan` with the test, so a test can read the requests sent or
 * make one fail. Tests start from includeIn for a new withdrawal or browseWithdrawalOf for a
 * posted one. Whatever must hold when the screen opens, such as the operator or the processing
 * date, is set before that call.
 */
#include "ModuleFixture.h"
#include "RecordingTransport.h"
#include "erpclient/HttpTransport.h"
#include "erpclient/testing/FaultInjectingTransport.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

namespace Key = platform::ui::Key;
using platform::data::RecordState;
using platform::ui::Control;

// The code as typed into the input; the records keep 000030 for the same product in CDPRODUTO, so
// the tests compare against both.
const QString mesa = QStringLiteral("030010001");
const QString mesaName = QStringLiteral("Mesa de escritório 120 cm");

/// A clerk including a withdrawal: the header inputs, left one after the other.
class HeaderTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // Installed after the base set-up, so that nothing done there to the factory replaces this
        // one. The lambda captures copies of the two shared pointers instead of `this`, so it
        // stays valid even if the factory outlives the fixture object.
        erpclient::setTransportFactory([calls = calls, plan = plan](
                                           const QString& host, int port, const QString& token,
                                           const erpclient::TransportTimeouts& timeouts) {
            // The recorder is the outermost layer, so a request reaches it before the fault
            // injector can turn it into a failure.
            return std::make_unique<RecordingTransport>(
                std::make_unique<erpclient::testing::FaultInjectingTransport>(
                    std::make_unique<erpclient::HttpTransport>(host, port, token, timeouts), plan),
                calls);
        });
    }

    /// The session is the operator's from now on (before the screen opens).
    void workAs(const QString& operatorCode)
    {
        erpclient::Session& s = erpclient::session();
        s.loadFromServer(QStringLiteral("127.0.0.1"), server->port(),
                         server->tokenFor(operatorCode));
        // Set after the load, so that the picture holds whatever the load itself writes to the
        // session.
        s.setDBPict(0, QStringLiteral("99.999.9999"));
    }

    /// Chooses the branch, lists its withdrawals and starts a new one.
    TfrmRetProdAcab& includeIn(const QString& branch)
    {
        TfrmRetProdAcab& screen = openScreen();
        listEveryWithdrawalWhenTheFilterOpens();
        chooseBranch(screen, branch);
        app->click(*screen.sbtIncluir);
        // A throw instead of an ASSERT: the ASSERT macros return without a value and so cannot be
        // used in a function that returns a reference. GoogleTest reports the exception as a
        // failure of the running test.
        if (screen.cdsRetiProdAcab.state() != RecordState::Insert)
            throw std::runtime_error("the inclusion did not start");
        return screen;
    }

    /// Types over the input's text and leaves it for `next`.
    void enter(Control& input, const QString& text, Control& next)
    {
        app->focus(input);
        // Null for a control that is not an Edit; the clearing loop is then skipped and the text
        // goes straight in.
        auto* edit = dynamic_cast<platform::ui::Edit*>(&input);
        // Runs until the text is empty, so the input must accept Backspace. Use it on a record
        // that is open for editing, as after includeIn.
        while (edit && !edit->text().isEmpty())
            app->pressKey(Key::Backspace);
        app->typeText(text);
        // Leaving the input is what runs its check. A refused value brings the focus back, which
        // is why tests compare focusedName with the input just left.
        app->focus(next);
    }

    // The date goes in as bare digits: 5 March 2026 is typed as 05032026, with no separators.
    void enterDate(TfrmRetProdAcab& screen, const QDate& date)
    {
        enter(*screen.dbdDtMoviEstq, date.toString(QStringLiteral("ddMMyyyy")),
              *screen.dbeProdAcab);
    }

    /// Lists the branch's withdrawals and clicks the one dated `days` from the processing day.
    TfrmRetProdAcab& browseWithdrawalOf(const QString& branch, int days)
    {
        TfrmRetProdAcab& screen = openScreen();
        listEveryWithdrawalWhenTheFilterOpens();
        chooseBranch(screen, branch);
        platform::data::RecordSet& list = screen.cdsRetiProdAcab;
        // Looked up once by name, so the search does not depend on where the column stands in the
        // list.
        const int dateColumn = list.fieldByName("DTMOVIESTQ").index();
        // Compares calendar days, since the stored value is a date with a time. The first row that
        // matches is clicked, which makes it the withdrawal on show; a negative `days` looks back.
        for (int row = 0; row < list.recordCount(); ++row)
            if (list.valueAt(row, dateColumn).toDateTime().date() ==
                processingDay(branch).addDays(days)) {
                app->clickCell(*screen.dbgPadrao, row, 0);
                return screen;
            }
        // Fails here, with the reason, rather than letting the test go on with whichever
        // withdrawal happened to be current.
        throw std::runtime_error("no withdrawal on that day");
    }

    // Drops the time of day, so that adding days and comparing give whole dates.
    QDate processingDay(const QString& branch) const
    {
        return erpclient::session().DataProc(branch).date();
    }

    // Reads the record the dataset stands on, so after browseWithdrawalOf it answers for the
    // clicked withdrawal.
    static QString header(TfrmRetProdAcab& screen, const char* field)
    {
        return screen.cdsRetiProdAcab.fieldByName(field).asString();
    }
    static QString line(TfrmRetProdAcab& screen, const char* field)
    {
        return screen.cdsItemAcabado.fieldByName(field).asString();
    }

    // Compares names without regard to case and returns copies in the order the calls were made.
    // The list is created with the fixture object and not cleared between, so requests made while
    // the screen opened are in it too.
    QList<ServerCall> callsOf(const QString& method) const
    {
        QList<ServerCall> found;
        for (const ServerCall& call : *calls)
            if (call.method.compare(method, Qt::CaseInsensitive) == 0)
                found.append(call);
        return found;
    }

    // Joins the messages with line breaks, so one comparison checks both text and number: an empty
    // result means no error at all, and a second message would break a match with a single
    // expected text.
    std::string errors() const { return backend.errors().join('\n').toStdString(); }

    // Shared with the transport factory, which holds its own copies. Both are created with the
    // fixture object, hence before SetUp captures them.
    std::shared_ptr<QList<ServerCall>> calls = std::make_shared<QList<ServerCall>>();
    std::shared_ptr<erpclient::testing::FaultPlan> plan =
        std::make_shared<erpclient::testing::FaultPlan>();
};

// --- withdrawal date ---------------------------------------------------------------------------

struct DateCase {
    // Becomes the last part of the test's name as well, so it must be unique in the suite and made
    // of letters and digits.
    const char* name;
    // Negative for days before the processing day, positive for days after it.
    int daysFromProcessing;
    QString error; ///< empty: accepted
};

// GoogleTest finds this overload through the type's namespace and prints the case by name in
// failures instead of dumping its bytes.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.name;
}

// HeaderTest already brings in the test base class, so only the parameter interface is added; it
// supplies GetParam.
class DateInputTest : public HeaderTest, public testing::WithParamInterface<DateCase> {};

// 0001 allows 5 days before its processing day (branch "S") and none after (branch "N", but
// the company allows 2 days after with "S": the company window applies)
TEST_P(DateInputTest, LeavingTheDateAppliesTheBranchsRules)
{
    const DateCase& c = GetParam();
    TfrmRetProdAcab& screen = includeIn("0001");
    const QDate date = processingDay("0001").addDays(c.daysFromProcessing);

    enterDate(screen, date);

    EXPECT_EQ(errors(), c.error.toStdString());
    // Expected for refused dates too: the check shows its message and holds the focus but leaves
    // the typed date in the field.
    EXPECT_EQ(screen.cdsRetiProdAcab.fieldByName("DTMOVIESTQ").asDateTime().date(), date);
    EXPECT_EQ(focusedName(*app), c.error.isEmpty() ? "dbeProdAcab" : "dbdDtMoviEstq");
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFormulario);
}

// Each limit is tried on both sides: -5 passes and -6 is refused, 2 passes and 3 is refused, so
// the last allowed day itself is inside the window.
INSTANTIATE_TEST_SUITE_P(
    Branch0001, DateInputTest,
    testing::Values(DateCase{"TheProcessingDay", 0, {}}, DateCase{"AtTheBranchsBound", -5, {}},
                    DateCase{"BeyondTheBranchsBound", -6,
                             QStringLiteral("Data informada fora do período permitido.")},
                    DateCase{"InsideTheCompanysLaterWindow", 2, {}},
                    DateCase{"BeyondTheCompanysLaterWindow", 3,
                             QStringLiteral("Data informada fora do período permitido.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeaderTest, AProcessingDateWithATimeOfDayIsComparedByItsDay)
{
    const QDate today = processingDay("0001");
    // Replaced before the screen opens. A typed date has no time, so a plain date-time comparison
    // would put midnight of day -5 before a limit of 15:30 on that same day and refuse it.
    erpclient::session().setDataProc(QStringLiteral("0001"), QDateTime(today, QTime(15, 30)));
    TfrmRetProdAcab& screen = includeIn("0001");

    enterDate(screen, today);
    enterDate(screen, today.addDays(-5));

    EXPECT_EQ(errors(), "");
}

TEST_F(HeaderTest, WithoutCompanyParametersTheBranchsRulesStillHold)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    // Emptied only once the inclusion has started, so the screen opens as usual and just the date
    // check meets the missing parameters.
    screen.cdsParamEstoque.emptyDataSet();

    enterDate(screen, processingDay("0001").addDays(-6));
    EXPECT_EQ(errors(), "Data informada fora do período permitido.");

    // Without this the refusal above would still be in the log and the next comparison with an
    // empty text would fail.
    backend.clearLog();
    // neither "S" nor "N" for the company: the branch's "N" alone forbids nothing later
    enterDate(screen, processingDay("0001").addDays(7));
    // With the company's parameters present, three days after is already refused; without them
    // seven days pass.
    EXPECT_EQ(errors(), "");
}

TEST_F(HeaderTest, ABlankDateIsRefusedOnlyByTheFinalCheck)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    // An empty text makes `enter` rub out the input, type nothing and leave it.
    enter(*screen.dbdDtMoviEstq, {}, *screen.dbeProdAcab);
    ASSERT_TRUE(screen.dbdDtMoviEstq->isBlank());
    EXPECT_EQ(errors(), "") << "leaving a blank date does nothing";
    EXPECT_EQ(focusedName(*app), "dbeProdAcab");

    // the header's post runs the final check
    app->dispatch([&] { screen.cdsRetiProdAcab.post(); });

    EXPECT_EQ(errors(), "Data retirada deve ser informada.");
    EXPECT_EQ(focusedName(*app), "dbdDtMoviEstq");
    // The refused post leaves the record in insertion, so the clerk can still give the date.
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Insert);
}

TEST_F(HeaderTest, TheFinalCheckWithTheFocusElsewhereLeavesTheDateRulesAlone)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    app->focus(*screen.dbeProdAcab);
    // Written straight to the field, because typing it would run the check on leaving the input.
    // Thirty days back is far beyond the five allowed, so a second date check would show up in the
    // errors.
    screen.cdsRetiProdAcab.fieldByName("DTMOVIESTQ")
        .setDateTime(processingDay("0001").addDays(-30).startOfDay());

    app->dispatch([&] { screen.cdsRetiProdAcab.post(); });

    EXPECT_EQ(errors(), "Quantidade deve ser informada.") << "the date was not checked again";
}

// --- finished product --------------------------------------------------------------------------

TEST_F(HeaderTest, ATypedProductIsTakenIntoTheHeaderAndTheLineAndLocked)
{
    TfrmRetProdAcab& screen = includeIn("0001");

    enter(*screen.dbeProdAcab, mesa, *screen.dbeCdAlmox);

    EXPECT_EQ(errors(), "");
    EXPECT_EQ(header(screen, "NMPRODUTO"), mesaName);
    // The lookup turns the typed 030010001 into 000030, and header and line must both carry the
    // result; a line left behind would belong to no product.
    EXPECT_EQ(header(screen, "CDPRODUTO"), "000030");
    EXPECT_EQ(header(screen, "CDPRODMOVI"), "000030");
    EXPECT_EQ(line(screen, "CDPRODUTO"), "000030");
    EXPECT_EQ(line(screen, "CDPRODMOVI"), "000030");
    // The line has been posted, not left in edit, by the time the focus reaches the next input.
    EXPECT_EQ(screen.cdsItemAcabado.state(), RecordState::Browse);
    EXPECT_EQ(retProdAcabUnit().vrFatoConv, 1.0);
    // Both ways of changing the product, typing and picking, close together once it is accepted.
    EXPECT_FALSE(screen.dbeProdAcab->enabled());
    EXPECT_FALSE(screen.btnProdAcab->enabled());
    const QList<ServerCall> asked = callsOf("GetProdAcab");
    // Asserted before indexing, as asked[0] needs an element; it also shows that leaving the input
    // asks the server once.
    ASSERT_EQ(asked.size(), 1);
    // The fourth argument carries the branch's segment: IND for branch 0001, and T for branch
    // 0002, which has none.
    EXPECT_EQ(asked[0].args.at(3).toString(), "IND");
}

TEST_F(HeaderTest, APickedProductIsTakenIntoTheHeader)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    app->focus(*screen.dbeProdAcab);
    // The answer must be queued before the click, since the pick happens while the click is being
    // handled.
    backend.expectPick(0); // the list starts with the Mesa

    app->click(*screen.btnProdAcab);

    EXPECT_EQ(header(screen, "CDARVPROD"), mesa);
    EXPECT_EQ(header(screen, "CDPRODUTO"), "000030");
    EXPECT_EQ(header(screen, "CDPRODMOVI"), "000030");
    EXPECT_EQ(header(screen, "NMPRODUTO"), mesaName);
    EXPECT_FALSE(backend.busyShown());
    // Nothing was typed before the button was clicked, so the request names no product and the
    // answer is the whole list to pick from.
    EXPECT_EQ(callsOf("GetProdAcab").value(0).args.at(0).toString(), "");
}

TEST_F(HeaderTest, AProductWithoutCompositionKeepsItsInputOpen)
{
    TfrmRetProdAcab& screen = includeIn("0001");

    enter(*screen.dbeProdAcab, "010010001", *screen.dbeCdAlmox);

    EXPECT_EQ(errors(), "Produto informado não possui composição.");
    EXPECT_EQ(focusedName(*app), "dbeProdAcab");
    EXPECT_TRUE(screen.dbeProdAcab->enabled());
    EXPECT_TRUE(screen.btnProdAcab->enabled());
    // Null, not just blank: the refusal comes before anything is copied to the line.
    EXPECT_TRUE(screen.cdsItemAcabado.fieldByName("CDPRODUTO").isNull());
}

/// The product's composition moved away on the server for as long as it lives: the server is
/// shared by the suite's tests.
class CompositionTakenAway {
public:
    // Renames the rows rather than deleting them, so they can be put back: 000030 becomes X00030
    // for the object's lifetime. The first character is replaced, which keeps the code's length.
    CompositionTakenAway(const QString& path, const QString& product) : product_(product)
    {
        // A named connection of its own, so the default connection, if there is one, is not
        // replaced.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "composition");
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("composition");
        move(product_, "X" + product_.mid(1));
    }
    ~CompositionTakenAway()
    {
        // The same update with the codes exchanged: X00030 goes back to 000030. As it runs in the
        // destructor, it also happens when an ASSERT ends the test early.
        move("X" + product_.mid(1), product_);
        QSqlDatabase::database("composition").close();
        // Qt wants no handle in use when a connection is removed. The constructor's handle was
        // local to it, and the temporary on the previous line ends with its statement.
        QSqlDatabase::removeDatabase("composition");
    }

private:
    static void move(const QString& from, const QString& to)
    {
        // Local to the function, so the query is gone before the destructor removes the
        // connection.
        QSqlQuery query(QSqlDatabase::database("composition"));
        query.prepare("UPDATE ITEMCOMPOS SET CDPRODACAB = ? WHERE CDPRODACAB = ?");
        // Values bind in the order of the placeholders: first the new code, then the one to look
        // for. Matching no row is not an error, so a wrong product code would go unnoticed here.
        query.addBindValue(to);
        query.addBindValue(from);
        if (!query.exec())
            throw std::runtime_error("composition");
    }
    QString product_;
};

TEST_F(HeaderTest, AnAcceptedProductThatLostItsCompositionIsOpenedAgainForAnother)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    enter(*screen.dbeProdAcab, mesa, *screen.dbeCdAlmox);
    ASSERT_FALSE(screen.dbeProdAcab->enabled());
    // Needs a name: an unnamed temporary would end with this statement and restore the composition
    // before the screen looks for it.
    const CompositionTakenAway lost(server->databasePath(), "000030");

    // Going to the grid leaves the whole header, and that checks the product again although it was
    // accepted and its input closed. The refusal has to reopen the input, or the clerk could not
    // choose another.
    app->focus(*screen.dbgItens);

    EXPECT_EQ(errors(), "Produto informado não possui composição.");
    EXPECT_EQ(focusedName(*app), "dbeProdAcab");
    EXPECT_TRUE(screen.btnProdAcab->enabled());
}

TEST_F(HeaderTest, ABranchWithoutSegmentAsksForEverySegment)
{
    TfrmRetProdAcab& screen = includeIn("0002");

    // The focus goes on to the type input because this branch uses neither warehouses nor
    // locations.
    enter(*screen.dbeProdAcab, mesa, *screen.medCdTipoReti);

    const QList<ServerCall> asked = callsOf("GetProdAcab");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].args.at(3).toString(), "T");
}

TEST_F(HeaderTest, AlteringAsksTheServerNothingForTheProduct)
{
    // Three days back is within the five the branch allows, so the withdrawal can be altered.
    TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -3); // inside the window
    app->click(*screen.sbtAlterar);
    ASSERT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);

    // the final check the header group's exit runs
    app->dispatch([&] { screen.Vd_ProdAcabado(true); });

    // Unlike an inclusion, where leaving the header checks the composition again, an alteration
    // accepts the posted product as it is.
    EXPECT_TRUE(callsOf("GetProdAcab").isEmpty());
    EXPECT_EQ(errors(), "");
}

// --- warehouse and location --------------------------------------------------------------------

TEST_F(HeaderTest, AWarehouseTheOperatorLacksIsRefusedWithTheServersText)
{
    // Must precede includeIn: the screen then opens with this operator's permissions.
    workAs("ESTOQUE");
    TfrmRetProdAcab& screen = includeIn("0001");

    // Warehouse 03 exists in branch 0001 but is closed to this operator, who may use 02, as the
    // next test shows. The message is therefore about permission, not about an unknown code.
    enter(*screen.dbeCdAlmox, "03", *screen.dbeCdLocal);

    EXPECT_EQ(errors(), "Operador ESTOQUE sem permissão para o almoxarifado 03 da filial 0001.");
    EXPECT_EQ(focusedName(*app), "dbeCdAlmox");
    EXPECT_EQ(header(screen, "DSALMOXARIFE"), "");
    EXPECT_TRUE(screen.cdsItemAcabado.fieldByName("CDALMOXARIFE").isNull());
}

TEST_F(HeaderTest, ALocationTheOperatorLacksIsRefusedBeforeTheConfirmation)
{
    workAs("ESTOQUE");
    TfrmRetProdAcab& screen = includeIn("0001");
    enter(*screen.dbeCdAlmox, "02", *screen.dbeCdLocal);
    ASSERT_EQ(errors(), "");

    enter(*screen.dbeCdLocal, "0202", *screen.medCdTipoReti);

    // The whole text is compared: it names the warehouse along with the location, as a location
    // code is looked up within its warehouse.
    EXPECT_EQ(errors(), "Operador ESTOQUE sem permissão para o almoxarifado 02, localização 0202, "
                        "da filial 0001.");
    EXPECT_EQ(focusedName(*app), "dbeCdLocal");
}

TEST_F(HeaderTest, AnotherBranchsWarehouseIsNotKnown)
{
    TfrmRetProdAcab& screen = includeIn("0004");

    // Branch 0001 has a warehouse 03 and this one does not, so the code must be looked up together
    // with the branch.
    enter(*screen.dbeCdAlmox, "03", *screen.medCdTipoReti);

    EXPECT_EQ(errors(), "Almoxarifado não cadastrado para a filial informada.");
    EXPECT_EQ(focusedName(*app), "dbeCdAlmox");
    EXPECT_EQ(header(screen, "DSALMOXARIFE"), "");
}

TEST_F(HeaderTest, ALocationOfAnotherWarehouseIsNotKnown)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    enter(*screen.dbeCdAlmox, "01", *screen.dbeCdLocal);

    // 0201 is a location of warehouse 02, so under 01 it must be unknown even though the code
    // exists.
    enter(*screen.dbeCdLocal, "0201", *screen.medCdTipoReti);

    EXPECT_EQ(errors(), "Localização não cadastrada para o almoxarifado informado.");
    EXPECT_EQ(focusedName(*app), "dbeCdLocal");
    EXPECT_EQ(header(screen, "DSLOCALESTOQ"), "");
}

TEST_F(HeaderTest, ANewWarehouseClearsTheLocationAndBothDescriptions)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    enter(*screen.dbeCdAlmox, "02", *screen.dbeCdLocal);
    enter(*screen.dbeCdLocal, "0201", *screen.medCdTipoReti);
    ASSERT_EQ(header(screen, "DSALMOXARIFE"), "Almoxarifado de Produção");
    ASSERT_EQ(header(screen, "DSLOCALESTOQ"), "Linha de montagem");

    // The focus stays in the warehouse input until the end, so what is tested is the clearing on
    // each change of the text, not the check on leaving.
    app->focus(*screen.dbeCdAlmox);
    app->pressKey(Key::Backspace);
    app->typeText("1");

    EXPECT_EQ(screen.dbeCdLocal->text(), "");
    EXPECT_EQ(screen.dbeDsAlmox->text(), "");
    EXPECT_EQ(screen.dbeDsLocal->text(), "");
}

TEST_F(HeaderTest, PickingAWarehouseOpensTheWithdrawalAndKeepsTheDescription)
{
    // Only browsed, without clicking sbtAlterar: the pick itself has to put the record in edit.
    TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -3); // inside the window
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
    backend.expectPick(0);

    app->click(*screen.btpAlmox);

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);
    EXPECT_EQ(header(screen, "CDALMOXENTR"), "01");
    EXPECT_EQ(header(screen, "DSALMOXARIFE"), "Almoxarifado Central")
        << "written after the code, whose change clears it";
    EXPECT_EQ(header(screen, "CDLCESTENTR"), "") << "a new warehouse voids the location";
    QStringList offered;
    for (int row = 0; row < screen.qryAlmoxarifado.recordSet().recordCount(); ++row)
        offered << screen.qryAlmoxarifado.recordSet().valueAt(row, 0).toString();
    EXPECT_EQ(offered, (QStringList{"01", "02", "03"})) << "every warehouse of the branch";
}

TEST_F(HeaderTest, APickedWarehouseIsCheckedAndTakenIntoTheLineAsATypedOneWhenLeft)
{
    TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -3);
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
    // Picks count from zero, so 2 is the third warehouse, 03.
    backend.expectPick(2);

    app->click(*screen.btpAlmox);
    // The pick returns the focus to the input. Leaving it afterwards therefore runs the same check
    // as for a typed code, and that is when the line gets the warehouse.
    EXPECT_EQ(focusedName(*app), "dbeCdAlmox");
    app->focus(*screen.dbgItens);

    EXPECT_EQ(header(screen, "CDALMOXENTR"), "03");
    EXPECT_EQ(screen.cdsItemAcabado.fieldByName("CDALMOXARIFE").asString(), "03");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(HeaderTest, APickWhileAQuantityIsBeingTypedKeepsTheQuantity)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    enter(*screen.dbeProdAcab, mesa, *screen.dbQuantidade);
    // Typed but not left, so the 7 is still only in the input when the button is clicked.
    // Refreshing the inputs from the record at that point would lose it.
    app->typeText("7");
    backend.expectPick(0);

    app->click(*screen.btpAlmox);

    EXPECT_EQ(screen.dbQuantidade->text(), "7,000");
    EXPECT_EQ(header(screen, "CDALMOXENTR"), "01");
    EXPECT_EQ(screen.cdsRetiProdAcab.fieldByName("QTTOTLANCTO").asFloat(), 7.0)
        << "written when the pick moved the focus on";
}

TEST_F(HeaderTest, TheLocationListOffersTheTypedWarehousesLocations)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    enter(*screen.dbeCdAlmox, "02", *screen.dbeCdLocal);
    // The second row, 0202, so that a pick which just took the first location would be noticed.
    backend.expectPick(1);

    app->click(*screen.btpLocal);

    QStringList offered;
    for (int row = 0; row < screen.qryLocalizacao.recordSet().recordCount(); ++row)
        offered << screen.qryLocalizacao.recordSet().valueAt(row, 0).toString();
    EXPECT_EQ(offered, (QStringList{"0201", "0202"}));
    EXPECT_EQ(header(screen, "CDLCESTENTR"), "0202");
    EXPECT_EQ(header(screen, "DSLOCALESTOQ"), "Estoque intermediário");
}

// --- the finished-product line keeps only what the branch uses ---------------------------------

struct BlankingCase {
    const char* name;
    QString branch;
    QString warehouse, location; ///< typed when not empty
    // Takes the first lot offered, which brings its sublot along.
    bool pickLot;
    QStringList expected; ///< line CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE
};

void PrintTo(const BlankingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds only the parameter to HeaderTest, as DateInputTest does; each case is a fresh inclusion in
// its own branch.
class LineBlankingTest : public HeaderTest, public testing::WithParamInterface<BlankingCase> {};

TEST_P(LineBlankingTest, TheLineStoresABlankForWhatTheBranchDoesNotUse)
{
    const BlankingCase& c = GetParam();
    TfrmRetProdAcab& screen = includeIn(c.branch);
    enter(*screen.dbeProdAcab, mesa, *screen.medCdTipoReti);
    // The warehouse goes in before the location, because a change of warehouse clears the
    // location.
    if (!c.warehouse.isEmpty())
        enter(*screen.dbeCdAlmox, c.warehouse, *screen.medCdTipoReti);
    if (!c.location.isEmpty())
        enter(*screen.dbeCdLocal, c.location, *screen.medCdTipoReti);
    // Comes after the product has been entered, since the list holds that product's lots and is
    // empty without one.
    if (c.pickLot) {
        backend.expectPick(0);
        app->click(*screen.btnLote);
    }

    EXPECT_EQ(errors(), "");
    // The inner parentheses keep the commas of the braced list from being read as separators of
    // the macro's arguments.
    EXPECT_EQ((QStringList{line(screen, "CDALMOXARIFE"), line(screen, "CDLOCALESTOQ"),
                           line(screen, "NRLOTEESTQ"), line(screen, "NRSUBLOTE")}),
              c.expected);
}

// An unused part is stored as a single space, not as an empty text. Branch 0001 uses all four
// parts, 0004 only the warehouse and 0002 none.
INSTANTIATE_TEST_SUITE_P(
    Seed, LineBlankingTest,
    testing::Values(
        BlankingCase{
            "EverythingUsed", "0001", "02", "0201", true, {"02", "0201", "L2026-001", "01"}},
        BlankingCase{"WarehousesOnly", "0004", "01", {}, false, {"01", " ", " ", " "}},
        BlankingCase{"NothingUsed", "0002", {}, {}, false, {" ", " ", " ", " "}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- withdrawal type ---------------------------------------------------------------------------

TEST_F(HeaderTest, ATypeCodeIsWrittenBackInFullAndNamed)
{
    TfrmRetProdAcab& screen = includeIn("0001");

    enter(*screen.medCdTipoReti, "1", *screen.dbeNrLote);

    EXPECT_EQ(errors(), "");
    // The code is padded to two digits on leaving, so 1 is shown as 01.
    EXPECT_EQ(screen.medCdTipoReti->text(), "01");
    EXPECT_EQ(screen.edtNmTipoReti->text(), "Produção normal");
}

TEST_F(HeaderTest, AnUnlistedTypeIsRefused)
{
    TfrmRetProdAcab& screen = includeIn("0001");

    enter(*screen.medCdTipoReti, "9", *screen.dbeNrLote);

    EXPECT_EQ(errors(), "Tipo de Retirada não cadastrada.");
    EXPECT_EQ(focusedName(*app), "medCdTipoReti");
    EXPECT_EQ(screen.edtNmTipoReti->text(), "");
}

TEST_F(HeaderTest, AWithdrawalOutsideTheWindowIsNotOpenedByTypingItsType)
{
    TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -10);
    // Makes sure the click really landed on a filled withdrawal; otherwise the unchanged state
    // checked below would prove little.
    ASSERT_EQ(header(screen, "CDPRODUTO"), "000030");
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
    ASSERT_EQ(screen.medCdTipoReti->text(), "01");
    ASSERT_EQ(screen.edtNmTipoReti->text(), "Produção normal");

    app->focus(*screen.medCdTipoReti);
    app->typeText("2");
    // Tries the picking button as a second way in after the key: neither may open the record.
    app->click(*screen.btpAlmox);

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    // The typed 2 is not left on the screen; the posted code is shown again.
    EXPECT_EQ(screen.medCdTipoReti->text(), "01");
    EXPECT_FALSE(screen.sbtConfirmar->enabled());
    EXPECT_EQ(errors(), "");
}

TEST_F(HeaderTest, AWithdrawalOutsideTheWindowIsNotOpenedByAKeyInABoundInput)
{
    TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -10);
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);

    app->focus(*screen.dbeCdAlmox);
    app->typeText("1");

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    // The posted warehouse is still shown, so the key was refused and not merely kept out of the
    // record.
    EXPECT_EQ(screen.dbeCdAlmox->text(), "02");
    EXPECT_EQ(errors(), "");
}

TEST_F(HeaderTest, ALotTypedOnABrowsedWithdrawalOpensItOnlyInsideTheWindow)
{
    for (const int days : {-3, -10}) {
        SCOPED_TRACE(days);
        // The framework has already called SetUp, so each pass first closes that round and then
        // starts a new one. The screen must be fetched after this, as earlier references belong to
        // the closed round.
        TearDown();
        SetUp();
        TfrmRetProdAcab& screen = browseWithdrawalOf("0001", days);
        app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
        const QString lot = line(screen, "NRLOTEESTQ");

        app->focus(*screen.dbeNrLote);
        app->typeText("9");

        // The branch allows five days back: -3 is inside and opens the record, -10 is outside and
        // must leave it browsed.
        const bool inside = days == -3;
        EXPECT_EQ(screen.cdsRetiProdAcab.state(), inside ? RecordState::Edit : RecordState::Browse);
        EXPECT_EQ(screen.sbtConfirmar->enabled(), inside);
        if (!inside)
            EXPECT_EQ(screen.dbeNrLote->text(), lot) << "the line stays as posted";
        EXPECT_EQ(errors(), "");
    }
}

TEST_F(HeaderTest, ACancelBringsBackThePostedLineWhetherItsChangeWasPostedOrBeingTyped)
{
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "a lot being typed" : "a warehouse left");
        TearDown();
        SetUp();
        TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -3);
        app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
        const QString warehouse = line(screen, "CDALMOXARIFE");
        const QString lot = line(screen, "NRLOTEESTQ");
        // With an empty lot the last comparison could not tell a restored line from an emptied
        // one.
        ASSERT_FALSE(lot.isEmpty());
        // Two states a cancel has to undo: a lot still being typed, or a warehouse already left,
        // whose change has been posted to the line.
        if (typing) {
            app->focus(*screen.dbeNrLote);
            app->typeText("9");
        } else {
            app->typeInto(*screen.dbeCdAlmox, "03");
            app->focus(*screen.dbgItens);
        }
        ASSERT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);

        backend.expectQuestion("Cancela operação?", platform::ui::DialogResult::Yes);
        app->click(*screen.sbtCancelar);

        EXPECT_EQ(screen.cdsItemAcabado.state(), RecordState::Browse);
        // Equal values alone would not do: a change left pending on the line would remain there
        // after the cancel.
        EXPECT_EQ(screen.cdsItemAcabado.changeCount(), 0);
        EXPECT_EQ(line(screen, "CDALMOXARIFE"), warehouse);
        EXPECT_EQ(line(screen, "NRLOTEESTQ"), lot);
        EXPECT_EQ(errors(), "");
    }
}

TEST_F(HeaderTest, ShowingAPostedWithdrawalLeavesItBrowsed)
{
    TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -3);

    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);

    // Filling the type's code and name on the form must not count as the clerk changing them, or
    // merely looking at a withdrawal would open it.
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_EQ(screen.edtNmTipoReti->text(), "Produção normal");
}

TEST_F(HeaderTest, APickedTypeShowsItsCodeAndName)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    backend.expectPick(2);

    app->click(*screen.btpTipoReti);

    EXPECT_EQ(screen.medCdTipoReti->text(), "03");
    EXPECT_EQ(screen.edtNmTipoReti->text(), "Amostra para ensaio");
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Insert);
}

TEST_F(HeaderTest, APostedTypeNoLongerListedShowsItsCodeAlone)
{
    TfrmRetProdAcab& screen = browseWithdrawalOf("0001", -3);
    // the list as the screen loaded it, before the type was withdrawn at the server
    ASSERT_TRUE(screen.cdsTipoReti.locate("CDTIPORETI", "01"));
    // Removes the row only from the list held by the screen, before the form page is shown and
    // looks the name up.
    screen.cdsTipoReti.remove();

    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);

    EXPECT_EQ(errors(), "");
    // The code comes from the withdrawal, so it is shown even without a name, and no error is
    // raised for a value the clerk did not type.
    EXPECT_EQ(screen.medCdTipoReti->text(), "01");
    EXPECT_EQ(screen.edtNmTipoReti->text(), "");
}

// --- lot ---------------------------------------------------------------------------------------

TEST_F(HeaderTest, TheLotListWaitsForAProduct)
{
    TfrmRetProdAcab& screen = includeIn("0001");

    app->click(*screen.btnLote);

    EXPECT_EQ(backend.infos(), QStringList{"Não há lote cadastrado."});
    // The request is still sent, with an empty product as its third argument; an empty answer
    // gives an information message, not an error.
    EXPECT_EQ(callsOf("Getlote").value(0).args.at(2).toString(), "");
}

TEST_F(HeaderTest, TheLotListOffersTheProductsLots)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    enter(*screen.dbeProdAcab, mesa, *screen.medCdTipoReti);
    backend.expectPick(1);

    app->click(*screen.btnLote);

    QStringList lots;
    for (int row = 0; row < screen.cdslote.recordCount(); ++row)
        lots << screen.cdslote.valueAt(row, 0).toString();
    EXPECT_EQ(lots, (QStringList{"L2026-001", "L2026-002"}));
    EXPECT_EQ(line(screen, "NRLOTEESTQ"), "L2026-002");
    // The picked lot is posted to the line at once, without waiting for the focus to move.
    EXPECT_EQ(screen.cdsItemAcabado.state(), RecordState::Browse);
}

TEST_F(HeaderTest, AFailedLotRequestClosesItsBusyNotice)
{
    TfrmRetProdAcab& screen = includeIn("0001");
    // Queued after the screen is open, so that the requests made while opening do not meet the
    // failure.
    plan->serverException("Falha interna simulada.");

    app->click(*screen.btnLote);

    EXPECT_EQ(errors(), "Falha interna simulada.");
    // The notice must close on the failing path as well, or it would stay over the screen after
    // the message.
    EXPECT_FALSE(backend.busyShown());
}

} // namespace
