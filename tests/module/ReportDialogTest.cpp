/*
 * Drives the withdrawal report dialog through a headless application and checks its opening state,
 * field lookups, preview checks and the parameters it hands to the report. The fixture swaps the
 * preview engine for a lambda that stores the filled parameters in `handed`, so an empty `handed`
 * means that no preview got through. A typical test calls `openList` for the entry screen, then
 * `inDialog`, whose callback runs while the dialog is open modally. Modal, pick and multi-select
 * answers are queued on `backend` before the click that needs them. The table of `PreviewCase`
 * rows runs one shared test body, in which each row alters a passing set of inputs.
 */
#include "Cli_Est59200/ProductRange.h"
#include "Cli_Est59200/RelRetProdAcabUnit.h"
#include "Cli_Est59200/TfrmRelRetProdAcab.h"
#include "ModuleFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>

namespace {

using erpclient::ReportParamList;
using erpclient::TfrmDadosGerRel;
using platform::ui::Color;
namespace Key = platform::ui::Key;

// Default for `reportNames`, so a test that sets nothing gets all eight parameters filled. A
// parameter the dialog is to fill by default has to be named here, because the engine lambda asks
// just for the names it is given.
const QStringList everyName = {"P_CDFILIAL",  "P_CDPRODINI",  "P_CDPRODFIN", "P_CDALMOX",
                               "P_CDLOCESTQ", "P_CDTIPORETI", "P_DTINICIAL", "P_DTFINAL"};

/// The clerk's view of the report dialog: the print command of the entry screen opens it over
/// the list of a branch; the work is done inside it through the application.
class ReportDialogTest : public ModuleTest {
protected:
    using DialogWork = std::function<void(TfrmRelRetProdAcab&)>;

    // The engine has to be in place before a test clicks the preview command. The lambda reads
    // `reportNames` when the preview runs, not here, so a test may still change the list in its
    // body.
    void SetUp() override
    {
        ModuleTest::SetUp();
        // Dates in the tests are counted from the processing date of branch 0001 and not from the
        // machine's clock, because the dialog opens with that date in both date fields.
        today = erpclient::session().DataProc(QStringLiteral("0001")).date();
        // the preview engine asks for the names of `reportNames` and keeps the answer
        TfrmDadosGerRel::setPreviewEngine([this](TfrmDadosGerRel& dialog) {
            // The list starts with names alone. `BeforeGetQueryParams` lets the dialog put in the
            // values, and the copy in `handed` outlives both this local and the dialog.
            ReportParamList params(reportNames);
            dialog.rpddPadrao.BeforeGetQueryParams(params);
            handed = params;
        });
    }

    void TearDown() override
    {
        // The engine lambda captures `this`, so it is replaced by an empty one before the fixture
        // object goes away.
        TfrmDadosGerRel::setPreviewEngine({});
        ModuleTest::TearDown();
    }

    /// The entry screen lists every withdrawal of the branch.
    TfrmRetProdAcab& openList(const QString& branch = QStringLiteral("0001"))
    {
        // a screen bound to the session's branch opens the filter at once
        listEveryWithdrawalWhenTheFilterOpens();
        // The answer for the filter is queued above because a session bound to a branch opens the
        // filter during this very call. With an unbound session, it is `chooseBranch` that picks
        // the branch, and `branch` has no effect otherwise.
        TfrmRetProdAcab& screen = openScreen();
        if (!erpclient::session().ModuFili)
            chooseBranch(screen, branch);
        // An exception is used since the ASSERT macros of GoogleTest need a function returning
        // void, and this one returns a reference.
        if (!screen.sbtImprimir->enabled())
            throw std::runtime_error("the print command is not enabled");
        return screen;
    }

