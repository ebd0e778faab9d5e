/*
 * Drives an Application through one shown form with a button and an edit, while a backend logs
 * messages and answers dialogs from a script. A test acts as the user with calls such as
 * app.click, which run the control's handlers before returning. Questions, modal forms and popup
 * menus have to be announced with an expect call before the action that opens them. Exceptions
 * from handlers stop at the application, except UnexpectedDialog, which reaches the test.
 */
#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ToolButton.h"

using namespace platform::ui;

namespace {

class ApplicationTest : public UiFixture {
protected:
    // Members are initialised in this order, so the form exists before controls are added to it;
    // app comes from the base class and is ready earlier still.
    Form& form = app.createForm<Form>("frmPrincipal");
    ToolButton* sbtConfirmar = form.add<ToolButton>("sbtConfirmar");
    Edit* edtNome = form.add<Edit>("edtNome");

    void SetUp() override { app.show(form); }
};

TEST_F(ApplicationTest, AbortEndsTheEventSilentlyOtherErrorsAreShown)
{
    int clicks = 0;
    sbtConfirmar->onClick = [&] {
        // Counting before the throw proves that the handler ran, although the log stays empty.
        ++clicks;
        throw platform::Abort();
    };
    app.click(*sbtConfirmar);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(backend.log().isEmpty());

    // Unlike Abort, this error reaches the user: its text arrives unchanged in backend.errors(),
    // and click still returns normally.
    sbtConfirmar->onClick = [] { throw platform::Error("Filial não cadastrada."); };
    app.click(*sbtConfirmar);
    EXPECT_EQ(backend.errors(), QStringList{"Filial não cadastrada."});

    sbtConfirmar->setEnabled(false);
    sbtConfirmar->onClick = [&] { ++clicks; };
    app.click(*sbtConfirmar);
    EXPECT_EQ(clicks, 1) << "a disabled button does not click";
}

TEST_F(ApplicationTest, QuestionsAreAnsweredFromTheScriptInOrder)
{
    QList<int> answers;
    sbtConfirmar->onClick = [&] {
        // From C++17 on, the left operand of << is evaluated first, so the two questions are asked
        // in the order written.
        answers << app.ask("Confirma a exclusão?") << app.ask("Estoque ficará negativo. Continua?");
    };
    // An expectation needs just a part of the question: "exclusão" matches "Confirma a exclusão?".
    backend.expectQuestion("exclusão", DialogResult::Yes)
        .expectQuestion("negativo", DialogResult::No);
    app.click(*sbtConfirmar);
    EXPECT_EQ(answers, QList<int>({DialogResult::Yes, DialogResult::No}));
}

TEST_F(ApplicationTest, UnexpectedDialogFailsTheTestWithItsText)
{
    sbtConfirmar->onClick = [&] { app.ask("Deseja sair?"); };
    // UnexpectedDialog must pass through click instead of being shown as an error, or a missing
    // expectation would go unnoticed. Catching it by hand gives access to its text.
    try {
        app.click(*sbtConfirmar);
        ADD_FAILURE() << "the unexpected question was swallowed";
    } catch (const UnexpectedDialog& dialog) {
        EXPECT_TRUE(dialog.text.contains("Deseja sair?")) << dialog.text;
    }

    backend.expectQuestion("outra coisa", DialogResult::Yes);
    EXPECT_THROW(app.click(*sbtConfirmar), UnexpectedDialog) << "a question with another text";
    backend.expectQuestion("Deseja sair?", DialogResult::Yes); // leaves the script balanced
    app.click(*sbtConfirmar);

    // Until now an error was just recorded; from here on it counts as an unexpected dialog.
    backend.forbidErrors();
    EXPECT_THROW(app.showError("Algo"), UnexpectedDialog);
}

TEST_F(ApplicationTest, ModalFormRunsItsScriptAndGivesItsResult)
{
    Form& dialog = app.createForm<Form>("frmFiltro");
    Edit* edtProduto = dialog.add<Edit>("edtProduto");
    // The lambda runs inside showModal and plays the user while the dialog is active. What it
    // returns becomes the result of showModal.
    backend.expectModal("frmFiltro", [&](Form& shown) {
        EXPECT_EQ(app.activeForm(), &shown);
        app.typeInto(*edtProduto, "01.001");
        return DialogResult::Ok;
    });
    EXPECT_EQ(app.showModal(dialog), DialogResult::Ok);
    // The dialog is hidden afterwards but not released, so its edit can still be read.
    EXPECT_EQ(edtProduto->text(), "01.001");
    EXPECT_EQ(app.activeForm(), &form);
    EXPECT_FALSE(dialog.visible());
}

TEST_F(ApplicationTest, ClosingWithFreeReleasesTheForm)
{
    Form& viewer = app.createForm<Form>("frmVisualErros");
    // The action arrives by reference. Free makes closeForm release the form, so viewer must not
    // be used after that call.
    viewer.onClose = [](CloseAction& action) { action = CloseAction::Free; };
    app.show(viewer);
    ASSERT_EQ(app.forms().size(), 2);
    app.closeForm(viewer);
    EXPECT_EQ(app.forms().size(), 1);
    EXPECT_EQ(app.activeForm(), &form);
}

TEST_F(ApplicationTest, PopupMenuRunsTheChosenCommand)
{
    PopupMenu* pmnErros = form.add<PopupMenu>("pmnErros");
    MenuItem* mnuErrosLanc = pmnErros->add<MenuItem>("mnuErrosLanc");
    MenuItem* mnuErrosItem = pmnErros->add<MenuItem>("mnuErrosItem");
    QStringList ran;
    mnuErrosLanc->onClick = [&] { ran << "lanc"; };
    mnuErrosItem->onClick = [&] { ran << "item"; };
    mnuErrosItem->setEnabled(false);
    sbtConfirmar->onClick = [&] { pmnErros->popup(sbtConfirmar->mapToForm({0, 21})); };

    // Each click uses up one expectation, in order: the first picks the enabled command, the
    // second the disabled one.
    backend.expectPopup("mnuErrosLanc").expectPopup("mnuErrosItem");
    app.click(*sbtConfirmar);
    app.click(*sbtConfirmar);
    EXPECT_EQ(ran, QStringList{"lanc"}) << "a disabled command does not run";
}

TEST_F(ApplicationTest, ObserversSeeEveryChange)
{
    Edit* edtOutro = form.add<Edit>("edtOutro");
    QList<std::pair<QString, ControlChange>> seen;
    const int id = form.addObserver([&](Control& c, ControlChange change) {
        seen.append({c.name(), change});
    });
    edtNome->setText("x");
    edtNome->setColor(Color::InfoBk);
    sbtConfirmar->setEnabled(false);
    // The entry names the control that gains the focus; there is none for the one losing it.
    app.focus(*edtOutro);
    form.removeObserver(id);
    // Comes after removeObserver, so this change must be missing from seen.
    edtNome->setText("y");
    EXPECT_EQ(seen,
              (QList<std::pair<QString, ControlChange>>{{"edtNome", ControlChange::Text},
                                                        {"edtNome", ControlChange::Color},
                                                        {"sbtConfirmar", ControlChange::Enabled},
                                                        {"edtOutro", ControlChange::Focus}}));
}

} // namespace
