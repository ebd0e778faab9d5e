/*
 * Keeps a Qt view for each form that needs one and puts user input to the application model before
 * the widgets act on it. The event filter sorts key, focus, mouse, context-menu and close events
 * to a handler; handlers let the model decide, mostly through dispatch(), and refresh() then
 * brings windows and focus in step. views_ says which view currently stands for a form, and a view
 * not listed there gets no input. Modal forms bypass openWindow(): runModal() puts their view in a
 * dialog with its own event loop, which formVisibilityChanged() or formGone() ends.
 */
#include "host/Renderer.h"

#include "host/FormView.h"
#include "host/KeyRouter.h"
#include "host/ModalFormDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/TabSheet.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace host {

using namespace platform::ui;

Renderer::Renderer(Application& application) : application_(application)
{
    // On the application object the filter sees events for widgets of every window before they are
    // delivered, so the handlers must turn away what belongs to no form.
    qApp->installEventFilter(this);
}

Renderer::~Renderer()
{
    // Goes first, so that events caused by deleting the views below no longer reach the handlers.
    qApp->removeEventFilter(this);
    // views must not outlive the renderer their forms report to
    const QList<QPointer<FormView>> views = views_.values();
    // Emptied before the deletions, which walk the copy: a lookup made while a view is destroyed
    // finds nothing.
    views_.clear();
    for (const QPointer<FormView>& view : views) {
        if (!view)
            continue;
        // A child window owns the view inside it; deleting only the view would leave an empty
        // frame in the area.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
            delete sub;
        else
            delete view.data();
    }
}

bool Renderer::dispatch(const std::function<void()>& action)
{
    const bool completed = application_.dispatch(action);
    // Runs whatever the result was, because an action that did not complete may already have
    // shown, hidden or changed forms.
    refresh();
    return completed;
}

void Renderer::refresh()
{
    // Opening and activating windows below raises signals and focus events that can lead back here
    // through dispatch(). focusArrived() reads the same counter to ignore focus moves made by this
    // pass.
    if (refreshing_)
        return;
    ++refreshing_;
    // Modal forms are left to runModal(). An entry whose view was destroyed holds a null pointer
    // and counts as no view, so the form gets a new one.
    for (Form* form : application_.forms())
        if (form->visible() && !form->modal() && !views_.value(form))
            openWindow(ensureView(*form));
    // values() returns a copy, so a form that goes away during a rebuild can leave views_ without
    // upsetting the loop.
    for (const QPointer<FormView>& view : views_.values()) {
        if (!view || !view->alive())
            continue;
        if (view->needsRebuild())
            view->rebuild();
        showNormalWhenAsked(*view);
    }
    if (Form* active = application_.activeForm(); active && views_.value(active)) {
        FormView* view = views_.value(active);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
            sub && mdiArea_ && mdiArea_->activeSubWindow() != sub && sub->isVisible())
            mdiArea_->setActiveSubWindow(sub);
        view->syncFocus();
    }
    --refreshing_;
}

// The view remembers the last request it followed, so each new one restores the window once: with
// 2 followed and 3 asked, the window is restored and 3 noted. Later refreshes then leave it alone,
// even if the user minimises it again. Requests made between two refreshes count as one.
void Renderer::showNormalWhenAsked(FormView& view)
{
    if (view.normalRequestsFollowed == view.form()->normalRequests())
        return;
    view.normalRequestsFollowed = view.form()->normalRequests();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(view.parentWidget()))
        sub->showNormal();
    else
        view.showNormal();
}

FormView& Renderer::ensureView(Form& form)
{
    if (FormView* view = views_.value(&form))
        return *view;
    auto* view = new FormView(form, *this);
    // Registered before the first sync, so that lookups by form made during it already find this
    // view.
    views_.insert(&form, view);
    view->syncAll();
    return *view;
}

void Renderer::openWindow(FormView& view)
{
    Form& form = *view.form();
    if (mdiArea_) {
        QMdiSubWindow* sub = mdiArea_->addSubWindow(&view);
        // Closing must not destroy the child window: the form may be shown again in the same view,
        // and formGone() does the deleting.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setWindowTitle(form.caption());
        sub->installEventFilter(this);
        // Each child window has its own connection and answers only for itself. When refresh()
        // activates the window of the form that is already active in the model, the comparison
        // below stops the signal from becoming another dispatch.
        connect(
            mdiArea_, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* activated) {
                if (activated != sub)
                    return;
                auto* view = qobject_cast<FormView*>(sub->widget());
                // the area brings its child back when the application is active again: an
                // open dialog keeps the keys all the same
                const Form* active = application_.activeForm();
                if (view && view->alive() && active != view->form() && !(active && active->modal()))
                    dispatch([this, view] { application_.activate(*view->form()); });
            });
        // as large as its content asks, but never beyond the area: nothing hides off its edges
        sub->adjustSize();
        // Each side is limited by itself: a content size of 1400x700 in a 1200x800 area becomes
        // 1200x700.
        sub->resize(sub->size().boundedTo(mdiArea_->viewport()->size()));
        sub->show();
    } else {
        view.setWindowTitle(form.caption());
        view.show();
    }
    view.syncFocus();
}