    /// Prints from the entry screen; `work` is what the clerk does in the dialog.
    void inDialog(TfrmRetProdAcab& screen, DialogWork work)
    {
        // The expectation is queued first, as the click below opens the dialog and runs `work`
        // inside it. The cast to a reference throws if another form type turns up. Handing back
        // `modalResult()` untouched means the dialog counts as closed only if `work` closed it.
        backend.expectModal(QStringLiteral("frmRelRetProdAcab"), [work](platform::ui::Form& form) {
            auto& dialog = dynamic_cast<TfrmRelRetProdAcab&>(form);
            work(dialog);
            return dialog.modalResult();
        });
        app->click(*screen.sbtImprimir);
    }

public:
    // the clerk's actions, for the table of preview cases too
    platform::ui::Application& application() { return *app; }
    platform::ui::HeadlessBackend& headless() { return backend; }

    // Empties the field by key presses, as a clerk would, rather than by `setText`. The loop ends
    // only when the text is empty, so the field must accept Backspace. The focus stays in the
    // field afterwards.
    void clear(platform::ui::Edit& input)
    {
        app->focus(input);
        while (!input.text().isEmpty())
            app->pressKey(Key::Backspace);
    }

    // Replaces the content but does not leave the field. A test that wants the exit lookup has to
    // move the focus itself.
    void enter(platform::ui::Edit& input, const QString& text)
    {
        clear(input);
        app->typeText(text);
    }

    // Types eight digits without separators, so 5 March 2026 goes in as 05032026. With
    // `std::nullopt` the field is left blank, which the cases for missing dates use.
    void enterDate(erpclient::TDateEditPlus& input, std::optional<QDate> date)
    {
        clear(input);
        if (date)
            app->typeText(date->toString(QStringLiteral("ddMMyyyy")));
    }

    /// A product of a higher level of the code tree, which takes in every product under it.
    static void registerProductLine()
    {
        // A named connection keeps this write apart from Qt's default connection. It opens the
        // same database file that the test server uses, so the new row is there for the dialog's
        // lookups.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "seedWriter");
        db.setDatabaseName(server->databasePath());
        ASSERT_TRUE(db.open());
        // The code 03001 is the leading part of full codes such as 030010005, which makes it their
        // higher level. OR IGNORE keeps a repeated insert from failing on a row that already
        // exists.
        QSqlQuery(db).exec("INSERT OR IGNORE INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO,"
                           " IDCNTRESTOQ) VALUES ('000099', '03001', 'Linha de móveis', 'N')");
        db.close();
    }

    /// Every product, the last seven days, every type: a report that passes the checks.
    void enterPassingSet(TfrmRelRetProdAcab& dialog)
    {
        // Branch, warehouse, location and type keep what the dialog opened with. The final date is
        // entered last, so the focus ends there, where the keyboard test starts its walk.
        enter(*dialog.medProdIni, QStringLiteral("030010001"));
        enter(*dialog.medProdFin, QStringLiteral("030010008"));
        enterDate(*dialog.depDtRetIni, today.addDays(-7));
        enterDate(*dialog.depDtRetFin, today);
    }

protected:
    // The marker text keeps a parameter that was never handed over apart from one handed over as
    // an empty string, which is the valid form of a blank field.
    QVariant handedValue(const QString& name) const
    {
        const erpclient::ReportParam* param = handed ? handed->find(name) : nullptr;
        return param ? param->value() : QVariant(QStringLiteral("(not handed)"));
    }

public:
    // Public because the lambdas in the preview table stand outside the class and read it through
    // their fixture argument.
    QDate today;

protected:
    QStringList reportNames = everyName;
    // Stays empty until the engine is reached. GoogleTest builds a new fixture for each test, so
    // no value carries over from one test to the next.
    std::optional<ReportParamList> handed;
};

TEST_F(ReportDialogTest, OpensOverTheEntryScreenWithItsBranchAndTheProcessingDate)
{
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        EXPECT_EQ(dialog.caption(), "Retirada para Produto Acabado");
        EXPECT_EQ(dialog.lblCodTela->caption(), "EST59400");
        EXPECT_EQ(dialog.lblCodRel->caption(), "EST592");
        EXPECT_EQ(dialog.medCdFilial->text(), "0001");
        EXPECT_EQ(dialog.edtNmFilial->text(), "Matriz São Paulo");
        EXPECT_TRUE(dialog.medCdFilial->enabled());
        EXPECT_EQ(focusedName(*app), "medCdFilial");
        EXPECT_EQ(dialog.depDtRetIni->GetDate(), today);
        EXPECT_EQ(dialog.depDtRetFin->GetDate(), today);
        EXPECT_TRUE(dialog.rdbTodosReti->checked());
        EXPECT_FALSE(dialog.btnPesqTipoReti->enabled());
        EXPECT_TRUE(dialog.medAlmox->enabled()) << "0001 uses warehouses";
        EXPECT_EQ(dialog.medAlmox->color(), Color::Window);
        EXPECT_EQ(dialog.cdsDadosRel.recordCount(), screen.cdsRetiProdAcab.recordCount());
        // The dialog works on the rows already listed by the entry screen, which are the three
        // withdrawals of branch 0001.
        EXPECT_EQ(dialog.cdsDadosRel.recordCount(), 3);
    });
}

