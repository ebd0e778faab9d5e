/*
 * Arranges a container's existing widgets into Qt layouts by reading the form model, which it
 * leaves unchanged. apply() first singles out toolbars, which become one horizontal line; other
 * containers have their children filtered and ordered, grouped into Row values by bounds or by tab
 * order, and put in a two-column grid. widgetOf must give the same answer for a control
 * throughout, since controls without a widget are dropped once and later lookups are used
 * unchecked. The target widget must have no layout yet.
 */
#include "host/FormLayout.h"

#include "erpclient/TBtnPesquisa.h"
#include "erpclient/TDBNavigator.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace host {

using platform::ui::Control;

namespace {

bool isLabel(const Control& c)
{
    return dynamic_cast<const platform::ui::Label*>(&c);
}

// Takes the height left: a grid, pages or a list, or a box or panel holding one.
bool isStretching(const Control& c)
{
    if (dynamic_cast<const platform::ui::DBGrid*>(&c) ||
        dynamic_cast<const platform::ui::PageControl*>(&c) ||
        dynamic_cast<const platform::ui::ListBox*>(&c))
        return true;
    if (!dynamic_cast<const platform::ui::GroupBox*>(&c) &&
        !dynamic_cast<const platform::ui::Panel*>(&c))
        return false;
    // Recursive, so a panel holding a group box holding a grid stretches too; a box whose only
    // grid is hidden does not.
    return std::any_of(c.children().begin(), c.children().end(),
                       [](const auto& child) { return child->visible() && isStretching(*child); });
}

// A read-only input beside another one shows what that one's code stands for.
bool isCompanion(const Control& c)
{
    auto* edit = dynamic_cast<const platform::ui::Edit*>(&c);
    // Being out of the tab order is part of the test: a read-only input the user can tab to is
    // treated as an ordinary one.
    return edit && edit->readOnly() && !edit->tabStop();
}

bool isWide(const Control& c)
{
    return isStretching(c) || dynamic_cast<const platform::ui::Panel*>(&c) ||
           dynamic_cast<const platform::ui::GroupBox*>(&c);
}

bool isToolbar(const Control& container)
{
    if (!dynamic_cast<const platform::ui::Panel*>(&container) || container.children().empty())
        return false;
    // A hidden child of another kind does not spoil the toolbar, but one visible edit sends the
    // panel to the grid layout.
    return std::all_of(
        container.children().begin(), container.children().end(), [](const auto& child) {
            return dynamic_cast<const platform::ui::ToolButton*>(child.get()) || isLabel(*child) ||
                   dynamic_cast<const erpclient::TDBNavigator*>(child.get()) || !child->visible();
        });
}

struct Row {
    const Control* label = nullptr;
    QList<const Control*> items;
    bool wide = false;
};

QList<const Control*> placedChildren(const Control& container,
                                     const FormLayout::WidgetLookup& widgetOf)
{
    QList<const Control*> children;
    for (const auto& child : container.children())
        if (widgetOf(*child))
            children.append(child.get());
    const bool bounded =
        !children.isEmpty() && std::all_of(children.begin(), children.end(),
                                           [](const Control* c) { return !c->bounds().isEmpty(); });
    if (bounded)
        std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
            // The comparison is exact to the pixel: a control one pixel higher comes first even
            // when it sits further right.
            return a->bounds().top() != b->bounds().top() ? a->bounds().top() < b->bounds().top()
                                                          : a->bounds().left() < b->bounds().left();
        });
    // a lookup button sits right of the input it serves
    for (const Control* child : QList<const Control*>(children)) {
        const auto* button = dynamic_cast<const erpclient::TBtnPesquisa*>(child);
        if (!button || !button->Associate || !children.contains(button->Associate))
            continue;
        // Removal comes before the index is looked up, as it shifts what follows: [button, A, B]
        // with A as Associate becomes [A, B], then [A, button, B].
        children.removeOne(child);
        children.insert(children.indexOf(button->Associate) + 1, child);
    }
    return children;
}

// Where a row comes in the tab order: its first tab stop's place, else its first member's.
int tabPlace(const Row& row)
{
    // A tab stop that cannot take focus itself still counts when it has children. Without a usable
    // stop the lowest tab order in the row decides; callers pass rows with at least one item.
    for (const Control* item : row.items)
        if (item->tabStop() && (item->focusable() || !item->children().empty()))
            return item->tabOrder();
    int place = INT_MAX;
    for (const Control* item : row.items)
        place = std::min(place, item->tabOrder());
    return place;
}

