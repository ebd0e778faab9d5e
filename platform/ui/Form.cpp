/*
 * Holds a form's focus entry point, its tab-order searches and its observer list. Focus requests
 * are checked here and handed to the FocusTransition, which stores the new focus through
 * setActiveControlSilently and then notifies the observers. The tab-stop searches share one
 * depth-first walk, rebuilt at each call, so nothing has to be invalidated when controls or their
 * tab order change.
 */
#include "Form.h"

#include "Application.h"
#include "FocusTransition.h"
#include "platform/data/Abort.h"

#include <algorithm>

namespace platform::ui {

namespace {

// Children in tab order; creation order breaks ties.
std::vector<Control*> inTabOrder(const Control& container)
{
    std::vector<Control*> children;
    children.reserve(container.children().size());
    for (const auto& child : container.children())
        children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
        return a->tabOrder() < b->tabOrder();
    });
    return children;
}

// Appends the descendants in pre-order, each container ahead of its own children; the starting
// container itself is left out.
void walk(const Control& container, std::vector<const Control*>& order)
{
    for (Control* child : inTabOrder(container)) {
        order.push_back(child);
        walk(*child, order);
    }
}

bool isTabStop(const Control& control)
{
    return control.tabStop() && control.canFocus();
}

} // namespace

Form::Form(Application& application, const QString& name)
    : application_(application), transition_(std::make_unique<FocusTransition>(*this))
{
    form_ = this;
    name_ = name;
    setTabStop(false);
    setVisible(false);
    application_.registerForm(*this);
}

Form::~Form()
{
    // members of a derived screen (its data sources among them) are gone already
    destroying_ = true;
    application_.unregisterForm(*this);
    // children_ belongs to the base class and would otherwise outlive observers_ and transition_;
    // clearing it here destroys the controls while the form's own members still exist.
    children_.clear();
}

void Form::focusControl(Control* target)
{
    if (target && target->form() != this) {
        target->form()->focusControl(target);
        return;
    }
    // Thrown before any move starts, so the current focus and a running move stay untouched. A
    // null target passes and clears the focus.
    if (target && !target->canFocus())
        throw Error(
            QStringLiteral("O controle %1 não pode receber o foco: está desabilitado ou invisível.")
                .arg(target->name()));
    transition_->request(target);
}

bool Form::inFocusTransition() const
{
    return transition_->running();
}

Control* Form::focusTarget() const
{
    return transition_->running() ? transition_->target() : activeControl_;
}

void Form::setActiveControlSilently(Control* control)
{
    activeControl_ = control;
}

QList<Control*> Form::tabStops() const
{
    std::vector<const Control*> order;
    walk(*this, order);
    QList<Control*> stops;
    for (const Control* c : order)
        if (isTabStop(*c))
            stops.append(const_cast<Control*>(c));
    return stops;
}

Control* Form::nextTabStop(const Control* from, bool forward) const
{
    std::vector<const Control*> order;
    walk(*this, order);
    const int count = int(order.size());
    if (count == 0)
        return nullptr;
    const auto at = std::find(order.begin(), order.end(), from);
    // An unknown or null start sits just outside the list, so the first step lands on index 0
    // going forward or count - 1 going back.
    int start = at == order.end() ? (forward ? -1 : count) : int(at - order.begin());
    for (int step = 1; step <= count; ++step) {
        // Adding count keeps the index non-negative: with 4 controls, one step back from 0 gives
        // -1, then 3. The last step returns to the start, which is excluded, so a lone tab stop
        // yields nullptr.
        const int i = ((start + (forward ? step : -step)) % count + count) % count;
        if (order[i] != from && isTabStop(*order[i]))
            return const_cast<Control*>(order[i]);
    }
    return nullptr;
}

Control* Form::firstTabStop(const Control& container, bool forward) const
{
    std::vector<const Control*> order;
    walk(container, order);
    if (!forward)
        std::reverse(order.begin(), order.end());
    for (const Control* c : order)
        if (isTabStop(*c))
            return const_cast<Control*>(c);
    return nullptr;
}

void Form::close()
{
    application_.close(*this);
}

int Form::addObserver(Observer observer)
{
    observers_.append({nextObserverId_, std::move(observer)});
    return nextObserverId_++;
}

void Form::removeObserver(int id)
{
    observers_.removeIf([id](const auto& entry) { return entry.first == id; });
}

void Form::notifyObservers(Control& control, ControlChange change)
{
    if (destroying_)
        return;
    for (const auto& entry : observers_)
        entry.second(control, change);
}

} // namespace platform::ui