TEST_F(ReportDialogTest, ABranchBoundBySessionCannotBeChangedAndTheFocusStartsOnTheProduct)
{
    // Must be set before `openList`, which reads the flag to decide whether a branch still has to
    // be chosen.
    erpclient::session().ModuFili = true;
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        EXPECT_FALSE(dialog.lblFilial->enabled());
        EXPECT_FALSE(dialog.medCdFilial->enabled());
        EXPECT_FALSE(dialog.btpFilial->enabled());
        EXPECT_EQ(focusedName(*app), "medProdIni");
    });
}

TEST_F(ReportDialogTest, ABranchWithoutWarehousesDisablesWarehouseAndLocation)
{
    TfrmRetProdAcab& screen = openList(QStringLiteral("0002"));
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        EXPECT_EQ(dialog.medCdFilial->text(), "0002");
        for (platform::ui::Control* control : std::initializer_list<platform::ui::Control*>{
                 dialog.medAlmox, dialog.btnPesqAlmox, dialog.lblAlmox, dialog.medLocalizacao,
                 dialog.btnPesqLocal, dialog.lblLocalizacao}) {
            SCOPED_TRACE(control->name().toStdString());
            EXPECT_FALSE(control->enabled());
        }
        EXPECT_EQ(dialog.medAlmox->color(), Color::BtnFace);
        EXPECT_EQ(dialog.medLocalizacao->color(), Color::BtnFace);
    });
}

TEST_F(ReportDialogTest, ChangingTheBranchClearsWarehouseAndLocation)
{
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        enter(*dialog.medAlmox, QStringLiteral("01"));
        enter(*dialog.medLocalizacao, QStringLiteral("0101"));
        // Moving on to the branch leaves the location field, so the names of both codes are looked
        // up before the branch changes. Without filled names, the later checks for empty ones
        // would prove nothing.
        app->focus(*dialog.medCdFilial);
        EXPECT_EQ(dialog.edtNmAlmox->text(), "Almoxarifado Central");
        EXPECT_FALSE(dialog.edtNmLocalizacao->text().isEmpty());

        // The single digit also shows the padding on exit: 4 becomes 0004. This branch has
        // warehouses but no locations, so the two fields must end in different states.
        enter(*dialog.medCdFilial, QStringLiteral("4"));
        app->focus(*dialog.medProdIni);
        EXPECT_EQ(dialog.medCdFilial->text(), "0004");
        EXPECT_EQ(dialog.medAlmox->text(), "");
        EXPECT_EQ(dialog.edtNmAlmox->text(), "");
        EXPECT_EQ(dialog.medLocalizacao->text(), "");
        EXPECT_EQ(dialog.edtNmLocalizacao->text(), "");
        EXPECT_TRUE(dialog.medAlmox->enabled()) << "0004 uses warehouses";
        EXPECT_FALSE(dialog.medLocalizacao->enabled()) << "but no locations";
    });
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(ReportDialogTest, FieldChecksReportTheirKeyAndKeepTheFocus)
{
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        struct Case {
            platform::ui::Edit* input;
            QString typed;
            QString error;
        };
        // Each row types an unknown code and then tries to leave the field. The location is
        // checked after the loop because it first needs a valid warehouse.
        const Case cases[] = {
            {dialog.medCdFilial, "0099", "Filial não cadastrada"},
            {dialog.medProdIni, "999", "Produto não cadastrado"},
            {dialog.medProdFin, "999", "Produto não cadastrado"},
            {dialog.medAlmox, "99", "Almoxarifado não cadastrado para a filial"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.input->name().toStdString());
            // Drops the messages of the previous row, so `lastError` can only come from this one.
            backend.clearLog();
            const QString before = c.input->text();
            enter(*c.input, c.typed);
            app->focus(*dialog.depDtRetIni);
            EXPECT_EQ(backend.lastError(), c.error);
            EXPECT_EQ(focusedName(*app), c.input->name());
            // Puts the former value back. Otherwise the bad code would hold the focus when the
            // next row tries to move on.
            enter(*c.input, before);
        }
        enter(*dialog.medAlmox, QStringLiteral("01"));
        enter(*dialog.medLocalizacao, QStringLiteral("9999"));
        app->focus(*dialog.depDtRetIni);
        EXPECT_EQ(backend.lastError(), "Localização não cadastrada");
        EXPECT_EQ(focusedName(*app), "medLocalizacao");
    });
}

