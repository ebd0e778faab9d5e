// Model -> widget: copies each change the form reports to the widget that shows it.
#include "erpclient/TBtnPesquisa.h"
#include "host/FormView.h"
#include "host/GridTableModel.h"
#include "host/InputLineEdit.h"
#include "host/MaskTranslation.h"
#include "host/Renderer.h"
#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Image.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/TabSheet.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace host {

using namespace platform::ui;

namespace {

// Marks a stretch of code as the view's own widget changes. It counts instead of setting a flag
// because guards nest: syncGrid() under changed() goes from 1 to 2 and back to 1, and syncing()
// stays true until the outer guard ends.
struct Syncing {
    int& depth;
    explicit Syncing(int& d) : depth(d) { ++depth; }
    ~Syncing() { --depth; }
};

// Takes colours from the application palette, so they follow the desktop theme. Window, and a
// value that matches no case, ends at the Base colour.
QColor backgroundOf(Color color)
{
    const QPalette palette = QApplication::palette();
    switch (color) {
    case Color::InfoBk:
        return palette.color(QPalette::ToolTipBase);
    case Color::BtnFace:
        return palette.color(QPalette::Button);
    case Color::Window:
        break;
    }
    return palette.color(QPalette::Base);
}

// The sheet's tab in its page control's tab widget, or -1.
int tabIndexOf(const FormView& view, const TabSheet& sheet)
{
    // A sheet without a page control, or one not yet mapped, gives -1, which callers must check
    // before using the index.
    QTabWidget* tabs = sheet.pageControl() ? view.tabWidgetOf(*sheet.pageControl()) : nullptr;
    QWidget* page = view.widgetOf(sheet);
    return tabs && page ? tabs->indexOf(page) : -1;
}

// Writes modifiers in the order Shift, Ctrl, Alt. Keys 112 to 123 become F1 to F12, so Shift and
// Ctrl with key 116 give "Shift+Ctrl+F5"; another key is used as a character code, so 65 gives
// "A". An empty shortcut gives an empty string.
QString shortcutText(const Shortcut& shortcut)
{
    if (shortcut.isEmpty())
        return {};
    QString text;
    if (shortcut.shift.shift)
        text += QStringLiteral("Shift+");
    if (shortcut.shift.ctrl)
        text += QStringLiteral("Ctrl+");
    if (shortcut.shift.alt)
        text += QStringLiteral("Alt+");
    if (shortcut.key >= 112 && shortcut.key <= 123)
        return text + QStringLiteral("F%1").arg(shortcut.key - 111);
    return text + QChar(shortcut.key);
}

} // namespace

void FormView::changed(Control& control, ControlChange change)
{
    if (!form_)
        return;
    if (change == ControlChange::Created) {
        needsRebuild_ = built_;
        return;
    }
    Syncing guard(syncing_);
    if (auto* item = dynamic_cast<MenuItem*>(&control)) {
        syncMenuItem(*item);
        return;
    }
    switch (change) {
    case ControlChange::Text:
        if (auto* grid = dynamic_cast<DBGrid*>(&control)) {
            if (GridTableModel* model = gridModels_.value(grid))
                model->currentCellChanged();
            break;
        }
        [[fallthrough]];
    case ControlChange::Picture:
    case ControlChange::Items:
        syncText(control);
        break;
    case ControlChange::Enabled:
        syncEnabled(control);
        break;
    case ControlChange::Visible:
        syncVisible(control);
        break;
    case ControlChange::ReadOnly:
        syncReadOnly(control);
        break;
    case ControlChange::Color:
        syncColor(control);
        break;
    case ControlChange::Hint:
        if (QWidget* w = widgetOf(control)) {
            w->setToolTip(control.hint());
            if (auto* tool = qobject_cast<QToolButton*>(w))
                tool->setText(toolButtonText(control));
        }
        break;
    case ControlChange::Focus:
        syncFocus();
        break;
    case ControlChange::Selection:
        syncSelection(control);
        break;
    case ControlChange::Data:
    case ControlChange::Column:
        if (auto* grid = dynamic_cast<DBGrid*>(&control))
            syncGrid(*grid);
        else
            syncText(control);
        break;
    case ControlChange::Page:
        syncPage(control);
        break;
    case ControlChange::Bounds:
    case ControlChange::Created:
        break;
    }
}

