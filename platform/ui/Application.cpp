/*
 * Turns user actions into events on forms and controls, and keeps track of which form is active.
 * Each action runs inside dispatch, which counts nesting, reports what a handler throws and, after
 * the outermost event, destroys the forms closed meanwhile. Keys take the longest path, in
 * dispatchKey: hook, menu shortcut, form preview, the control's key-down, its built-in action,
 * Tab, then key-press and insertion. forms_, toRelease_, activeForm_ and the hook hold plain
 * pointers, so unregisterForm must clear a form from all of them. Dialogs and messages go to the
 * backend.
 */
#include "Application.h"

#include "DBGrid.h"
#include "ListBox.h"
#include "Menu.h"
#include "MenuItem.h"
#include "PageControl.h"
#include "PopupMenu.h"
#include "TabSheet.h"
#include "platform/data/Abort.h"

#include <algorithm>

namespace platform::ui {

namespace {
// The application constructed last; a destructor clears it only when it still points to that
// object.
Application* current = nullptr;

// Keeps the count of nested events, so closed forms are released only once the outermost
// event is over (a handler of the form may still be on the stack).
struct DispatchDepth {
    // A reference to the application's counter, so leaving the scope by an exception lowers it as
    // well.
    int& depth;
    explicit DispatchDepth(int& d) : depth(d) { ++depth; }
    ~DispatchDepth() { --depth; }
};
} // namespace

Application::Application(Backend& backend) : backend_(backend)
{
    current = this;
}

Application::~Application()
{
    clearMessageHook();
    // The forms are destroyed here in the body, while the form lists and current still exist for
    // code that a form's destruction may run.
    owned_.clear();
    if (current == this)
        current = nullptr;
}

Application* Application::instance()
{
    return current;
}

// --- forms ------------------------------------------------------------------------------

void Application::own(std::unique_ptr<Form> form)
{
    owned_.push_back(std::move(form));
}

// Runs after the form is owned: when onCreate fails, the error is shown and createForm still
// returns the form.
void Application::runCreate(Form& form)
{
    if (form.onCreate)
        dispatch(form.onCreate);
}

void Application::registerForm(Form& form)
{
    forms_.append(&form);
}

void Application::unregisterForm(Form& form)
{
    forms_.removeAll(&form);
    toRelease_.removeAll(&form);
    if (activeForm_ == &form)
        activeForm_ = nullptr;
    if (hook_.owner == &form)
        clearMessageHook();
}

void Application::show(Form& form)
{
    // One event for all steps: if onShow throws, the form stays visible but is not activated.
    // showModal uses separate events instead, so there a failing onShow does not stop the form
    // from opening.
    dispatch([&] {
        form.setVisible(true);
        if (form.onShow)
            form.onShow();
        activateWithoutDispatch(form);
    });
}

void Application::activate(Form& form)
{
    dispatch([&] { activateWithoutDispatch(form); });
}

// The order matters to handlers: onDeactivate still sees the old form as active, onActivate
// already sees the new one. If onDeactivate throws, the old form stays active.
void Application::activateWithoutDispatch(Form& form)
{
    if (activeForm_ == &form)
        return;
    if (Form* previous = activeForm_; previous && previous->onDeactivate)
        previous->onDeactivate();
    activeForm_ = &form;
    if (form.onActivate)
        form.onActivate();
    if (!form.activeControl())
        if (Control* first = form.nextTabStop(nullptr))
            form.focusControl(first);
}

int Application::showModal(Form& form)
{
    Form* previous = activeForm_;
    form.modal_ = true;
    form.modalResult_ = DialogResult::None;
    form.setVisible(true);
    if (form.onShow)
        dispatch(form.onShow);
    dispatch([&] { activateWithoutDispatch(form); });
    int result = DialogResult::Cancel;
    // Whatever escapes the backend is passed on, but only after the modal state is undone, or the
    // form would stay visible and active.
    try {
        result = backend_.runModal(form);
    } catch (...) {
        form.modal_ = false;
        form.setVisible(false);
        activeForm_ = previous;
        throw;
    }
    form.modal_ = false;
    form.modalResult_ = result;
    form.setVisible(false);
    activeForm_ = previous;
    if (previous && previous->onActivate)
        dispatch(previous->onActivate);
    return result;
}

void Application::close(Form& form)
{
    // onClose receives the action by reference and may change it: None cancels the closing, and
    // without a handler the form is just hidden.
    CloseAction action = CloseAction::Hide;
    if (form.onClose)
        form.onClose(action);
    if (action == CloseAction::None)
        return;
    form.setVisible(false);
    if (activeForm_ == &form) {
        activeForm_ = nullptr;
        // The loop does not stop at the first match, so the visible form registered last wins:
        // with A, B and C registered and C closing, B becomes active. No onActivate runs for it.
        for (Form* other : forms_)
            if (other != &form && other->visible())
                activeForm_ = other;
    }
    if (action == CloseAction::Free) {
        toRelease_.append(&form);
        // Inside an event the release waits for the end of the outermost dispatch; a direct call
        // outside any event releases at once.
        if (dispatchDepth_ == 0)
            releaseClosed();
    }
}

void Application::releaseClosed()
{
    while (!toRelease_.isEmpty()) {
        // Taken off the list before it is destroyed, so changes to the list during destruction do
        // no harm. The pointer is only compared, and a form the application does not own is simply
        // dropped from the list.
        Form* form = toRelease_.takeFirst();
        auto owned = std::find_if(owned_.begin(), owned_.end(),
                                  [form](const auto& f) { return f.get() == form; });
        if (owned != owned_.end())
            owned_.erase(owned);
    }
}

Control* Application::focusedControl() const
{
    return activeForm_ ? activeForm_->activeControl() : nullptr;
}

// --- events -------------------------------------------------------------------------------

bool Application::dispatch(const std::function<void()>& action)
{
    bool completed = false;
    {
        // The inner block ends the count before the test below; otherwise the depth would never
        // read 0 there.
        DispatchDepth depth(dispatchDepth_);
        try {
            action();
            completed = true;
        } catch (...) {
            reportCurrentException();
        }
    }
    if (dispatchDepth_ == 0)
        releaseClosed();
    return completed;
}

void Application::reportCurrentException()
{
    try {
        // Throws the exception being handled again to sort it by type, so this may be called only
        // from within a catch block; elsewhere the bare throw terminates the program.
        throw;
    } catch (const Abort&) {
    } catch (const Error& error) {
        showError(error.message());
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    }
}

void Application::click(Control& control)
{
    dispatch([&] {
        if (!control.enabledInTree() || !control.showing())
            return;
        if (control.focusedByClick())
            control.form()->focusControl(&control);
        // The control's built-in action comes before onClick, so the handler sees its outcome.
        control.clickDefault();
        if (control.onClick)
            control.onClick();
    });
}

void Application::focus(Control& control)
{
    dispatch([&] {
        // a user cannot reach a disabled or hidden control
        if (control.canFocus())
            control.form()->focusControl(&control);
    });
}

void Application::typeText(const QString& text)
{
    for (QChar ch : text) {
        ShiftState shift;
        const int key = keyForChar(ch, shift);
        // Each character is an event of its own: an error on one is reported and the next is still
        // typed, into whatever has the focus by then.
        dispatch([&] { dispatchKey(key, shift, ch); });
    }
}

void Application::typeInto(Control& control, const QString& text)
{
    focus(control);
    // The focus may have been refused or moved on by a handler; typing then would reach another
    // control.
    if (focusedControl() == &control)
        typeText(text);
}

void Application::pressKey(int key, ShiftState shift)
{
    dispatch([&] { dispatchKey(key, shift, charForKey(key, shift)); });
}

KeyOutcome Application::routeKey(int key, ShiftState shift, QChar ch)
{
    KeyOutcome outcome;
    // a key whose handling failed half-way is spent
    if (!dispatch([&] { dispatchKey(key, shift, ch, &outcome); }))
        outcome.key = 0;
    return outcome;
}

void Application::dispatchKey(int key, ShiftState shift, QChar ch, KeyOutcome* widgetOutcome)
{
    // Publishes the modifiers for keyboardState() and ctrlHeld() while handlers run, and clears
    // them on every way out, exceptions included.
    struct HeldKeys {
        ShiftState& state;
        HeldKeys(ShiftState& s, ShiftState now) : state(s) { state = now; }
        ~HeldKeys() { state = {}; }
    } held(keyboardState_, shift);
    KeyOutcome ignored;
    KeyOutcome& outcome = widgetOutcome ? *widgetOutcome : ignored;

    // the message goes to the control that had the focus when it arrived, even when the hook
    // moved the focus on
    Control* const arrivedAt = activeForm_ ? activeForm_->activeControl() : nullptr;
    if (hook_.routine) {
        KeyMessage message{key, shift};
        bool handled = false;
        hook_.routine(message, handled);
        if (handled || message.key == 0)
            return;
        // Only a changed key gets a new character; otherwise the character that came with the key
        // is kept. The same holds after both key-down handlers.
        if (message.key != key) {
            key = message.key;
            ch = charForKey(key, shift);
        }
    }
    // Read after the hook, which may have activated another form. The control remembered above
    // counts only if it belongs to this form.
    Form* form = activeForm_;
    if (!form)
        return;
    if (form->menu())
        if (MenuItem* item = form->menu()->itemForShortcut(key, shift)) {
            if (item->onClick)
                item->onClick();
            return;
        }
    Control* target = arrivedAt && arrivedAt->form() == form ? arrivedAt : form->activeControl();
    Control& receiver = target ? *target : *form;
    outcome.receiver = &receiver;
    outcome.widgetInserts = widgetOutcome && receiver.widgetInsertsText();
    // With no focused control the form itself is the receiver, and the last test keeps its
    // onKeyDown from running twice. Handlers change the key in place: 0 ends it, and one that
    // turns Enter into Tab makes the focus move on below.
    if (form->keyPreview && form->onKeyDown && &receiver != form) {
        const int before = key;
        form->onKeyDown(*form, key, shift);
        if (key == 0)
            return;
        if (key != before)
            ch = charForKey(key, shift);
    }
    if (receiver.onKeyDown) {
        const int before = key;
        receiver.onKeyDown(receiver, key, shift);
        if (key == 0)
            return;
        if (key != before)
            ch = charForKey(key, shift);
    }
    outcome.key = key;
    if (receiver.keyDownDefault(key, shift)) {
        outcome.carriedOut = true;
        return;
    }
    // Reached only when the receiver did not use Tab itself. The search starts from the control
    // focused now, since a handler may have moved the focus, and Shift reverses it.
    if (key == Key::Tab && !shift.ctrl) {
        outcome.carriedOut = true;
        if (Control* next = form->nextTabStop(form->activeControl(), !shift.shift))
            form->focusControl(next);
        return;
    }
    if (ch.isNull())
        return;
    if (receiver.onKeyPress) {
        receiver.onKeyPress(receiver, ch);
        if (ch.isNull())
            return;
    }
    // Recorded after onKeyPress, so a widget that inserts text itself gets the character as the
    // handler left it.
    outcome.ch = ch;
    if (!outcome.widgetInserts)
        receiver.keyPressDefault(ch);
}

void Application::chooseMenu(MenuItem& item)
{
    dispatch([&] {
        if (item.available() && item.onClick)
            item.onClick();
    });
}

void Application::setPage(PageControl& pages, TabSheet& page)
{
    dispatch([&] {
        if (!pages.enabledInTree() || !pages.showing() || !page.enabled() || !page.visible() ||
            pages.activePage() == &page)
            return;
        pages.setActivePage(&page);
        // Checked again because the page control may not have ended on the requested page;
        // onChange runs only for a change that took effect.
        if (pages.activePage() == &page && pages.onChange)
            pages.onChange();
    });
}

void Application::clickCell(DBGrid& grid, int row, int column)
{
    dispatch([&] {
        if (!grid.canFocus())
            return;
        grid.form()->focusControl(&grid);
        // Changing the focus can run handlers that keep or move it elsewhere; the row and column
        // then stay as they were. clickItem follows the same rule.
        if (!grid.focused())
            return;
        grid.moveToRow(row);
        grid.setSelectedIndex(column);
    });
}

void Application::clickItem(ListBox& list, int index)
{
    dispatch([&] {
        if (!list.canFocus())
            return;
        list.form()->focusControl(&list);
        if (!list.focused())
            return;
        list.clickItem(index);
        if (list.onClick)
            list.onClick();
    });
}

void Application::closeForm(Form& form)
{
    dispatch([&] { close(form); });
}

// --- keyboard -------------------------------------------------------------------------------

void Application::setMessageHook(Form* owner, std::function<void(KeyMessage&, bool&)> routine)
{
    // There is one hook, so setting it replaces the one before. The owner is kept so that
    // unregisterForm can drop the routine together with its form.
    hook_.owner = owner;
    hook_.routine = std::move(routine);
}

void Application::clearMessageHook()
{
    hook_ = {};
}

// --- messages -------------------------------------------------------------------------------

void Application::showError(const QString& text)
{
    backend_.showError(text);
}

void Application::showInfo(const QString& text)
{
    backend_.showInfo(text);
}

int Application::ask(const QString& text, Buttons buttons)
{
    return backend_.ask(text, buttons);
}

void Application::popup(PopupMenu& menu, const QPoint& formPoint)
{
    // Runs before the menu opens, so the handler can still adjust the items. Nothing here is
    // wrapped in dispatch: an error from either handler goes to the caller.
    if (menu.onPopup)
        menu.onPopup();
    MenuItem* chosen = backend_.popup(menu, formPoint);
    if (chosen && chosen->available() && chosen->onClick)
        chosen->onClick();
}

void Application::setCursor(Cursor cursor)
{
    backend_.setCursor(cursor);
}

} // namespace platform::ui
