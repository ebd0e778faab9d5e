#pragma once

#include "Control.h"
#include "DialogResult.h"

#include <QList>
#include <memory>

namespace platform::ui {

class Application;
class FocusTransition;
class Menu;

/// What closing a form does with it.
enum class CloseAction { None, Hide, Free };

/// The window around a form: resizable, or a dialog of fixed size with only the close box
/// (its client area the form's bounds, when it has them).
enum class BorderStyle { Sizeable, Dialog };

/// The root of a control tree: a screen or a dialog. Keeps its own focused control.
///
/// Focus moves run, in order: the data-bound input's write into its field, the old control's
/// exit, the exits of the containers being left (innermost first), the enters of the containers
/// being entered (outermost first), the new control's enter. A handler that abandons (throws)
/// stops the move where it is: the focus stays, or goes where the handler put it before
/// abandoning; the exception then goes on to the caller. A focus request made while a move
/// runs redirects that move.
class Form : public Control {
public:
    Form(Application& application, const QString& name);
    ~Form() override;

    Application& application() const { return application_; }

    /// The control holding the form's focus, or nullptr.
    Control* activeControl() const { return activeControl_; }
    void focusControl(Control* target);
    /// True while a focus move runs.
    bool inFocusTransition() const;
    /// Where the focus is going: while a move runs, its target as the handlers have left it
    /// so far (a control being left is not the target unless a handler put the focus back);
    /// otherwise the focused control.
    Control* focusTarget() const;

    /// The next (or previous) focusable tab stop after `from`, depth-first by tab order over
    /// the containers, wrapping round; nullptr when the form has none. `from` may be nullptr.
    Control* nextTabStop(const Control* from, bool forward = true) const;
    /// The first (or last) focusable tab stop inside a container, or nullptr.
    Control* firstTabStop(const Control& container, bool forward = true) const;
    /// Every focusable tab stop in walking order.
    QList<Control*> tabStops() const;

    Menu* menu() const { return menu_; }
    void setMenu(Menu* menu) { menu_ = menu; }
    int modalResult() const { return modalResult_; }
    void setModalResult(int result) { modalResult_ = result; }
    bool modal() const { return modal_; }
    /// Asks the window to show in its normal state, neither minimised nor maximised; the
    /// renderer counts the requests.
    void showNormal() { ++normalRequests_; }
    int normalRequests() const { return normalRequests_; }
    bool destroying() const { return destroying_; }
    BorderStyle borderStyle = BorderStyle::Sizeable;

    /// Closes from code: runs onClose, then hides or releases the form.
    void close();

    /// The form's onKeyDown sees each key before the focused control's (and may change it).
    bool keyPreview = false;

    std::function<void()> onCreate;
    std::function<void()> onShow;
    std::function<void()> onActivate;
    std::function<void()> onDeactivate;
    std::function<void(CloseAction& action)> onClose;

    /// A renderer's (or test's) view of every change in the form; returns an id for removal.
    using Observer = std::function<void(Control& control, ControlChange change)>;
    int addObserver(Observer observer);
    void removeObserver(int id);
    void notifyObservers(Control& control, ControlChange change);

private:
    friend class Application;
    friend class FocusTransition;
    void setActiveControlSilently(Control* control);

    Application& application_;
    Control* activeControl_ = nullptr;
    std::unique_ptr<FocusTransition> transition_;
    Menu* menu_ = nullptr;
    int modalResult_ = DialogResult::None;
    int normalRequests_ = 0;
    bool modal_ = false;
    bool destroying_ = false;
    QList<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
};

} // namespace platform::ui