void FormView::syncAll()
{
    if (!form_)
        return;
    Syncing guard(syncing_);
    setWindowTitle(form_->caption());
    // Works on a copy of the keys. A hash has no fixed order, so syncing one control must not
    // depend on another having been synced before.
    const QList<const Control*> controls = widgetByControl_.keys();
    for (const Control* control : controls)
        syncControl(*const_cast<Control*>(control));
    for (auto it = actionByItem_.cbegin(); it != actionByItem_.cend(); ++it)
        syncMenuItem(*const_cast<MenuItem*>(it.key()));
}

void FormView::syncControl(Control& control)
{
    syncText(control);
    syncEnabled(control);
    // For the form, syncVisible() notifies the renderer; refreshing the contents is no reason for
    // that.
    if (&control != form_)
        syncVisible(control);
    syncReadOnly(control);
    syncColor(control);
    // Has to follow syncText(), which fills a list box with the items that are selected here.
    syncSelection(control);
    syncPage(control);
    if (QWidget* w = widgetOf(control); w && !control.hint().isEmpty())
        w->setToolTip(control.hint());
    if (auto* grid = dynamic_cast<DBGrid*>(&control))
        syncGrid(*grid);
}

QString FormView::toolButtonText(const Control& button)
{
    if (!button.caption().isEmpty())
        return button.caption();
    // Comes before the hint, so a TBtnPesquisa without a caption shows dots and keeps its hint for
    // the tooltip.
    if (dynamic_cast<const erpclient::TBtnPesquisa*>(&button))
        return QStringLiteral("...");
    return button.hint();
}

void FormView::syncText(Control& control)
{
    QWidget* widget = widgetOf(control);
    if (!widget)
        return;
    if (&control == form_) {
        setWindowTitle(control.caption());
        if (QWidget* frame = renderer_.windowOf(*form_); frame && frame != this)
            frame->setWindowTitle(control.caption());
    } else if (auto* edit = dynamic_cast<Edit*>(&control)) {
        auto* line = static_cast<InputLineEdit*>(widget);
        auto* masked = dynamic_cast<MaskEdit*>(edit);
        const bool hasMask = masked && !masked->mask().isEmpty();
        const MaskTranslation translation(hasMask ? masked->mask() : EditMask());
        const QString qtMask = hasMask ? translation.qtInputMask() : QString();
        // Qt gives its mask back in another form: remember the one applied
        if (line->property("qtMask").toString() != qtMask) {
            line->setInputMask(qtMask);
            line->setProperty("qtMask", qtMask);
        }
        // the field's size too, as typing in the model keeps to it
        if (!hasMask && edit->effectiveMaxLength() > 0)
            line->setMaxLength(edit->effectiveMaxLength());
        // a bound field's size is known once its record set opened
        line->setCharacters(widthInCharacters(*edit));
        const QString shown = hasMask ? translation.modelText(line->displayText()) : line->text();
        if (shown == edit->text())
            return;
        line->setText(hasMask ? translation.widgetText(edit->text()) : edit->text());
        // typing goes on where the model's typing would: over everything, or after the text
        if (edit->focused() && edit->allSelected())
            line->selectAll();
        else if (hasMask)
            line->setCursorPosition(translation.cursorAfter(edit->text()));
        else if (!edit->focused())
            line->setCursorPosition(0); // a text too long for the input shows from its start
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (auto* image = dynamic_cast<Image*>(&control))
            label->setPixmap(QPixmap::fromImage(image->picture()));
        else
            label->setText(control.caption());
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(control.caption());
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        radio->setText(control.caption());
    } else if (auto* tool = qobject_cast<QToolButton*>(widget)) {
        tool->setText(toolButtonText(control));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        auto* box = static_cast<ListBox*>(&control);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->item(i)->text());
        if (shown != box->items()) {
            list->clear();
            list->addItems(box->items());
        }
        syncSelection(control);
    } else if (auto* sheet = dynamic_cast<TabSheet*>(&control)) {
        if (const int index = tabIndexOf(*this, *sheet); index >= 0)
            tabWidgetOf(*sheet->pageControl())->setTabText(index, control.caption());
    }
}