void Renderer::followVisibility(FormView& view)
{
    QWidget* window = windowOf(*view.form());
    if (!window)
        return;
    window->setVisible(view.form()->visible());
}

void Renderer::formVisibilityChanged(FormView& view)
{
    Form* form = view.form();
    // Hiding a modal form is what ends exec() in runModal(). A form hidden without a result counts
    // as cancelled.
    if (QPointer<QDialog> dialog = modalDialogs_.value(form); dialog && !form->visible()) {
        dialog->done(form->modalResult() != DialogResult::None ? form->modalResult()
                                                               : DialogResult::Cancel);
        return;
    }
    if (!form->modal())
        followVisibility(view);
}

// The entry is found by its view, and the form pointer serves only as a hash key and is not
// followed, so this also works while the form is being destroyed.
void Renderer::formGone(FormView& view)
{
    for (auto it = views_.begin(); it != views_.end(); ++it) {
        if (it.value().data() != &view)
            continue;
        modalDialogs_.remove(it.key());
        views_.erase(it);
        break;
    }
    QWidget* window =
        qobject_cast<QMdiSubWindow*>(view.parentWidget()) ? view.parentWidget() : &view;
    // Ends a running exec(), which would otherwise wait for a form that can no longer hide itself.
    if (auto* dialog = qobject_cast<QDialog*>(view.parentWidget()); dialog && dialog->isVisible())
        dialog->reject();
    window->hide();
    // Deletion waits for the event loop, since calls into the view or its window may still be on
    // the stack.
    window->deleteLater();
}

int Renderer::runModal(Form& form)
{
    FormView& view = ensureView(form);
    // A form already hidden is answered at once; the hide that would end exec() has already
    // happened.
    if (!form.visible())
        return form.modalResult() != DialogResult::None ? form.modalResult() : DialogResult::Cancel;
    ModalFormDialog dialog(*this, view, dialogParent());
    // Must precede exec(), because formVisibilityChanged() finds the dialog to end through this
    // entry.
    modalDialogs_.insert(&form, &dialog);
    view.syncAll();
    const int result = dialog.exec();
    if (view.alive()) {
        modalDialogs_.remove(&form);
        // The dialog is a local object and Qt deletes children with their parent, so the view is
        // handed back before the dialog goes out of scope. It stays in views_ for the next
        // showing.
        dialog.release(view);
    }
    return result == QDialog::Rejected ? DialogResult::Cancel : result;
}

FormView* Renderer::viewOf(const Form& form) const
{
    return views_.value(&form);
}

QWidget* Renderer::widgetOf(const Control& control) const
{
    FormView* view = control.form() ? views_.value(control.form()) : nullptr;
    return view ? view->widgetOf(control) : nullptr;
}

QWidget* Renderer::windowOf(const Form& form) const
{
    FormView* view = views_.value(&form);
    if (!view)
        return nullptr;
    if (QWidget* parent = view->parentWidget();
        qobject_cast<QMdiSubWindow*>(parent) || qobject_cast<QDialog*>(parent))
        return parent;
    return view->isWindow() ? view : nullptr;
}

QWidget* Renderer::dialogParent() const
{
    // A running modal dialog comes first: a new dialog over a window it blocks could end up behind
    // it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (Form* active = application_.activeForm())
        if (QWidget* window = windowOf(*active); window && window->isVisible())
            return window->window();
    if (mdiArea_)
        return mdiArea_->window();
    return QApplication::activeWindow();
}

FormView* Renderer::viewContaining(const QObject* object) const
{
    // Climbs the parents to the nearest view, so any inner widget of a control finds its form. A
    // view that is dead or no longer registered gives nullptr.
    for (const QObject* o = object; o; o = o->parent())
        if (auto* view = qobject_cast<FormView*>(const_cast<QObject*>(o)))
            return view->alive() && views_.value(view->form()) == view ? view : nullptr;
    return nullptr;
}

bool Renderer::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(watched, *static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        // The focus has already moved when this event comes, so it is passed on and corrected
        // afterwards rather than swallowed.
        focusArrived(watched, static_cast<QFocusEvent*>(event)->reason());
        return false;
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this type only, so it needs the same path as
    // a press.
    case QEvent::MouseButtonDblClick:
        return mousePressed(watched, *event);
    case QEvent::ContextMenu:
        return contextMenu(watched, *event);
    case QEvent::Close:
        return closeRequested(watched);
    default:
        return false;
    }
}

