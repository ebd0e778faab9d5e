#pragma once

#include "Backend.h"
#include "Form.h"
#include "KeyOutcome.h"
#include "Keys.h"

#include <QList>
#include <functional>
#include <memory>

namespace platform::ui {

class DBGrid;
class ListBox;
class MenuItem;
class PageControl;
class TabSheet;

/// A key-down message as the application's message hook sees it.
struct KeyMessage {
    int key = 0; ///< the hook may change it; 0 discards the key
    ShiftState shift;
};

/// The one message hook of the application: a routine and the form it belongs to.
struct MessageHook {
    Form* owner = nullptr;
    std::function<void(KeyMessage& message, bool& handled)> routine;
};

/// Plays the host's event loop. Every user action goes through it as one event: a handler
/// that abandons silently (platform::Abort) ends the event without a message; any other error
/// shows its message through the backend. It keeps the forms and the active one.
class Application {
public:
    explicit Application(Backend& backend);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The application alive now (nullptr when none); for routines that have no form at hand.
    static Application* instance();
    Backend& backend() const { return backend_; }

    // --- forms -------------------------------------------------------------------------
    /// Creates a form the application owns (released when closed with CloseAction::Free or
    /// with the application), then runs its onCreate as one event.
    template <class T, class... Args> T& createForm(Args&&... args)
    {
        auto form = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& raw = *form;
        own(std::move(form));
        runCreate(raw);
        return raw;
    }
    const QList<Form*>& forms() const { return forms_; }
    Form* activeForm() const { return activeForm_; }
    /// Shows a form (onShow) and makes it the active one (onActivate); a form with no
    /// focused control then focuses its first tab stop.
    void show(Form& form);
    /// The user switches to another form (window).
    void activate(Form& form);
    /// Runs a form modally through the backend and gives its modal result.
    int showModal(Form& form);
    /// Closes a form: onClose decides (hide by default; Free releases an owned form).
    void close(Form& form);

    /// The control with the input focus: the active form's focused control.
    Control* focusedControl() const;

    // --- user actions, each dispatched as one event ------------------------------------
    void click(Control& control);
    /// The user puts the focus on a control; nothing happens when it cannot take it.
    void focus(Control& control);
    /// Types each character into the focused control as a key press (hook, key-down, key-press,
    /// insertion, change).
    void typeText(const QString& text);
    /// Focuses the control, then types.
    void typeInto(Control& control, const QString& text);
    void pressKey(int key, ShiftState shift = {});
    /// For a renderer whose widget edits text itself: runs one key from the desktop, typing
    /// `ch` (null for none) with the modifiers `shift` held, through the same path as pressKey
    /// and typeText (hook, menu shortcuts, the form's key preview, key-down, the model's own key
    /// actions, key-press), but a text input's insertion is left to the widget and reported
    /// instead.
    KeyOutcome routeKey(int key, ShiftState shift, QChar ch);
    void chooseMenu(MenuItem& item);
    /// The user picks a page tab: the page changes, then the page control's onChange runs.
    void setPage(PageControl& pages, TabSheet& page);
    /// The user clicks a grid cell.
    void clickCell(DBGrid& grid, int row, int column);
    /// The user clicks a list box item.
    void clickItem(ListBox& list, int index);
    /// The user closes a form's window.
    void closeForm(Form& form);

    /// Runs an action as one event: Abort ends it silently, other errors are shown.
    /// True when the action ran to its end.
    bool dispatch(const std::function<void()>& action);
    /// Shows the message of the exception being handled (nothing for Abort); rethrows what is
    /// no std::exception (such as a headless test's unexpected dialog).
    void reportCurrentException();

    // --- keyboard ----------------------------------------------------------------------
    void setMessageHook(Form* owner, std::function<void(KeyMessage&, bool&)> routine);
    void clearMessageHook();
    const MessageHook& messageHook() const { return hook_; }
    /// Modifiers held during the key being dispatched (the keyboard state).
    ShiftState keyboardState() const { return keyboardState_; }
    bool ctrlHeld() const { return keyboardState_.ctrl; }
    QChar decimalSeparator() const { return decimalSeparator_; }
    void setDecimalSeparator(QChar separator) { decimalSeparator_ = separator; }

    // --- messages and dialogs (through the backend) ------------------------------------
    void showError(const QString& text);
    void showInfo(const QString& text);
    int ask(const QString& text, Buttons buttons = Buttons::YesNo);
    void popup(PopupMenu& menu, const QPoint& formPoint);
    void setCursor(Cursor cursor);

private:
    friend class Form;
    void own(std::unique_ptr<Form> form);
    void runCreate(Form& form);
    void registerForm(Form& form);
    void unregisterForm(Form& form);
    /// The key path; with `widgetOutcome`, a text input's insertion is reported there instead.
    void dispatchKey(int key, ShiftState shift, QChar ch, KeyOutcome* widgetOutcome = nullptr);
    void releaseClosed();
    void activateWithoutDispatch(Form& form);

    Backend& backend_;
    QList<Form*> forms_;
    std::vector<std::unique_ptr<Form>> owned_;
    QList<Form*> toRelease_;
    Form* activeForm_ = nullptr;
    MessageHook hook_;
    ShiftState keyboardState_;
    QChar decimalSeparator_ = QLatin1Char(',');
    int dispatchDepth_ = 0;
};

} // namespace platform::ui