// Rows in creation order (a label, then its inputs), sorted as the focus walks them.
QList<Row> rowsByOrder(const QList<const Control*>& children)
{
    QList<Row> rows;
    for (const Control* child : children) {
        if (isWide(*child)) {
            rows.append(Row{nullptr, {child}, true});
        } else if (isLabel(*child)) {
            rows.append(Row{child, {}, false});
        } else {
            // An input joins the row above until a label or wide control intervenes, so two inputs
            // after one label share its row.
            if (rows.isEmpty() || rows.last().wide)
                rows.append(Row{});
            rows.last().items.append(child);
        }
    }
    QList<std::pair<int, Row>> placed;
    // INT_MIN keeps a label-only row at the very start first. Rows with places 3, label only, 1
    // are placed as 3, 3, 1, and the stable sort gives 1, 3, 3 with the label still behind its
    // row.
    int previous = INT_MIN;
    for (const Row& row : rows) {
        // a row of only a label keeps its place after the row before
        const int place = row.items.isEmpty() ? previous : tabPlace(row);
        placed.append({place, row});
        previous = place;
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Row> sorted;
    for (const auto& [place, row] : placed)
        sorted.append(row);
    return sorted;
}

QList<Row> rowsByBounds(const QList<const Control*>& children)
{
    QList<Row> rows;
    int rowTop = 0;
    for (const Control* child : children) {
        const QRect b = child->bounds();
        // With a row top of 10, a control 20 high at top 18 is 8 down, within the limit of 10, and
        // joins; at top 40 it starts a new row. The distance is taken from the row's first
        // control, so small offsets do not add up along the row.
        if (rows.isEmpty() || b.top() - rowTop > qMax(4, b.height() / 2)) {
            rows.append(Row{});
            rowTop = b.top();
        }
        Row& row = rows.last();
        // Only a label that opens the row takes the label column; a later one, such as a unit
        // after an input, stays among the items.
        if (row.items.isEmpty() && !row.label && isLabel(*child))
            row.label = child;
        else
            row.items.append(child);
    }
    for (Row& row : rows)
        row.wide = !row.label && row.items.size() == 1 && isWide(*row.items.first());
    return rows;
}

void layOutToolbar(const Control& container, QWidget& widget,
                   const FormLayout::WidgetLookup& widgetOf)
{
    auto* layout = new QHBoxLayout(&widget);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    QList<QWidget*> trailing;
    for (const Control* child : placedChildren(container, widgetOf)) {
        if (isLabel(*child))
            trailing.append(widgetOf(*child));
        else
            layout->addWidget(widgetOf(*child));
    }
    // The stretch pushes the labels, held back above, to the right edge.
    layout->addStretch(1);
    for (QWidget* label : trailing)
        layout->addWidget(label);
}

} // namespace

void FormLayout::apply(const Control& container, QWidget& widget, const WidgetLookup& widgetOf)
{
    if (isToolbar(container)) {
        layOutToolbar(container, widget, widgetOf);
        return;
    }
    const QList<const Control*> children = placedChildren(container, widgetOf);
    const bool bounded = !children.isEmpty() && !children.first()->bounds().isEmpty() &&
                         std::all_of(children.begin(), children.end(),
                                     [](const Control* c) { return !c->bounds().isEmpty(); });
    const QList<Row> rows = bounded ? rowsByBounds(children) : rowsByOrder(children);

    auto* grid = new QGridLayout(&widget);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    bool anyStretch = false;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (row.wide) {
            grid->addWidget(widgetOf(*row.items.first()), r, 0, 1, 2);
            if (isStretching(*row.items.first())) {
                grid->setRowStretch(r, 1);
                anyStretch = true;
            }
            continue;
        }
        if (row.label)
            grid->addWidget(widgetOf(*row.label), r, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        bool expands = false;
        for (const Control* item : row.items) {
            QWidget* w = widgetOf(*item);
            // a companion names what the row holds and takes the rest of it; a labelled
            // read-only value (a total) keeps the width of its value
            if (isCompanion(*item) && (item != row.items.first() || !row.label))
                w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
            line->addWidget(w);
            expands = expands || w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
            if (isStretching(*item)) {
                grid->setRowStretch(r, 1);
                anyStretch = true;
            }
        }
        // Without an expanding item the spare width goes behind the last one, so inputs are not
        // pulled apart.
        if (!expands)
            line->addStretch(1);
        grid->addLayout(line, r, 1);
    }
    // The rows use indices 0 to size - 1, so this stretches an empty row below them and keeps them
    // at the top.
    if (!anyStretch)
        grid->setRowStretch(int(rows.size()), 1);
}

} // namespace host
