/*
 * Implements the tree that a form's controls make up: adding and finding children, state that
 * depends on ancestors, and focus. Setters return early when the value is unchanged, so the form's
 * observers hear of real changes only. Without a form, notify and setFocus do nothing.
 */
#include "Control.h"

#include "Form.h"

namespace platform::ui {

Control::~Control() = default;

// Name, parent, form and tab order are set before the adopted hooks run, the child's first and
// then this control's. Tab order is the count before insertion, so the first child gets 0.
void Control::adopt(std::unique_ptr<Control> child, const QString& name)
{
    child->name_ = name;
    child->parent_ = this;
    child->form_ = form_;
    child->tabOrder_ = int(children_.size());
    Control* raw = child.get();
    children_.push_back(std::move(child));
    raw->adopted();
    adopted();
    notify(ControlChange::Created);
}

// Searches depth first, ignoring case: a child's whole subtree comes before its next sibling, and
// the first match wins.
Control* Control::findControl(const QString& name) const
{
    for (const auto& child : children_) {
        if (child->name_.compare(name, Qt::CaseInsensitive) == 0)
            return child.get();
        if (Control* found = child->findControl(name))
            return found;
    }
    return nullptr;
}

bool Control::contains(const Control* other) const
{
    for (; other; other = other->parent_)
        if (other == this)
            return true;
    return false;
}

void Control::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    notify(ControlChange::Enabled);
}

void Control::setVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    notify(ControlChange::Visible);
}

bool Control::showing() const
{
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->visible_)
            return false;
        // Each parent is asked only about its direct child on this path.
        if (c->parent_ && !c->parent_->showsChild(*c))
            return false;
    }
    return true;
}

bool Control::enabledInTree() const
{
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return true;
}

void Control::setColor(Color color)
{
    if (color_ == color)
        return;
    color_ = color;
    notify(ControlChange::Color);
}

void Control::setCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    notify(ControlChange::Text);
}

void Control::setHint(const QString& hint)
{
    if (hint_ == hint)
        return;
    hint_ = hint;
    notify(ControlChange::Hint);
}

void Control::setBounds(const QRect& bounds)
{
    if (bounds_ == bounds)
        return;
    bounds_ = bounds;
    notify(ControlChange::Bounds);
}

QPoint Control::mapToForm(const QPoint& point) const
{
    QPoint result = point;
    // Stops before the root, whose own position is not added: point (1,1) in a control at (10,20)
    // inside a panel at (5,5) on the form gives (16,26).
    for (const Control* c = this; c && c->parent_; c = c->parent_)
        result += c->bounds_.topLeft();
    return result;
}

bool Control::canFocus() const
{
    return focusable() && form_ && enabledInTree() && showing();
}

bool Control::focused() const
{
    return form_ && form_->activeControl() == this;
}

void Control::setFocus()
{
    if (form_)
        form_->focusControl(this);
}

void Control::notify(ControlChange change)
{
    if (form_)
        form_->notifyObservers(*this, change);
}

} // namespace platform::ui