bool Renderer::keyPressed(QObject* watched, QKeyEvent& event)
{
    // Qt offers a key its widget ignored to the parent widgets too; without this test the model
    // would get the same press several times.
    if (watched != QApplication::focusWidget())
        return false;
    FormView* view = viewContaining(watched);
    if (!view || !view->alive() || !view->controlOf(watched))
        return false;
    const std::optional<VirtualKey> key = virtualKeyOf(event);
    if (!key)
        return false;
    // Routing the key runs model code that may close the form and destroy the view.
    QPointer<FormView> guard(view);
    const KeyOutcome outcome = application_.routeKey(key->key, key->shift, key->ch);
    refresh();
    if (!guard || !guard->alive())
        return true;
    // taken before any control, or the focus moved on the way: nothing is left for a widget
    if (!outcome.receiver || outcome.receiver != application_.focusedControl())
        return true;
    return KeyRouter::deliver(outcome, *key, guard->widgetOf(*outcome.receiver), watched);
}

void Renderer::focusArrived(QObject* watched, int reason)
{
    if (focusSyncing_ || refreshing_)
        return;
    FormView* view = viewContaining(watched);
    if (!view || !view->alive() || view->syncing())
        return;
    Control* control = view->controlOf(watched);
    Form* form = view->form();
    if (!control || control == form || control == form->activeControl())
        return;
    refusedOnPress_ = nullptr;
    // Moves for other reasons, such as Qt's own tab order, are not offered to the model and are
    // undone by syncFocus() below.
    if ((reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason) &&
        control->canFocus()) {
        dispatch([control] { control->form()->focusControl(control); });
        // the press that brought the focus here is spent: its checks ran and refused it
        if (reason == Qt::MouseFocusReason && application_.focusedControl() != control)
            refusedOnPress_ = control;
    }
    // the model refused, or the widget took the focus on its own: the model's control has it
    if (view->alive())
        view->syncFocus();
}

bool Renderer::mousePressed(QObject* watched, QEvent& event)
{
    FormView* view = viewContaining(watched);
    if (!view || !view->alive())
        return false;
    const QPoint position = static_cast<QMouseEvent&>(event).position().toPoint();
    if (auto* tabBar = qobject_cast<QTabBar*>(watched)) {
        auto* tabs = qobject_cast<QTabWidget*>(tabBar->parentWidget());
        auto* pages = tabs ? dynamic_cast<PageControl*>(view->controlOf(tabs)) : nullptr;
        const int index = tabBar->tabAt(position);
        if (!pages || index < 0)
            return false;
        auto* sheet = dynamic_cast<TabSheet*>(view->controlOf(tabs->widget(index)));
        if (sheet)
            dispatch([this, pages, sheet] { application_.setPage(*pages, *sheet); });
        // Swallowed even when no page was set, so the tab bar never switches ahead of the model.
        return true;
    }
    // Item views receive the mouse on their viewport, a child widget, so the control is looked up
    // through its parent.
    auto* itemView = qobject_cast<QAbstractItemView*>(watched->parent());
    if (!itemView || itemView->viewport() != watched)
        return false;
    Control* control = view->controlOf(itemView);
    // Read and cleared in one step: a refusal costs one press, and the next press on the same
    // control asks the model again.
    if (control && control == std::exchange(refusedOnPress_, nullptr))
        return true;
    const QModelIndex index = itemView->indexAt(position);
    if (auto* grid = dynamic_cast<DBGrid*>(control)) {
        dispatch([this, grid, index] {
            if (index.isValid())
                application_.clickCell(*grid, index.row(), index.column());
            else
                application_.focus(*grid);
        });
        return true;
    }
    if (auto* list = dynamic_cast<ListBox*>(control)) {
        if (index.isValid())
            dispatch([this, list, index] { application_.clickItem(*list, index.row()); });
        // Looked up again because the click may have closed the form. The sync also runs for a
        // press below the last item.
        if (FormView* again = viewContaining(watched))
            again->syncAll();
        return true;
    }
    return false;
}

bool Renderer::contextMenu(QObject* watched, QEvent& event)
{
    FormView* view = viewContaining(watched);
    Control* control = view && view->alive() ? view->controlOf(watched) : nullptr;
    PopupMenu* menu = control ? control->popupMenu() : nullptr;
    // Left unhandled, the event goes on to the parent widget, whose control is then asked for its
    // menu.
    if (!menu)
        return false;
    // measured on the widgets: the model's bounds need not be where the layout put them
    const QPoint formPoint =
        view->clientArea()->mapFromGlobal(static_cast<QContextMenuEvent&>(event).globalPos());
    dispatch([this, menu, formPoint] { application_.popup(*menu, formPoint); });
    return true;
}

bool Renderer::closeRequested(QObject* watched)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    FormView* view =
        sub ? qobject_cast<FormView*>(sub->widget()) : qobject_cast<FormView*>(watched);
    // Accepts a registered view in a child window or as a top-level window. Dialogs fail the casts
    // above and handle their own closing.
    if (!view || !view->alive() || views_.value(view->form()) != view ||
        (!sub && !view->isWindow()))
        return false;
    Form* form = view->form();
    dispatch([this, form] { application_.close(*form); });
    // the model hides the window itself when it agrees
    return true;
}

} // namespace host
