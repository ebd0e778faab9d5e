#pragma once

#include "Color.h"
#include "ControlChange.h"
#include "Keys.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class Form;
class PopupMenu;

/// A node of a form's control tree. The parent owns its children; a control is created with
/// `parent->add<Edit>("edtName")` and found with `form.find<Edit>("edtName")`.
class Control {
public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    /// Creates a child owned by this control. Its tab order is its place among the children.
    template <class T> T* add(const QString& name)
    {
        auto child = std::make_unique<T>();
        T* raw = child.get();
        adopt(std::move(child), name);
        return raw;
    }
    /// The descendant of that name and kind, or nullptr.
    template <class T = Control> T* find(const QString& name) const
    {
        return dynamic_cast<T*>(findControl(name));
    }
    Control* findControl(const QString& name) const;

    const QString& name() const { return name_; }
    Control* parent() const { return parent_; }
    /// The container the control lies directly in (its parent).
    Control* container() const { return parent_; }
    Form* form() const { return form_; }
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
    /// True when `other` is this control or lies inside it.
    bool contains(const Control* other) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    /// Visible, and shown by every ancestor (a tab sheet shows its children only while active).
    bool showing() const;
    /// Enabled, and every ancestor enabled.
    bool enabledInTree() const;

    Color color() const { return color_; }
    void setColor(Color color);
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    const QString& hint() const { return hint_; }
    void setHint(const QString& hint);
    int tabOrder() const { return tabOrder_; }
    void setTabOrder(int tabOrder) { tabOrder_ = tabOrder; }
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool tabStop) { tabStop_ = tabStop; }
    const QRect& bounds() const { return bounds_; }
    void setBounds(const QRect& bounds);
    /// A point of this control's client area in form coordinates (the renderer maps further).
    QPoint mapToForm(const QPoint& point) const;
    PopupMenu* popupMenu() const { return popupMenu_; }
    void setPopupMenu(PopupMenu* menu) { popupMenu_ = menu; }

    /// The kind of control can hold the input focus (inputs, grids, page controls).
    virtual bool focusable() const { return false; }
    /// A click puts the focus here (when it can take it).
    virtual bool focusedByClick() const { return focusable(); }
    /// Focusable, and it and every ancestor enabled and showing.
    bool canFocus() const;
    bool focused() const;
    /// Moves the input focus here, running exit and enter handlers (see Form::focusControl).
    void setFocus();

    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::function<void()> onClick;
    /// May change the key, or set it to 0 to discard it.
    std::function<void(Control&, int& key, ShiftState shift)> onKeyDown;
    /// May replace the character, or set it to a null QChar to discard it.
    std::function<void(Control&, QChar& ch)> onKeyPress;

    // --- steps of event dispatch, run by Application and Form --------------------------
    /// Before the exit handler: a data-bound input writes its text into its field (may throw).
    virtual void commitInput() {}
    /// The focus arrived, before the enter handlers run.
    virtual void focusArrived() {}
    /// After the focus left the control and its exit handler ran.
    virtual void focusLeft() {}
    /// The built-in reaction to a key after onKeyDown; true when it used the key.
    virtual bool keyDownDefault(int key, ShiftState shift) { return false; }
    /// The built-in reaction to a character after onKeyPress (insertion into an input).
    virtual void keyPressDefault(QChar ch) {}
    /// keyPressDefault only stands in for a text widget's own insertion: a renderer's widget
    /// inserts the character instead (see Application::routeKey).
    virtual bool widgetInsertsText() const { return false; }
    /// The built-in reaction to a click, before onClick.
    virtual void clickDefault() {}
    /// False for a container that does not show this child (inactive tab sheet).
    virtual bool showsChild(const Control& child) const { return true; }

protected:
    /// Tells the form's observers that something of this control changed.
    void notify(ControlChange change);
    virtual void adopted() {}

private:
    friend class Form;
    void adopt(std::unique_ptr<Control> child, const QString& name);

    QString name_;
    Control* parent_ = nullptr;
    Form* form_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
    bool enabled_ = true;
    bool visible_ = true;
    Color color_ = Color::Window;
    QString caption_;
    QString hint_;
    int tabOrder_ = 0;
    bool tabStop_ = true;
    QRect bounds_;
    PopupMenu* popupMenu_ = nullptr;
};

} // namespace platform::ui
