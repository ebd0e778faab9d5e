/*
 * Drives the client's controls and dialog helpers on a small form without a display or a server.
 * Each test scripts the user's answers on the backend first, then clicks, presses a key or calls a
 * routine, and reads what was shown from the backend's records. Code that may abandon runs inside
 * app.dispatch, which returns false when an Abort or an error ended it. Handlers usually fill the
 * form's record set, which the lookup button and the grid share through one data source.
 */
#include "HeadlessFixture.h"
#include "erpclient/Consiste.h"
#include "erpclient/Pesquisas.h"
#include "erpclient/ServerError.h"
#include "erpclient/Session.h"
#include "erpclient/ShowAvi.h"
#include "erpclient/TBtnPesquisa.h"
#include "erpclient/TDateEditPlus.h"
#include "erpclient/TMessages.h"
#include "platform/data/Abort.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"

using namespace erpclient;
using platform::ui::DialogResult::No;
using platform::ui::DialogResult::Yes;

namespace {

// A small screen: a branch code with its lookup button, a date and a grid over the branches.
class BranchForm : public platform::ui::Form {
public:
    // The data members are already built when this body runs, so the button and the grid can be
    // given the address of dtsfilial.
    explicit BranchForm(platform::ui::Application& app) : Form(app, "frmBranch")
    {
        panFiltro = add<platform::ui::Panel>("panFiltro");
        medCdFilial = panFiltro->add<platform::ui::Edit>("medCdFilial");
        btpFilial = panFiltro->add<TBtnPesquisa>("btpFilial");
        // The control that receives the focus after a pick; the button does not write the value
        // into it, which is left to OnAfterPesq.
        btpFilial->Associate = medCdFilial;
        btpFilial->Title = "Filial";
        btpFilial->DataSource = &dtsfilial;
        btpFilial->EmptyError = "Não há filial cadastrada.";
        // Placed on the form and not in the panel, so it stays untouched when the panel's children
        // are disabled.
        depData = add<TDateEditPlus>("depData");
        dbgFilial = add<platform::ui::DBGrid>("dbgFilial");
        dbgFilial->setDataSource(&dtsfilial);
        dbgFilial->addColumn("CDFILIAL");
        dbgFilial->addColumn("NMFILIAL");
    }
    // Must come before dtsfilial, which is built with its address.
    platform::data::RecordSet cdsFilial{"cdsFilial"};
    platform::data::DataSource dtsfilial{"dtsfilial", &cdsFilial};
    platform::ui::Panel* panFiltro;
    platform::ui::Edit* medCdFilial;
    TBtnPesquisa* btpFilial;
    TDateEditPlus* depData;
    platform::ui::DBGrid* dbgFilial;
};

class ControlsTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        // createForm returns a reference to the form it makes; the fixture keeps a plain pointer
        // and does not delete it.
        form = &app.createForm<BranchForm>();
        app.show(*form);
    }
    BranchForm* form = nullptr;
};

TEST_F(ControlsTest, LookupButtonListsTheVisibleFieldsAndHandsThePickedRow)
{
    int beforeRuns = 0;
    // Runs before the list opens, so the rows are loaded at the moment of the search.
    form->btpFilial->OnBeforePesq = [&] {
        ++beforeRuns;
        fillBranches(form->cdsFilial);
    };
    // Reads the current record, which works because the pick has already moved the record set to
    // the chosen row.
    form->btpFilial->OnAfterPesq = [&] {
        form->medCdFilial->setText(form->cdsFilial.fieldByName("CDFILIAL").asString());
    };
    EXPECT_EQ(form->btpFilial->hint(), "Pesquisar");

    // Rows count from zero: 2 is the third branch, so the edit ends up with "0003".
    backend.expectPick(2);
    app.click(*form->btpFilial);

    EXPECT_EQ(beforeRuns, 1);
    EXPECT_EQ(backend.lastListFields, (QStringList{"CDFILIAL", "NMFILIAL"}));
    EXPECT_EQ(form->medCdFilial->text(), "0003");
    EXPECT_EQ(app.focusedControl(), form->medCdFilial) << "left, the pick is checked as typed";
    ASSERT_FALSE(backend.log().isEmpty());
    EXPECT_EQ(backend.log().back().text, "Filial");
}

