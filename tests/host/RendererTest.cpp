/*
 * Checks that the Qt widgets and the screen model stay in step in both directions. Each test
 * changes the model or sends mouse and key events to a widget of the sample form, then compares
 * what the other side holds. Message boxes, pick lists, menus and modal forms block the call that
 * opens them, so their answer is queued beforehand with whenOpen or a zero timer and runs inside
 * their event loop. Values seen there are kept in locals and mostly checked after the blocking
 * call returns.
 */
#include "RenderedFixture.h"
#include "host/PickListDialog.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/TabSheet.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace platform::ui;

namespace {

// Gives the palette colour an input must show for a model colour. Window leaves the switch and
// shares the Base colour with any value not listed, while InfoBk and BtnFace have roles of their
// own.
QColor expectedBackground(Color color)
{
    switch (color) {
    case Color::InfoBk:
        return QApplication::palette().color(QPalette::ToolTipBase);
    case Color::BtnFace:
        return QApplication::palette().color(QPalette::Button);
    case Color::Window:
        break;
    }
    return QApplication::palette().color(QPalette::Base);
}

// Presses the button whose text matches exactly, so an accelerator mark in the text would count as
// a difference. If there is no such button the failure is recorded and the box rejected, because
// an open box would keep its caller waiting.
void clickButton(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text << " in the message box";
    box.reject();
}

} // namespace

// Every control shows as a widget with the model's enabled state; inputs show their role's colour.
TEST_F(RenderedFixture, EveryControlHasItsWidgetWithEnabledStateAndColour)
{
    // A std::function and not a plain lambda, since the check calls itself for nested controls. A
    // failed ASSERT inside it leaves just the current level, and the callers go on with their next
    // child.
    std::function<void(Control&)> check = [&](Control& control) {
        for (const auto& child : control.children()) {
            SCOPED_TRACE(child->name().toStdString());
            QWidget* w = widget(child.get());
            ASSERT_NE(w, nullptr);
            // Qt counts a widget as disabled when its parent is, so it is compared with the
            // model's state in the tree and not with the control's own flag.
            EXPECT_EQ(w->isEnabled(), child->enabledInTree());
            if (qobject_cast<QLineEdit*>(w)) {
                EXPECT_EQ(w->palette().color(QPalette::Base), expectedBackground(child->color()));
            }
            check(*child);
        }
    };
    check(*form);

    // Changes made after the form is shown must reach the widgets too. No dispatch is used here:
    // the setters alone have to be enough.
    form->edtObs->setEnabled(false);
    form->edtObs->setColor(Color::BtnFace);
    EXPECT_FALSE(widget(form->edtObs)->isEnabled());
    EXPECT_EQ(widget(form->edtObs)->palette().color(QPalette::Base),
              expectedBackground(Color::BtnFace));
    form->medCdFilial->setText(QStringLiteral("12"));
    EXPECT_EQ(static_cast<QLineEdit*>(widget(form->medCdFilial))->text(), QStringLiteral("12"));
}

TEST_F(RenderedFixture, ToolbarButtonShowsItsCaptionOrElseItsHint)
{
    auto* button = qobject_cast<QToolButton*>(widget(form->sbtIncluir));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Incluir")) << "the hint, not the icon's name";
    // Without a caption the button follows later changes of the hint. Once a caption is set, it
    // wins over the hint and keeps its accelerator mark.
    form->sbtIncluir->setHint(QStringLiteral("Novo registro"));
    EXPECT_EQ(button->text(), QStringLiteral("Novo registro"));
    form->sbtIncluir->setCaption(QStringLiteral("&Novo"));
    EXPECT_EQ(button->text(), QStringLiteral("&Novo"));
}

// Qt moves its focus on the click by itself, while the model may refuse to let go of its control.
// Both sides are compared after each click, as a mismatch would send typed text to a control the
// model does not consider focused.
TEST_F(RenderedFixture, FocusTheModelRefusesReturnsToTheWidgetThatKeepsIt)
{
    focus(form->medCdFilial);
    ASSERT_EQ(keyboard(), widget(form->medCdFilial));

    // a blank branch code cannot be left
    QTest::mouseClick(widget(form->edtObs), Qt::LeftButton);
    EXPECT_EQ(app.focusedControl(), form->medCdFilial);
    EXPECT_EQ(keyboard(), widget(form->medCdFilial));

    // One digit makes the code non-blank, and the same click now succeeds. This shows that the
    // refusal came from the content and not from the click.
    QTest::keyClicks(keyboard(), QStringLiteral("1"));
    QTest::mouseClick(widget(form->edtObs), Qt::LeftButton);
    EXPECT_EQ(app.focusedControl(), form->edtObs);
    EXPECT_EQ(keyboard(), widget(form->edtObs));
}