TEST_F(ReportDialogTest, TheLocationListNeedsAWarehouse)
{
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        // no pick list is expected: one would fail the test
        app->click(*dialog.btnPesqLocal);
        EXPECT_EQ(backend.lastError(), "Almoxarifado deve ser informado");
        EXPECT_EQ(focusedName(*app), "medAlmox");

        enter(*dialog.medAlmox, QStringLiteral("01"));
        // Row 1 of the list yields 0102, so rows count from zero, as in the multi-select where
        // rows 0 and 2 give types 01 and 03.
        backend.expectPick(1);
        app->click(*dialog.btnPesqLocal);
        EXPECT_EQ(dialog.medLocalizacao->text(), "0102");
        EXPECT_FALSE(dialog.edtNmLocalizacao->text().isEmpty());
    });
}

TEST_F(ReportDialogTest, AProductTypedIsLookedUpOnEveryExit)
{
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        enter(*dialog.medProdIni, QStringLiteral("030010001"));
        app->focus(*dialog.medProdFin);
        EXPECT_EQ(dialog.edtNmProdIni->text(), "Mesa de escritório 120 cm");
        // Wipes the name but leaves the code as it was. If the name comes back after the next
        // exit, the lookup ran again even though the code had not changed.
        dialog.edtNmProdIni->setText(QString());
        app->focus(*dialog.medProdIni);
        app->focus(*dialog.medProdFin);
        EXPECT_EQ(dialog.edtNmProdIni->text(), "Mesa de escritório 120 cm");
    });
}

TEST_F(ReportDialogTest, ReopeningStartsWithEveryTypeAndAnEmptyList)
{
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        app->click(*dialog.rdbListaReti);
        EXPECT_TRUE(dialog.btnPesqTipoReti->enabled());
        backend.expectMultiSelect({0, 2});
        app->click(*dialog.btnPesqTipoReti);
        // The chosen types are kept in the unit's shared state and not in the dialog, so they
        // could survive a close. That is why the second opening checks that the list is empty
        // again.
        EXPECT_EQ(relRetProdAcabUnit().stListaTipoReti, "'01','03'");
        app->click(*dialog.sbtFechar);
    });
    EXPECT_FALSE(relRetProdAcabUnit().boStCriado);
    EXPECT_EQ(relRetProdAcabUnit().frmRelRetProdAcab, nullptr) << "closing releases the dialog";
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        EXPECT_TRUE(dialog.rdbTodosReti->checked());
        EXPECT_FALSE(dialog.rdbListaReti->checked());
        EXPECT_EQ(relRetProdAcabUnit().stListaTipoReti, "");
    });
}