TEST_F(ControlsTest, LookupButtonShowsItsEmptyTextAndRunsNoAfterHandler)
{
    bool afterRan = false;
    // The 0 asks for no rows, which makes the button show EmptyError instead of a list.
    form->btpFilial->OnBeforePesq = [&] { fillBranches(form->cdsFilial, 0); };
    form->btpFilial->OnAfterPesq = [&] { afterRan = true; };
    app.click(*form->btpFilial);
    EXPECT_EQ(backend.infos(), QStringList{"Não há filial cadastrada."});
    EXPECT_FALSE(afterRan);

    // a list closed without a pick runs no after handler either
    form->btpFilial->OnBeforePesq = [&] { fillBranches(form->cdsFilial); };
    // Rows are present this time but the user picks none, so the after handler must again stay
    // silent.
    backend.expectPick(std::nullopt);
    app.click(*form->btpFilial);
    EXPECT_FALSE(afterRan);

    // a button with no empty text of its own shows no empty box
    form->btpFilial->EmptyError.clear();
    form->btpFilial->OnBeforePesq = [&] { fillBranches(form->cdsFilial, 0); };
    app.click(*form->btpFilial);
    // Still the one box from the first click; the click just made has added none.
    EXPECT_EQ(backend.infos().size(), 1);
}

TEST_F(ControlsTest, ABeforeHandlerThatAbandonsOpensNoList)
{
    // The true makes MensErro abandon the handler, and the abandon has to stop the button's search
    // as well.
    form->btpFilial->OnBeforePesq = [] { MensErro("Almoxarifado deve ser informado", true); };
    app.click(*form->btpFilial); // a list would be an unexpected dialog
    EXPECT_EQ(backend.errors(), QStringList{"Almoxarifado deve ser informado"});
}

TEST_F(ControlsTest, MensErroShowsTheTextAndAbandonsOnlyWhenAsked)
{
    bool reachedEnd = false;
    // With false the message is shown and the code goes on, so dispatch reports a normal end.
    EXPECT_TRUE(app.dispatch([&] {
        MensErro("Aviso sem abandono.", false);
        reachedEnd = true;
    }));
    EXPECT_TRUE(reachedEnd);
    reachedEnd = false;
    // Here MensErro leaves by exception, so the assignment after it never runs and dispatch
    // returns false.
    EXPECT_FALSE(app.dispatch([&] {
        MensErro("Filial deve ser informada.", true);
        reachedEnd = true;
    }));
    EXPECT_FALSE(reachedEnd);
    EXPECT_EQ(backend.errors(), (QStringList{"Aviso sem abandono.", "Filial deve ser informada."}));
}

TEST_F(ControlsTest, CheckResultServGivesThePacketOrReportsTheErrorAnswer)
{
    // A packet built by hand with one field and one row stands for a good answer; it has to come
    // back with its rows unchanged.
    platform::data::DataPacket packet;
    platform::data::FieldDef code;
    code.name = "CDFILIAL";
    packet.fields.append(code);
    packet.rows.append({"0001"});
    const platform::data::DataPacket given = CheckResultServ(QVariant::fromValue(packet), true, 0);
    EXPECT_EQ(given.rows, packet.rows);

    bool loaded = false;
    EXPECT_FALSE(app.dispatch([&] {
        CheckResultServ(QVariant::fromValue(ServerError{"Produto não encontrado."}), true, 0);
        // Not reached: callers may use the result without testing it, because an error answer
        // never returns to them.
        loaded = true;
    }));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(backend.errors(), QStringList{"Produto não encontrado."});

    // Neither a packet nor a ServerError: an answer of an unexpected type is reported as an error
    // too, instead of being taken for an empty packet.
    EXPECT_FALSE(app.dispatch([&] { CheckResultServ(QVariant("texto"), true, 0); }));
    EXPECT_EQ(backend.lastError(),
              "Resposta inesperada do servidor de aplicação: era esperado um pacote de dados.");
}