void FormView::syncEnabled(Control& control)
{
    if (auto* sheet = dynamic_cast<TabSheet*>(&control)) {
        // a tab widget leaves a tab being disabled: it must go on showing the model's page
        if (PageControl* pages = sheet->pageControl())
            syncPage(*pages);
        return;
    }
    // The view itself is left enabled whatever the form's state.
    if (QWidget* widget = widgetOf(control); widget && widget != this)
        widget->setEnabled(control.enabled());
}

void FormView::syncVisible(Control& control)
{
    if (&control == form_) {
        renderer_.formVisibilityChanged(*this);
        return;
    }
    if (auto* sheet = dynamic_cast<TabSheet*>(&control)) {
        // A page's visibility belongs to the tab widget, so the sheet is shown or hidden through
        // its tab.
        if (PageControl* pages = sheet->pageControl())
            syncPage(*pages);
        return;
    }
    if (QWidget* widget = widgetOf(control))
        widget->setVisible(control.visible());
}

void FormView::syncReadOnly(Control& control)
{
    if (auto* edit = dynamic_cast<Edit*>(&control))
        if (auto* line = qobject_cast<QLineEdit*>(widgetOf(control)))
            line->setReadOnly(edit->readOnly());
}

// Limited to line edits, lists and tables, which paint their background with the Base role set
// here; other widgets keep the theme's colours.
void FormView::syncColor(Control& control)
{
    QWidget* widget = widgetOf(control);
    if (!widget || !(qobject_cast<QLineEdit*>(widget) || qobject_cast<QListWidget*>(widget) ||
                     qobject_cast<QTableView*>(widget)))
        return;
    QPalette palette = widget->palette();
    const QColor background = backgroundOf(control.color());
    // A palette holds separate colours per group; setting just the active one would bring back the
    // theme's colour in a disabled or inactive window.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    widget->setPalette(palette);
}

// Also called from the radio button's click handler without a guard. That is harmless for the loop
// of events, since setChecked() does not emit clicked.
void FormView::syncSelection(Control& control)
{
    if (auto* radio = dynamic_cast<RadioButton*>(&control)) {
        if (auto* button = qobject_cast<QRadioButton*>(widgetOf(control)))
            button->setChecked(radio->checked());
    } else if (auto* box = dynamic_cast<ListBox*>(&control)) {
        auto* list = qobject_cast<QListWidget*>(widgetOf(control));
        if (!list)
            return;
        // NoUpdate moves the current row without touching the selection, which the loop then sets
        // row by row. In a multi-select box the two can differ: row 2 can be current while rows 0
        // and 3 are selected.
        list->setCurrentRow(box->itemIndex(), QItemSelectionModel::NoUpdate);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(box->multiSelect() ? box->isSelected(i)
                                                          : i == box->itemIndex());
    }
}

void FormView::syncPage(Control& control)
{
    auto* pages = dynamic_cast<PageControl*>(&control);
    QTabWidget* tabs = pages ? tabWidgetOf(*pages) : nullptr;
    if (!tabs)
        return;
    // Tab states come first and the current page last, because QTabWidget moves to another tab
    // when the current one is disabled or hidden.
    for (TabSheet* sheet : pages->pages()) {
        if (const int index = tabIndexOf(*this, *sheet); index >= 0) {
            tabs->setTabEnabled(index, sheet->enabled());
            tabs->setTabVisible(index, sheet->visible());
        }
    }
    if (QWidget* page = pages->activePage() ? widgetOf(*pages->activePage()) : nullptr)
        tabs->setCurrentWidget(page);
}

