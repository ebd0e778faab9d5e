#include "RenderedFixture.h"
#include "host/PickListDialog.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/TabSheet.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace platform::ui;

namespace {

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
    std::function<void(Control&)> check = [&](Control& control) {
        for (const auto& child : control.children()) {
            SCOPED_TRACE(child->name().toStdString());
            QWidget* w = widget(child.get());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->isEnabled(), child->enabledInTree());
            if (qobject_cast<QLineEdit*>(w)) {
                EXPECT_EQ(w->palette().color(QPalette::Base), expectedBackground(child->color()));
            }
            check(*child);
        }
    };
    check(*form);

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
    form->sbtIncluir->setHint(QStringLiteral("Novo registro"));
    EXPECT_EQ(button->text(), QStringLiteral("Novo registro"));
    form->sbtIncluir->setCaption(QStringLiteral("&Novo"));
    EXPECT_EQ(button->text(), QStringLiteral("&Novo"));
}

TEST_F(RenderedFixture, FocusTheModelRefusesReturnsToTheWidgetThatKeepsIt)
{
    focus(form->medCdFilial);
    ASSERT_EQ(keyboard(), widget(form->medCdFilial));

    // a blank branch code cannot be left
    QTest::mouseClick(widget(form->edtObs), Qt::LeftButton);
    EXPECT_EQ(app.focusedControl(), form->medCdFilial);
    EXPECT_EQ(keyboard(), widget(form->medCdFilial));

    QTest::keyClicks(keyboard(), QStringLiteral("1"));
    QTest::mouseClick(widget(form->edtObs), Qt::LeftButton);
    EXPECT_EQ(app.focusedControl(), form->edtObs);
    EXPECT_EQ(keyboard(), widget(form->edtObs));
}

TEST_F(RenderedFixture, EnterMovesLikeTabAndCtrlEnterStays)
{
    form->medCdFilial->setText(QStringLiteral("1"));
    focus(form->edtObs);
    QTest::keyClick(keyboard(), Qt::Key_Return);
    EXPECT_EQ(app.focusedControl(), form->depData);
    EXPECT_EQ(keyboard(), widget(form->depData));

    QTest::keyClick(keyboard(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(app.focusedControl(), form->depData);

    QTest::keyClick(keyboard(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(app.focusedControl(), form->edtObs);
    EXPECT_EQ(keyboard(), widget(form->edtObs));
}

TEST_F(RenderedFixture, MessageBoxesAnswerWithPortugueseButtons)
{
    whenOpen<QMessageBox>([](QMessageBox& box) { clickButton(box, QStringLiteral("Sim")); });
    EXPECT_EQ(app.ask(QStringLiteral("Confirma a exclusão?")), DialogResult::Yes);

    whenOpen<QMessageBox>([](QMessageBox& box) { clickButton(box, QStringLiteral("Não")); });
    EXPECT_EQ(app.ask(QStringLiteral("Confirma a exclusão?")), DialogResult::No);

    QString shown;
    whenOpen<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        clickButton(box, QStringLiteral("OK"));
    });
    renderer.dispatch([] { throw platform::Error(QStringLiteral("Filial não cadastrada.")); });
    EXPECT_EQ(shown, QStringLiteral("Filial não cadastrada."));
}

TEST_F(RenderedFixture, LookupButtonPicksFromTheList)
{
    QStringList titles;
    whenOpen<host::PickListDialog>([&](host::PickListDialog& dialog) {
        titles << dialog.windowTitle();
        dialog.table()->selectRow(1);
        dialog.accept();
    });
    QTest::mouseClick(widget(form->btpFilial), Qt::LeftButton);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Filiais")});
    EXPECT_EQ(form->medCdFilial->text(), QStringLiteral("0002"));
    EXPECT_EQ(static_cast<QLineEdit*>(widget(form->medCdFilial))->text(), QStringLiteral("0002"));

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

    const QRect cell = table->visualRect(table->model()->index(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(app.focusedControl(), form->dbgItens);
    EXPECT_EQ(form->items.recNo(), 1);
    EXPECT_EQ(table->currentIndex(), table->model()->index(1, 1));

    QTest::keyClicks(table, QStringLiteral("2,5"));
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), QStringLiteral("2,5"));
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(form->items.recNo(), 0);
    EXPECT_DOUBLE_EQ(form->items.valueAt(1, 1).toDouble(), 2.5);
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), QStringLiteral("2,500"));
    EXPECT_EQ(table->currentIndex().row(), 0);
}