TEST_F(ControlsTest, MessageTableFindsKeysWithoutRegardToCaseAndKeepsTextsAsHeld)
{
    // Each entry is split at its first bar: "Com|barra|no texto" has the key "Com" and the text
    // "barra|no texto". Trailing and doubled spaces belong to the text and must survive.
    const TMessages msgPadrao({"DtLanc_Inf|Data retirada deve ser informada.",
                               "Quant_Est|Quantidade informada não disponível no estoque. ",
                               "get_lote|Verificando lote  ...", "Canc_Lanc|Cancela operação?",
                               "Com|barra|no texto"});
    const struct {
        const char* key;
        QString text;
    } cases[] = {
        {"DtLanc_inf", "Data retirada deve ser informada."},
        {"DTLANC_INF", "Data retirada deve ser informada."},
        {"Quant_Est", "Quantidade informada não disponível no estoque. "},
        {"get_lote", "Verificando lote  ..."},
        {"com", "barra|no texto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(msgPadrao.Msg(c.key), c.text);
    }
    // hasMsg is the way to ask about a key that may be missing, since Msg throws for it.
    EXPECT_FALSE(msgPadrao.hasMsg("Inexistente"));
    EXPECT_THROW(msgPadrao.Msg("Inexistente"), platform::Error);

    // The answers are given in the order queued, Yes to the first question and No to the second.
    backend.expectQuestion("Cancela operação?", Yes).expectQuestion("Cancela operação?", No);
    // Yes comes back as the number 6, and the key is again found in another case.
    EXPECT_EQ(
        msgPadrao.ShowMsg("canc_lanc", MsgDlgType::Confirmation, platform::ui::Buttons::YesNo), 6);
    EXPECT_EQ(
        msgPadrao.ShowMsg("Canc_Lanc", MsgDlgType::Confirmation, platform::ui::Buttons::YesNo), No);
}

TEST_F(ControlsTest, ListSelectionWritesTheChosenKeysInRowOrder)
{
    fillBranches(form->cdsFilial);
    const struct {
        const char* name;
        // Row indexes in the order ticked. The first case ticks 2 before 0, yet '0001' comes
        // before '0003' in the result, because the rows decide the order.
        QList<int> chosen;
        bool bareKeys;
        QString expected;
    } cases[] = {
        {"two keys quoted", {2, 0}, false, "'0001','0003'"},
        {"one key", {1}, false, "'0002'"},
        {"bare keys", {0, 1}, true, "0001,0002"},
        {"nothing chosen", {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A code that is not among the three rows, so a leftover would show: the new choice
        // replaces the list, and confirming with nothing ticked empties it.
        QString list = "'0004'";
        backend.expectMultiSelect(c.chosen);
        PesquisaLista(form->dtsfilial, "CDFILIAL", "Filial", c.bareKeys, list);
        EXPECT_EQ(list, c.expected);
    }
    EXPECT_EQ(backend.lastMultiSelectRows,
              (QStringList{"0001 - Matriz", "0002 - Filial Norte", "0003 - Filial Sul"}));

    // the earlier choice is ticked to begin with, and a cancelled list keeps it
    for (const bool bareKeys : {false, true}) {
        QString list = bareKeys ? "0001,0003" : "'0001','0003'";
        const QString before = list;
        backend.expectMultiSelectCancelled();
        PesquisaLista(form->dtsfilial, "CDFILIAL", "Filial", bareKeys, list);
        EXPECT_EQ(backend.lastMultiSelectChecked, (QList<int>{0, 2})) << bareKeys;
        EXPECT_EQ(list, before);
    }
}

TEST_F(ControlsTest, SearchDialogMovesToTheRecordFound)
{
    fillBranches(form->cdsFilial);
    // The first search finds a record, the second is closed without one.
    backend.expectSearch(2).expectSearch(std::nullopt);
    EXPECT_TRUE(Procura(form->cdsFilial));
    EXPECT_EQ(form->cdsFilial.recNo(), 2);
    EXPECT_EQ(backend.lastListFields, (QStringList{"CDFILIAL", "NMFILIAL"}));
    EXPECT_FALSE(Procura(form->cdsFilial));
    // The failed search leaves the record set where the first one put it.
    EXPECT_EQ(form->cdsFilial.recNo(), 2);
}

TEST_F(ControlsTest, BusyNoticeClosesHoweverTheRequestEnds)
{
    EXPECT_FALSE(app.dispatch([&] {
        // The notice lives as long as this object, so leaving the scope closes it even when an
        // exception is on its way out.
        BusyNotice busy(form, AviKind::Server, "Carregando dados do servidor...");
        EXPECT_TRUE(backend.busyShown());
        throw platform::Error("Não foi possível comunicar com o servidor de aplicação");
    }));
    EXPECT_FALSE(backend.busyShown());
    EXPECT_FALSE(app.dispatch([&] {
        BusyNotice busy(form, AviKind::Server, "Atualizando dados no servidor...");
        // An Abort is not an error with a text, but it unwinds the scope in the same way.
        throw platform::Abort{};
    }));
    EXPECT_FALSE(backend.busyShown());
    // The paired calls have no scope to close the notice, so each ActiveShowAvi needs its
    // DeactiveShowAvi.
    ActiveShowAvi(form, AviKind::Server, "Verificando lote  ...");
    EXPECT_TRUE(backend.busyShown());
    DeactiveShowAvi();
    EXPECT_FALSE(backend.busyShown());
    EXPECT_EQ(backend.log().front().text, "Carregando dados do servidor...");
}

TEST_F(ControlsTest, DateEditGivesItsDateAndRefusesAnImpossibleOne)
{
    form->depData->SetDate(QDateTime(QDate(2024, 3, 5), QTime(15, 30)));
    // The time of 15:30 is dropped; the control holds a date alone.
    EXPECT_EQ(form->depData->GetDate(), QDate(2024, 3, 5));
    EXPECT_NO_THROW(form->depData->CheckValidDate());
    // April has 30 days, so the text has the right shape but names no date, and the check must
    // refuse it.
    form->depData->setText("31/04/2024");
    EXPECT_FALSE(app.dispatch([&] { form->depData->CheckValidDate(); }));
    EXPECT_TRUE(backend.lastError().startsWith("Data inválida"))
        << backend.lastError().toStdString();
    // A null date empties the control, and empty passes the check: whether a date is required is
    // for the caller to decide.
    form->depData->SetDate(QDate());
    EXPECT_FALSE(form->depData->GetDate().isValid());
    EXPECT_NO_THROW(form->depData->CheckValidDate());
}

TEST_F(ControlsTest, ChildEnablingReachesEveryControlInsideTheContainer)
{
    SetChildEnabled(*form->panFiltro, false);
    // The container itself stays enabled; the routine touches what is inside it.
    EXPECT_TRUE(form->panFiltro->enabled());
    EXPECT_FALSE(form->medCdFilial->enabled());
    EXPECT_FALSE(form->btpFilial->enabled());
    EXPECT_TRUE(form->depData->enabled());
    // Called on the form, the routine goes down through the panel to the edit, which is two levels
    // below.
    SetChildEnabled(*form, true);
    EXPECT_TRUE(form->medCdFilial->enabled());
}

TEST_F(ControlsTest, GridRoutinesFindColumnsAndTheShownText)
{
    fillBranches(form->cdsFilial);
    // Moves to the second row, counted from zero, whose name GridText returns below.
    form->cdsFilial.moveTo(1);
    EXPECT_EQ(IndiceCol(*form->dbgFilial, "NMFILIAL"), 1);
    // Column names match without regard to case, and a name the grid lacks gives -1, so callers
    // must test the index before using it.
    EXPECT_EQ(IndiceCol(*form->dbgFilial, "cdfilial"), 0);
    EXPECT_EQ(IndiceCol(*form->dbgFilial, "CDSEGMER"), -1);
    EXPECT_EQ(GridText(*form->dbgFilial, "NMFILIAL", false), "Filial Norte");
}

TEST_F(ControlsTest, MessageHookSlotIsTheApplicationsHook)
{
    int hooked = 0;
    // The handler holds a reference to the local counter, so the slot must be cleared before this
    // test returns. The owner is stored with it and shows up as the application's hook owner.
    session().MsgEventForm.set(form, [&](platform::ui::KeyMessage& message, bool&) {
        ++hooked;
        // The message is passed by reference, so changing its key changes what the application
        // goes on to handle: Enter is treated as Tab and the focus leaves the edit.
        if (message.key == platform::ui::Key::Enter)
            message.key = platform::ui::Key::Tab;
    });
    EXPECT_TRUE(session().MsgEventForm.isSet());
    EXPECT_EQ(session().MsgEventForm.owner(), form);
    EXPECT_EQ(app.messageHook().owner, form);
    app.focus(*form->medCdFilial);
    app.pressKey(platform::ui::Key::Enter);
    EXPECT_EQ(hooked, 1);
    EXPECT_NE(app.focusedControl(), form->medCdFilial) << "Enter made Tab moves on";

    session().MsgEventForm.clear();
    EXPECT_FALSE(session().MsgEventForm.isSet());
    EXPECT_EQ(session().MsgEventForm.owner(), nullptr);
    app.pressKey(platform::ui::Key::Enter);
    // The key was pressed once more but the count stays at 1, so clearing the slot has also
    // removed the application's hook.
    EXPECT_EQ(hooked, 1);
}

} // namespace
