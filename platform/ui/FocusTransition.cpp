#include "FocusTransition.h"

#include "Application.h"
#include "Form.h"

#include <vector>

namespace platform::ui {

namespace {

// A handler may redirect a move that then redirects again; a ring of handlers that keep
// sending the focus round must end somewhere.
constexpr int maxHops = 16;

std::vector<Control*> containersEntered(Control* from, Control* to, Form& form)
{
    std::vector<Control*> entered;
    for (Control* c = to ? to->parent() : nullptr; c && c != &form && !c->contains(from);
         c = c->parent())
        entered.insert(entered.begin(), c);
    return entered;
}

} // namespace

void FocusTransition::request(Control* target)
{
    if (running_) {
        redirected_ = true;
        redirect_ = target;
        return;
    }
    run(target);
}

void FocusTransition::run(Control* target)
{
    running_ = true;
    error_ = nullptr;
    Control* to = target;
    for (int hops = 0; hops < maxHops && to != form_.activeControl(); ++hops)
        to = hop(to);
    running_ = false;
    redirected_ = false;
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

Control* FocusTransition::hop(Control* to)
{
    Control* from = form_.activeControl();
    redirected_ = false;
    target_ = to;
    auto takeRedirect = [&] {
        if (redirected_) {
            to = target_ = redirect_;
            redirected_ = false;
        }
    };
    try {
        if (from) {
            from->commitInput();
            takeRedirect();
            if (to == from) {
                from->focusArrived();
                return from;
            }
            runHandler(*from, false);
            from->focusLeft();
            takeRedirect();
        }
        for (Control* c = from ? from->parent() : nullptr; c && c != &form_ && !c->contains(to);
             c = c->parent()) {
            runHandler(*c, false);
            takeRedirect();
        }
        if (to == from) {
            from->focusArrived();
            return from;
        }
    } catch (...) {
        keep(std::current_exception());
        // abandoned: the focus stays, or lands where the handler put it
        if (!redirected_)
            return from;
        if (redirect_ == from) {
            // put back on purpose: the input is selected again, as on any arrival
            from->focusArrived();
            return from;
        }
        to = target_ = redirect_;
        redirected_ = false;
    }
    enterPhase(from, to);
    if (redirected_) {
        redirected_ = false;
        return redirect_;
    }
    return form_.activeControl();
}

void FocusTransition::enterPhase(Control* from, Control* to)
{
    form_.setActiveControlSilently(to);
    if (to)
        to->focusArrived();
    form_.notifyObservers(to ? *to : static_cast<Control&>(form_), ControlChange::Focus);
    try {
        // a redirect asked for here takes effect once the focus has fully arrived, so every
        // enter the control gets is matched by an exit
        for (Control* c : containersEntered(from, to, form_))
            runHandler(*c, true);
        if (to)
            runHandler(*to, true);
    } catch (...) {
        keep(std::current_exception());
    }
}

void FocusTransition::runHandler(Control& control, bool enter)
{
    auto& handler = enter ? control.onEnter : control.onExit;
    if (handler)
        handler();
}

void FocusTransition::keep(std::exception_ptr error)
{
    if (!error_) {
        error_ = error;
        return;
    }
    // a second failure while the move settles is shown at once; the first goes to the caller
    try {
        std::rethrow_exception(error);
    } catch (...) {
        form_.application().reportCurrentException();
    }
}

} // namespace platform::ui
