#pragma once

#include <QHash>
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <functional>

class QDialog;
class QKeyEvent;
class QWidget;

namespace platform::ui {
class Application;
class Control;
class Form;
} // namespace platform::ui

namespace host {

class FormView;

/// Shows the application's forms as Qt windows and carries the user's input to the model.
///
/// Forms the model shows become child windows of the multiple-document area (top-level
/// windows without one); modal forms run as dialogs. An application-wide event filter turns
/// key presses into virtual-key codes for the model's key path (message hook, key-down,
/// key-press), lets the widget edit the text only with the keys the model let through, and
/// gives focus moves and clicks to the model, putting the widget focus back where the model
/// refused the move.
class Renderer : public QObject {
public:
    explicit Renderer(platform::ui::Application& application);
    ~Renderer() override;

    platform::ui::Application& application() const { return application_; }
    /// Forms become child windows of this area from now on.
    void setMdiArea(QMdiArea* area) { mdiArea_ = area; }
    QMdiArea* mdiArea() const { return mdiArea_; }

    /// Runs a user action as one model event, then brings the windows in step with the model.
    bool dispatch(const std::function<void()>& action);
    /// Opens windows for forms shown since, rebuilds changed views, follows the active form
    /// and its focus.
    void refresh();
    /// Runs a form as a modal dialog until the model hides it; its modal result.
    int runModal(platform::ui::Form& form);

    FormView* viewOf(const platform::ui::Form& form) const;
    /// The widget that shows a control, or nullptr.
    QWidget* widgetOf(const platform::ui::Control& control) const;
    /// The window a form is shown in (child window, dialog or top-level view), or nullptr.
    QWidget* windowOf(const platform::ui::Form& form) const;
    /// The window dialogs should be centred on: the active form's, or the main window.
    QWidget* dialogParent() const;

    // called by FormView
    void formVisibilityChanged(FormView& view);
    void formGone(FormView& view);
    bool focusSyncing() const { return focusSyncing_ > 0; }
    void setFocusSyncing(bool on) { focusSyncing_ += on ? 1 : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormView* viewContaining(const QObject* object) const;
    FormView& ensureView(platform::ui::Form& form);
    /// A window the form asked to show normal again (Form::showNormal) is restored.
    void showNormalWhenAsked(FormView& view);
    void openWindow(FormView& view);
    void followVisibility(FormView& view);
    bool keyPressed(QObject* watched, QKeyEvent& event);
    void focusArrived(QObject* watched, int reason);
    bool mousePressed(QObject* watched, QEvent& event);
    bool contextMenu(QObject* watched, QEvent& event);
    bool closeRequested(QObject* watched);

    platform::ui::Application& application_;
    QPointer<QMdiArea> mdiArea_;
    QHash<const platform::ui::Form*, QPointer<FormView>> views_;
    QHash<const platform::ui::Form*, QPointer<QDialog>> modalDialogs_;
    int focusSyncing_ = 0;
    int refreshing_ = 0;
    /// A list or grid the model refused the focus to as a mouse press came: that press is done.
    const platform::ui::Control* refusedOnPress_ = nullptr;
};

} // namespace host