TEST_F(RenderedFixture, EnterMovesLikeTabAndCtrlEnterStays)
{
    // Filled first because a blank branch code cannot be left, which could block the move to
    // edtObs.
    form->medCdFilial->setText(QStringLiteral("1"));
    focus(form->edtObs);
    QTest::keyClick(keyboard(), Qt::Key_Return);
    EXPECT_EQ(app.focusedControl(), form->depData);
    EXPECT_EQ(keyboard(), widget(form->depData));

    QTest::keyClick(keyboard(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(app.focusedControl(), form->depData);

    // Shift+Tab from depData leads back to edtObs, so the step Enter made is the same one Tab
    // order describes.
    QTest::keyClick(keyboard(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(app.focusedControl(), form->edtObs);
    EXPECT_EQ(keyboard(), widget(form->edtObs));
}

TEST_F(RenderedFixture, AMessageShownWhileTheBusyNoticeIsUpIsNotCoveredByIt)
{
    // Searches the top-level windows by object name and answers false when there is none, so a
    // notice that was never created counts as not shown.
    const auto busyShown = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("BusyWindow"))
                return window->isVisible();
        return false;
    };
    backend.showBusy(QStringLiteral("Carregando dados do servidor..."));
    ASSERT_TRUE(busyShown());
    // Starts as true so that the test fails if the answer below never runs.
    bool shownWithTheMessage = true;
    whenOpen<QMessageBox>([&](QMessageBox& box) {
        shownWithTheMessage = busyShown();
        box.accept();
    });

    // Returns once the queued answer has accepted the box, so the checks below see the state after
    // the message.
    backend.showError(QStringLiteral("Falha na conexão."));

    EXPECT_FALSE(shownWithTheMessage);
    EXPECT_TRUE(busyShown()) << "back while the call goes on";
    backend.hideBusy();
}

TEST_F(RenderedFixture, MessageBoxesAnswerWithPortugueseButtons)
{
    // The answer is queued before ask(), which does not return until a button is pressed.
    whenOpen<QMessageBox>([](QMessageBox& box) { clickButton(box, QStringLiteral("Sim")); });
    EXPECT_EQ(app.ask(QStringLiteral("Confirma a exclusão?")), DialogResult::Yes);

    whenOpen<QMessageBox>([](QMessageBox& box) { clickButton(box, QStringLiteral("Não")); });
    EXPECT_EQ(app.ask(QStringLiteral("Confirma a exclusão?")), DialogResult::No);

    QString shown;
    whenOpen<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        clickButton(box, QStringLiteral("OK"));
    });
    // An error thrown inside dispatch does not reach the test. It ends in a message box with the
    // error's text, which the queued answer reads before pressing OK.
    renderer.dispatch([] { throw platform::Error(QStringLiteral("Filial não cadastrada.")); });
    EXPECT_EQ(shown, QStringLiteral("Filial não cadastrada."));
}

TEST_F(RenderedFixture, LookupButtonPicksFromTheList)
{
    QStringList titles;
    whenOpen<host::PickListDialog>([&](host::PickListDialog& dialog) {
        titles << dialog.windowTitle();
        // Rows count from 0, so this is the second branch, 0002.
        dialog.table()->selectRow(1);
        dialog.accept();
    });
    QTest::mouseClick(widget(form->btpFilial), Qt::LeftButton);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Filiais")});
    EXPECT_EQ(form->medCdFilial->text(), QStringLiteral("0002"));
    EXPECT_EQ(static_cast<QLineEdit*>(widget(form->medCdFilial))->text(), QStringLiteral("0002"));

    // Rejecting the list must leave the code chosen before untouched.
    whenOpen<host::PickListDialog>([](host::PickListDialog& dialog) { dialog.reject(); });
    QTest::mouseClick(widget(form->btpFilial), Qt::LeftButton);
    EXPECT_EQ(form->medCdFilial->text(), QStringLiteral("0002"));
}