void FormView::syncGrid(DBGrid& grid)
{
    auto* table = qobject_cast<QTableView*>(widgetOf(grid));
    GridTableModel* model = gridModels_.value(&grid);
    if (!table || !model)
        return;
    Syncing guard(syncing_);
    model->reload();
    // the widest text column (a name, a description) takes the room left
    platform::data::RecordSet* rows = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    int widest = -1;
    // With the strict comparison below, the first of equally long columns wins: String sizes 10,
    // 60 and 60 pick index 1. A size of 0 is not picked, and -1 remains if there is no candidate.
    int widestSize = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        table->setColumnHidden(c, !grid.columns().at(c).visible);
        // wide enough for its title and for the values of the first rows
        table->resizeColumnToContents(c);
        // The model's width is a minimum. With a width of 80, contents of 120 and a title of 90
        // plus 16, the column gets 120.
        table->setColumnWidth(
            c, std::max({grid.columns().at(c).width, table->columnWidth(c),
                         table->fontMetrics().horizontalAdvance(grid.columnTitle(c)) + 16}));
        platform::data::Field* field =
            rows ? rows->findField(grid.columns().at(c).fieldName) : nullptr;
        if (field && field->type() == platform::data::FieldType::String &&
            field->def().size > widestSize) {
            widest = c;
            widestSize = field->def().size;
        }
    }
    QHeaderView* header = table->horizontalHeader();
    // Without a text column to stretch, the last one fills the room. The loop resets the others
    // too, as an earlier sync may have stretched a different column.
    header->setStretchLastSection(widest < 0);
    for (int c = 0; c < grid.columnCount(); ++c)
        header->setSectionResizeMode(c,
                                     c == widest ? QHeaderView::Stretch : QHeaderView::Interactive);
    // With no current row or column the index is invalid, and the table's position stays as it is.
    const QModelIndex current = model->index(grid.currentRow(), grid.selectedIndex());
    if (current.isValid()) {
        table->setCurrentIndex(current);
        table->scrollTo(current);
    }
}

void FormView::syncMenuItem(MenuItem& item)
{
    QAction* action = actionOf(item);
    if (!action)
        return;
    QString text = item.caption();
    // QMenu shows what follows a tab character in the shortcut column, as in "Open", tab,
    // "Ctrl+O". This is display text; no key sequence is set on the action here.
    if (const QString keys = shortcutText(item.shortcut()); !keys.isEmpty())
        text += QLatin1Char('\t') + keys;
    action->setText(text);
    action->setEnabled(item.enabled());
    action->setVisible(item.visible());
    // Must precede setChecked(), which has no effect on an action that isn't checkable.
    action->setCheckable(item.checked());
    action->setChecked(item.checked());
}

// Does nothing unless this form is the active one, so a background form can't pull the focus away.
// It also stops if the target already has the focus, which leaves the user's text selection alone.
void FormView::syncFocus()
{
    if (!form_ || form_->application().activeForm() != form_)
        return;
    Control* focused = form_->activeControl();
    QWidget* target = focused ? widgetOf(*focused) : nullptr;
    if (!target || QApplication::focusWidget() == target)
        return;
    renderer_.setFocusSyncing(true);
    target->setFocus(Qt::OtherFocusReason);
    // QLineEdit selects its text by itself on Tab focus but not for OtherFocusReason, so the
    // model's selection is applied here.
    if (auto* edit = dynamic_cast<Edit*>(focused); edit && edit->allSelected())
        if (auto* line = qobject_cast<QLineEdit*>(target))
            line->selectAll();
    renderer_.setFocusSyncing(false);
}

} // namespace host
