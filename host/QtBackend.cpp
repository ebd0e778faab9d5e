/*
 * Carries out the screen model's requests to the desktop: messages, questions, modal forms, pick
 * lists, popup menus, the busy notice and the wait cursor. Each dialog call blocks until the user
 * answers and returns the answer in the model's own terms. Such a call first creates a BusyAside,
 * which hides a visible busy notice for the length of the call. The notice itself is counted, so
 * showBusy() and hideBusy() calls must be paired. Forms and dialog parents come through the
 * renderer when there is one, with fallbacks when there is not.
 */
#include "host/QtBackend.h"

#include "host/BusyWindow.h"
#include "host/FormView.h"
#include "host/MultiSelectDialog.h"
#include "host/PickListDialog.h"
#include "host/Renderer.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace host {

using platform::ui::Buttons;
namespace DialogResult = platform::ui::DialogResult;

namespace {

struct Choice {
    const char* text;
    QMessageBox::ButtonRole role;
    int result;
};

// The order carries meaning: runMessageBox() makes the first choice the default button and the
// last one the escape button. For YesNo, Enter therefore starts on "Sim", and Escape answers
// DialogResult::No.
QList<Choice> choicesOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {{"OK", QMessageBox::AcceptRole, DialogResult::Ok}};
    case Buttons::OkCancel:
        return {{"OK", QMessageBox::AcceptRole, DialogResult::Ok},
                {"Cancelar", QMessageBox::RejectRole, DialogResult::Cancel}};
    case Buttons::YesNo:
        return {{"Sim", QMessageBox::YesRole, DialogResult::Yes},
                {"Não", QMessageBox::NoRole, DialogResult::No}};
    case Buttons::YesNoCancel:
        return {{"Sim", QMessageBox::YesRole, DialogResult::Yes},
                {"Não", QMessageBox::NoRole, DialogResult::No},
                {"Cancelar", QMessageBox::RejectRole, DialogResult::Cancel}};
    }
    return {};
}

// Pairs each added button with its result code and looks up the clicked one after exec().
// `buttons` must yield at least one choice, because first() and last() are read without a check.
int runMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                  Buttons buttons, QWidget* parent)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    QList<std::pair<QAbstractButton*, int>> results;
    for (const Choice& choice : choicesOf(buttons))
        results.append({box.addButton(QString::fromUtf8(choice.text), choice.role), choice.result});
    box.setDefaultButton(static_cast<QPushButton*>(results.first().first));
    box.setEscapeButton(results.last().first);
    box.exec();
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    // With no matching button the answer is that of the escape button, the last choice.
    return results.last().second;
}

} // namespace

QtBackend::QtBackend() = default;
QtBackend::~QtBackend() = default;

// Remembers in hidden_ whether this instance did the hiding. With nested dialogs the inner one
// finds the notice already hidden and leaves it alone, so the notice returns only when the outer
// one ends.
QtBackend::BusyAside::BusyAside(QtBackend& backend) : backend_(backend)
{
    if (backend_.busy_ && backend_.busy_->isVisible()) {
        backend_.busy_->hide();
        hidden_ = true;
    }
}

QtBackend::BusyAside::~BusyAside()
{
    // The work may have finished while the dialog was open; once hideBusy() has brought the depth
    // to 0, the notice must stay hidden.
    if (hidden_ && backend_.busyDepth_ > 0)
        backend_.busy_->show();
}

QWidget* QtBackend::parentWindow() const
{
    return renderer_ ? renderer_->dialogParent() : QApplication::activeWindow();
}

// every dialog below is read with the busy notice out of its way
void QtBackend::showError(const QString& text)
{
    const BusyAside aside(*this);
    runMessageBox(QMessageBox::Critical, QStringLiteral("Erro"), text, Buttons::Ok, parentWindow());
}

void QtBackend::showInfo(const QString& text)
{
    const BusyAside aside(*this);
    runMessageBox(QMessageBox::Information, QStringLiteral("Informação"), text, Buttons::Ok,
                  parentWindow());
}

int QtBackend::ask(const QString& text, Buttons buttons)
{
    const BusyAside aside(*this);
    return runMessageBox(QMessageBox::Question, QStringLiteral("Confirmação"), text, buttons,
                         parentWindow());
}

// Without a renderer no form can be shown, and the caller gets the same result as for a cancelled
// one.
int QtBackend::runModal(platform::ui::Form& form)
{
    const BusyAside aside(*this);
    return renderer_ ? renderer_->runModal(form) : DialogResult::Cancel;
}

std::optional<int> QtBackend::pickList(const QString& title, platform::data::RecordSet& rows,
                                       const QStringList& fieldNames)
{
    const BusyAside aside(*this);
    PickListDialog dialog(PickListDialog::Kind::Pick, title, rows, fieldNames, parentWindow());
    return dialog.choose();
}

std::optional<QList<int>> QtBackend::multiSelect(const QString& title, const QStringList& rows,
                                                 const QList<int>& checked)
{
    const BusyAside aside(*this);
    MultiSelectDialog dialog(title, rows, checked, parentWindow());
    return dialog.choose();
}

std::optional<int> QtBackend::search(const QString& title, platform::data::RecordSet& rows,
                                     const QStringList& fieldNames)
{
    const BusyAside aside(*this);
    PickListDialog dialog(PickListDialog::Kind::Search, title, rows, fieldNames, parentWindow());
    return dialog.choose();
}

// Converts a point relative to the form's client area to screen coordinates. When the form has no
// live view with a client area, the mouse position is used instead.
QPoint QtBackend::screenPoint(const platform::ui::Form* form, const QPoint& formPoint) const
{
    FormView* view = renderer_ && form ? renderer_->viewOf(*form) : nullptr;
    if (!view || !view->alive() || !view->clientArea())
        return QCursor::pos();
    return view->clientArea()->mapToGlobal(formPoint);
}

platform::ui::MenuItem* QtBackend::popup(platform::ui::PopupMenu& menu, const QPoint& formPoint)
{
    QMenu qmenu(parentWindow());
    QHash<QAction*, platform::ui::MenuItem*> items;
    for (const auto& child : menu.children()) {
        auto* item = dynamic_cast<platform::ui::MenuItem*>(child.get());
        if (!item || !item->visible())
            continue;
        QAction* action = qmenu.addAction(item->caption());
        action->setEnabled(item->available());
        items.insert(action, item);
    }
    // exec() returns null when the menu is dismissed; null is not a key in `items`, so value()
    // then yields a null item.
    return items.value(qmenu.exec(screenPoint(menu.form(), formPoint)));
}

void QtBackend::showBusy(const QString& text)
{
    if (!busy_)
        busy_ = std::make_unique<BusyWindow>();
    // Only the outermost call shows the window and sets its text. Two showBusy() calls bring the
    // depth to 2; the first hideBusy() leaves the notice up, the second hides it.
    if (busyDepth_++ == 0)
        busy_->showText(text, parentWindow());
}

void QtBackend::hideBusy()
{
    // A surplus call is ignored; a negative depth would keep the next showBusy() from showing the
    // notice.
    if (busyDepth_ == 0)
        return;
    if (--busyDepth_ == 0 && busy_)
        busy_->hide();
}

void QtBackend::setCursor(platform::ui::Cursor cursor)
{
    const bool wait = cursor == platform::ui::Cursor::Wait;
    // Qt stacks override cursors, so repeated requests must not push again: one restore would then
    // leave a wait cursor behind. Every cursor other than Wait counts as the normal one here.
    if (wait == waitCursor_)
        return;
    waitCursor_ = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace host