TEST_F(ReportDialogTest, ClosingTheEntryScreenDisposesOfTheDialog)
{
    TfrmRetProdAcab& screen = openList();
    // The empty callback leaves the dialog without clicking `sbtFechar`, so the unit still holds
    // it. Closing the entry screen must then release it and reset both the flag and the pointer.
    inDialog(screen, [](TfrmRelRetProdAcab&) {});
    ASSERT_TRUE(relRetProdAcabUnit().boStCriado) << "a dialog left open, not closed";
    app->closeForm(screen);
    EXPECT_FALSE(relRetProdAcabUnit().boStCriado);
    EXPECT_EQ(relRetProdAcabUnit().frmRelRetProdAcab, nullptr);
}

// ---- preview ------------------------------------------------------------------------------

struct PreviewCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only characters that GoogleTest allows there.
    const char* name;
    std::function<void(ReportDialogTest&, TfrmRelRetProdAcab&)> spoil; ///< after the passing set
    QString error;   ///< empty: the preview reaches the engine
    QString focused; ///< where the focus is left
};

// Joins the dialog fixture with the table, so each row gets its own fixture with an empty
// `handed`.
class PreviewCheckTest : public ReportDialogTest,
                         public testing::WithParamInterface<PreviewCase> {};

// Each row states just its difference from the passing set. `FinalDateBeforeInitial`, for example,
// moves the final date to eight days back, one day before the initial date at seven days back.
// Rows with an empty error must reach the engine.
const PreviewCase previewCases[] = {
    {"BlankBranch", [](auto& t, auto& d) { t.clear(*d.medCdFilial); }, "Filial deve ser informada",
     "medCdFilial"},
    {"UnknownBranchNeverLeft",
     [](auto& t, auto& d) {
         // Nothing in this row leaves the field, so the click on the preview has to catch the
         // unknown code.
         t.clear(*d.medCdFilial);
         t.application().typeText("9");
     },
     "Filial não cadastrada", "medCdFilial"},
    {"BlankInitialProduct", [](auto& t, auto& d) { t.clear(*d.medProdIni); },
     "Produto inicial deve ser informado", "medProdIni"},
    {"UnknownInitialProduct", [](auto& t, auto& d) { t.enter(*d.medProdIni, "999"); },
     "Produto não cadastrado", "medProdIni"},
    {"BlankFinalProduct", [](auto& t, auto& d) { t.clear(*d.medProdFin); },
     "Produto final deve ser informado", "medProdFin"},
    {"UnknownFinalProduct", [](auto& t, auto& d) { t.enter(*d.medProdFin, "999"); },
     "Produto não cadastrado", "medProdFin"},
    {"ACodeWhoseLookupWasCancelledIsStillLookedUp",
     [](auto& t, auto& d) {
         t.enter(*d.medProdIni, "999");
         // `std::nullopt` stands for a pick list closed without a choice. The unknown code 999
         // remains in the field and must still be refused by the preview.
         t.headless().expectPick(std::nullopt);
         t.application().click(*d.btnPesqProdIni);
     },
     "Produto não cadastrado", "medProdIni"},
    {"InitialAboveFinal",
     [](auto& t, auto& d) {
         t.enter(*d.medProdIni, "030010005");
         t.enter(*d.medProdFin, "030010001");
     },
     "Produto inicial deve ser menor ou igual ao produto final", "medProdIni"},
    {"WarehouseTypedButNotLookedUp", [](auto& t, auto& d) { t.enter(*d.medAlmox, "99"); },
     "Almoxarifado não cadastrado para a filial", "medAlmox"},
    {"LocationTypedButNotLookedUp",
     [](auto& t, auto& d) {
         // The warehouse must be a valid one, or its own check would stop the preview before the
         // location is looked at.
         t.enter(*d.medAlmox, "01");
         t.enter(*d.medLocalizacao, "9999");
     },
     "Localização não cadastrada", "medLocalizacao"},
    {"FinalDateBeforeInitial",
     [](auto& t, auto& d) { t.enterDate(*d.depDtRetFin, t.today.addDays(-8)); },
     "Data final deve ser maior ou igual a Data inicial", "depDtRetFin"},
    {"InvalidInitialDateNeverLeft",
     [](auto& t, auto& d) {
         // The digits form 31 February, which no calendar has. They are typed directly because
         // `enterDate` takes a `QDate` and cannot carry an invalid day.
         t.clear(*d.depDtRetIni);
         t.application().typeText("31022026");
     },
     "Data inválida: 31/02/2026.", "depDtRetIni"},
    {"InvalidFinalDateNeverLeft",
     [](auto& t, auto& d) {
         t.clear(*d.depDtRetFin);
         t.application().typeText("31022026");
     },
     "Data inválida: 31/02/2026.", "depDtRetFin"},
    {"BlankInitialDate", [](auto& t, auto& d) { t.enterDate(*d.depDtRetIni, std::nullopt); },
     "Data inicial deve ser informada", "depDtRetIni"},
    {"BlankFinalDate", [](auto& t, auto& d) { t.enterDate(*d.depDtRetFin, std::nullopt); },
     "Data final deve ser informada", "depDtRetFin"},
    {"ListChosenWithoutTypes", [](auto& t, auto& d) { t.application().click(*d.rdbListaReti); },
     "Tipo de Retirada deve ser informado", "rdbListaReti"},
    {"PassingSet", [](auto&, auto&) {}, "", ""},
    {"SameProductAndSameDayPass",
     [](auto& t, auto& d) {
         // Both ranges shrink to one value, the product 030010001 and today, which shows that
         // equal limits are accepted.
         t.enter(*d.medProdFin, "030010001");
         t.enterDate(*d.depDtRetIni, t.today);
     },
     "", ""},
    {"FinalCodeOfAHigherLevelCoversTheInitialCode",
     [](auto& t, auto& d) {
         // The row for 03001 must exist before the code is looked up. As plain text 03001 sorts
         // below 030010005, so this range passes only because the final code is compared in its
         // filled form, 03001zzzz.
         t.registerProductLine();
         t.enter(*d.medProdIni, "030010005");
         t.enter(*d.medProdFin, "03001");
     },
     "", ""},
};

