#pragma once

#include <exception>

namespace platform::ui {

class Control;
class Form;

/// Carries out one focus move of a form, with its exit and enter handlers (see Form).
class FocusTransition {
public:
    explicit FocusTransition(Form& form) : form_(form) {}

    bool running() const { return running_; }
    /// The control the running move is heading for, redirects included.
    Control* target() const { return redirected_ ? redirect_ : target_; }
    /// Starts a move, or redirects the one running.
    void request(Control* target);

private:
    void run(Control* target);
    /// One move from the focused control; gives the next target when a handler redirected
    /// after the focus arrived, or the focused control itself when done.
    Control* hop(Control* target);
    void enterPhase(Control* from, Control* to);
    void runHandler(Control& control, bool enter);
    void keep(std::exception_ptr error);

    Form& form_;
    bool running_ = false;
    bool redirected_ = false;
    Control* redirect_ = nullptr;
    Control* target_ = nullptr;
    std::exception_ptr error_;
};

} // namespace platform::ui