TEST_F(RenderedFixture, GridFollowsTheRecordSetAndEditsItsQuantityColumn)
{
    form->medCdFilial->setText(QStringLiteral("1"));
    auto* table = qobject_cast<QTableView*>(widget(form->dbgItens));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), QStringLiteral("P2"));

    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table around it.
    const QRect cell = table->visualRect(table->model()->index(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(app.focusedControl(), form->dbgItens);
    EXPECT_EQ(form->items.recNo(), 1);
    EXPECT_EQ(table->currentIndex(), table->model()->index(1, 1));

    // While the cell is being edited it shows the text as typed. Moving up to record 0 stores it:
    // "2,5" becomes the number 2.5 in record 1, and the cell then shows it with three decimals as
    // "2,500".
    QTest::keyClicks(table, QStringLiteral("2,5"));
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), QStringLiteral("2,5"));
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(form->items.recNo(), 0);
    EXPECT_DOUBLE_EQ(form->items.valueAt(1, 1).toDouble(), 2.5);
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), QStringLiteral("2,500"));
    EXPECT_EQ(table->currentIndex().row(), 0);
}

// A click on the grid could ask the input to give up the focus more than once, for the focus
// change and again for the cell. The test counts the exit checks to see that there is a single one
// and that the record does not move.
TEST_F(RenderedFixture, AClickOnTheGridThatTheInputRefusesToLeaveChecksTheInputOnce)
{
    focus(form->medCdFilial);
    int exits = 0;
    // A copy of the original handler, since the next statement replaces it. The wrapper counts the
    // call and then passes it on, so the refusal works as before.
    auto refuse = form->medCdFilial->onExit;
    form->medCdFilial->onExit = [&] {
        ++exits;
        refuse();
    };
    auto* table = qobject_cast<QTableView*>(widget(form->dbgItens));
    ASSERT_NE(table, nullptr);

    const QRect cell = table->visualRect(table->model()->index(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());

    EXPECT_EQ(exits, 1) << "one click, one check: a failed one shows its message once";
    EXPECT_EQ(app.focusedControl(), form->medCdFilial);
    EXPECT_EQ(form->items.recNo(), 0);
}

// A name too long for its input shows from its first letter, as it is read.
TEST_F(RenderedFixture, ALongNameShowsFromItsStart)
{
    // The name has 92 characters: 32 of text and 60 times x.
    const QString name = QStringLiteral("Painel decorativo sob encomenda ") + QString(60, u'x');
    form->edtNmFilial->setText(name);
    auto* line = qobject_cast<QLineEdit*>(widget(form->edtNmFilial));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), name);
    // QLineEdit::setText leaves the cursor at the end and scrolls a long text there. A cursor at 0
    // keeps the beginning in view.
    EXPECT_EQ(line->cursorPosition(), 0);
}

// typed or pasted on the desktop as in the model: no more than the field holds
TEST_F(RenderedFixture, ABoundInputTakesNoMoreThanItsFieldHolds)
{
    form->medCdFilial->setText(QStringLiteral("1"));
    focus(form->dbeNome);
    // Of the 25 characters typed, the first 12 stay, "Mesa de escr", and both the widget and the
    // model must hold the same cut text.
    QTest::keyClicks(keyboard(), QStringLiteral("Mesa de escritorio grande"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget(form->dbeNome))->text(),
              QStringLiteral("Mesa de escr"));
    EXPECT_EQ(form->dbeNome->text(), QStringLiteral("Mesa de escr"));
}

// Each character typed into a cell tells the view, so the cell shows it at once.
TEST_F(RenderedFixture, EveryCharacterTypedInACellRepaintsIt)
{
    form->medCdFilial->setText(QStringLiteral("1"));
    auto* table = qobject_cast<QTableView*>(widget(form->dbgItens));
    ASSERT_NE(table, nullptr);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(1, 1)).center());
    // Typed before the signals are connected, so the notice checked below can come only from the
    // comma.
    QTest::keyClick(table, Qt::Key_2);

    const QModelIndex cell = table->model()->index(1, 1);
    bool told = false;
    auto tell = [&] { told = true; };
    // A full reset also makes the view read the cell again, so it counts as well as dataChanged.
    QObject::connect(table->model(), &QAbstractItemModel::modelReset, table, tell);
    QObject::connect(table->model(), &QAbstractItemModel::dataChanged, table,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // dataChanged names a rectangle with both corners included, and it counts
                         // only if the cell lies inside. An earlier hit is kept when a later
                         // signal concerns other cells.
                         told = told ||
                                (from.row() <= cell.row() && cell.row() <= to.row() &&
                                 from.column() <= cell.column() && cell.column() <= to.column());
                     });
    QTest::keyClick(table, Qt::Key_Comma);
    EXPECT_TRUE(told) << "the view was not told of the typed comma";
    EXPECT_EQ(cell.data().toString(), QStringLiteral("2,"));
}