TEST_P(PreviewCheckTest, StopsAtTheFirstFailingCheck)
{
    const PreviewCase& c = GetParam();
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        enterPassingSet(dialog);
        c.spoil(*this, dialog);
        // Typing may already have logged messages when a field was left. Clearing them here means
        // that the check below sees only what the preview reports.
        backend.clearLog();
        app->click(*dialog.sbtPreview);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
            EXPECT_TRUE(handed.has_value()) << "the engine was not reached";
        } else {
            // Comparing the whole list demands exactly one message, so a preview that went on to a
            // second failing check would not pass.
            EXPECT_EQ(backend.errors(), QStringList{c.error});
            EXPECT_EQ(focusedName(*app), c.focused);
            EXPECT_FALSE(handed.has_value()) << "no report after a failed check";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, PreviewCheckTest, testing::ValuesIn(previewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportDialogTest, HandsOnlyTheParametersTheReportUses)
{
    // Set before the preview runs, since the engine builds its list from these names. The dialog
    // must fill these three and add none of its own.
    reportNames = {"P_CDFILIAL", "P_CDPRODFIN", "P_DTFINAL"};
    registerProductLine();
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        enterPassingSet(dialog);
        enter(*dialog.medProdFin, QStringLiteral("03001"));
        app->click(*dialog.sbtPreview);
    });
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->params().size(), 3);
    EXPECT_EQ(handedValue("P_CDFILIAL"), QVariant("0001"));
    // The five typed characters are filled up to the full length of nine, so the upper limit takes
    // in the codes that start with 03001.
    EXPECT_EQ(handedValue("P_CDPRODFIN"), QVariant("03001zzzz"));
    EXPECT_EQ(handedValue("P_DTFINAL"), QVariant(today.startOfDay()));
}

TEST_F(ReportDialogTest, HandsEveryValueInItsForm)
{
    registerProductLine();
    TfrmRetProdAcab& screen = openList();
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        enterPassingSet(dialog);
        enter(*dialog.medProdIni, QStringLiteral("03001"));
        app->click(*dialog.sbtPreview);
        ASSERT_TRUE(handed.has_value());
        // The lower limit needs no filling, because 03001 already sorts before 030010001 and the
        // other codes below it.
        EXPECT_EQ(handedValue("P_CDPRODINI"), QVariant("03001")) << "the initial code as typed";
        EXPECT_EQ(handedValue("P_CDPRODFIN"), QVariant("030010008")) << "a full code unchanged";
        EXPECT_EQ(handedValue("P_CDALMOX"), QVariant("")) << "blank: no restriction";
        EXPECT_EQ(handedValue("P_CDLOCESTQ"), QVariant(""));
        EXPECT_EQ(handedValue("P_CDTIPORETI"), QVariant("")) << "Todos";
        EXPECT_EQ(handedValue("P_DTINICIAL"), QVariant(today.addDays(-7).startOfDay()));

        // Forgets the first report, so the last check can be met only by the second preview.
        handed.reset();
        // Choosing the list enables the type button, which is disabled while all types are
        // selected.
        app->click(*dialog.rdbListaReti);
        backend.expectMultiSelect({0, 2});
        app->click(*dialog.btnPesqTipoReti);
        app->click(*dialog.sbtPreview);
        EXPECT_EQ(handedValue("P_CDTIPORETI"), QVariant("'01','03'"));
    });
}

TEST(FinalBound, IsFilledWithZUpToTheFullCodeLength)
{
    struct Case {
        QString typed;
        QString bound;
    };
    // The rows cover filling, a code already at full length, outer blanks removed before filling,
    // and a ten-character code that is neither cut nor filled.
    for (const Case& c : {Case{"03001", "03001zzzz"}, Case{"030010008", "030010008"},
                          Case{" 03 ", "03zzzzzzz"}, Case{"0300100081", "0300100081"}}) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(filledFinalBound(c.typed, 9), c.bound);
    }
    // Codes compare as text. Against 03001zzzz, 030010005 is lower at the sixth character, where 0
    // comes before z. In the next line, 030020001 is higher at the fifth, where 2 follows 1, so
    // that range is reversed.
    EXPECT_FALSE(rangeReversed("030010005", filledFinalBound("03001", 9)));
    EXPECT_TRUE(rangeReversed("030020001", filledFinalBound("03001", 9)));
}

} // namespace

TEST_F(ReportDialogTest, TheKeyboardAloneReachesThePreview)
{
    TfrmRetProdAcab& screen = openList();
    QStringList walk;
    inDialog(screen, [&](TfrmRelRetProdAcab& dialog) {
        enterPassingSet(dialog);
        // The limit of twelve steps ends the walk if Tab never reaches the command. The names
        // gathered on the way go into the failure message.
        for (int i = 0; i < 12 && app->focusedControl() != dialog.sbtPreview; ++i) {
            app->pressKey(Key::Tab);
            walk << (app->focusedControl() ? app->focusedControl()->name() : QString());
        }
        // Enter goes to whichever control has the focus, so a report is made only if the walk
        // ended on the preview command.
        app->pressKey(Key::Enter);
        app->click(*dialog.sbtFechar);
    });
    EXPECT_TRUE(walk.contains("sbtPreview")) << walk.join(", ").toStdString();
    EXPECT_TRUE(handed.has_value()) << "Enter on the preview command made no report";
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(ReportDialogTest, TheMenusPrintCommandOpensTheDialogToo)
{
    TfrmRetProdAcab& screen = openList();
    bool opened = false;
    // Queued by hand because `inDialog` clicks the button `sbtImprimir`, while this test goes
    // through the menu. The flag proves that the handler ran.
    backend.expectModal(QStringLiteral("frmRelRetProdAcab"), [&](platform::ui::Form& form) {
        opened = true;
        return form.modalResult();
    });
    ASSERT_TRUE(screen.mnuImprimir->enabled());
    app->click(*screen.mnuImprimir);
    EXPECT_TRUE(opened);
}