// A menu the screen opens from code comes up at the form point it gives, on the screen.
TEST_F(RenderedFixture, PopupOpensAtTheFormPointMappedToTheScreen)
{
    auto* menu = form->add<PopupMenu>(QStringLiteral("pmnErros"));
    auto* command = menu->add<MenuItem>(QStringLiteral("mnuErrosLanc"));
    command->setCaption(QStringLiteral("Erros no Lançamento"));
    int chosen = 0;
    command->onClick = [&] { ++chosen; };
    const QPoint formPoint(30, 40);
    // Worked out through the client area, because form points start at its corner and not at that
    // of the window with its frame.
    const QPoint expected = renderer.viewOf(*form)->clientArea()->mapToGlobal(formPoint);

    QPoint opened;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr) << "no popup menu is open";
        opened = shown->pos();
        // Return triggers the active entry of a menu, so one is made active first. This also
        // closes the menu and lets popup() return.
        shown->setActiveAction(shown->actions().first());
        QTest::keyClick(shown, Qt::Key_Return);
    });
    renderer.dispatch([&] { menu->popup(formPoint); });
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(chosen, 1);
}

// The screen opens menus below its toolbar buttons from their places in the form.
TEST_F(RenderedFixture, ToolbarButtonsTellTheModelWhereTheLayoutPutThem)
{
    QWidget* button = renderer.widgetOf(*form->sbtIncluir);
    QWidget* clientArea = renderer.viewOf(*form)->clientArea();
    ASSERT_NE(button, nullptr);

    // The model's own mapping of the button's corner is compared with the position Qt gives inside
    // the client area. If the model kept its design position, menus placed from it would open away
    // from the button.
    EXPECT_EQ(form->sbtIncluir->mapToForm(QPoint(0, 0)), button->mapTo(clientArea, QPoint(0, 0)));
    EXPECT_EQ(form->sbtIncluir->bounds().size(), button->size());
}

// A right click opens the control's menu where the mouse is, wherever the layout put the control.
TEST_F(RenderedFixture, RightClickOpensTheControlsMenuAtTheMouse)
{
    auto* menu = form->add<PopupMenu>(QStringLiteral("pmnObs"));
    menu->add<MenuItem>(QStringLiteral("mnuLimpar"))->setCaption(QStringLiteral("Limpar"));
    form->edtObs->setPopupMenu(menu);
    QWidget* input = widget(form->edtObs);
    // Any point inside the input other than its corner will do: a menu placed at the control's
    // origin would then be 5 pixels off in both directions and fail the check.
    const QPoint local(5, 5);
    const QPoint global = input->mapToGlobal(local);

    QPoint opened;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr) << "no popup menu is open";
        opened = shown->pos();
        shown->close();
    });
    // The context menu event is built by hand with the local and the global position, and sent
    // straight to the input. The menu must open at the global one.
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, global);
    QApplication::sendEvent(input, &click);
    EXPECT_EQ(opened, global);
}

// A small form with a dialog border and a fixed size, with a list box nested in a panel. Its
// bounds of 466 by 134 are what the test expects as the size of the client area.
class FixedDialogForm : public Form {
public:
    explicit FixedDialogForm(Application& app) : Form(app, QStringLiteral("frmFixo"))
    {
        setCaption(QStringLiteral("Visualização dos Erros"));
        borderStyle = BorderStyle::Dialog;
        setBounds(QRect(0, 0, 466, 134));
        add<Panel>(QStringLiteral("Panel1"))->add<ListBox>(QStringLiteral("lsbErros"));
    }
};

TEST_F(RenderedFixture, ADialogFormHasItsFixedClientAreaAndOnlyTheCloseBox)
{
    auto& dialogForm = app.createForm<FixedDialogForm>();
    QSize size, minimum, maximum;
    Qt::WindowFlags flags;
    // Size limits and flags are copied while the dialog is open, and compared after showModal
    // returns. Rejecting the dialog is what ends that call.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no dialog is open";
        size = dialog->size();
        minimum = dialog->minimumSize();
        maximum = dialog->maximumSize();
        flags = dialog->windowFlags();
        dialog->reject();
    });
    renderer.dispatch([&] { app.showModal(dialogForm); });
    EXPECT_EQ(size, QSize(466, 134));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(minimum, size);
    EXPECT_EQ(maximum, size);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
}
