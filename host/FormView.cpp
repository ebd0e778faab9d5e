/*
 * Builds a tree of Qt widgets for a platform form and hands user input back to the model. The
 * constructor registers an observer, then build() walks the control tree: createWidget() picks a
 * widget for a control and map() records the pair in the hashes that lookups, signal handlers and
 * the sync methods share. Signal handlers hold on to the widget, look up its control when the
 * event comes, and pass the call to the renderer's dispatch(). The observer also owns the notice
 * whose destruction leads to formDestroyed(), which empties the hashes and leaves form_ null.
 */
#include "host/FormView.h"

#include "erpclient/TBtnPesquisa.h"
#include "erpclient/TButtonFlat.h"
#include "erpclient/TDBNavigator.h"
#include "host/FormLayout.h"
#include "host/GridCellDelegate.h"
#include "host/GridTableModel.h"
#include "host/InputLineEdit.h"
#include "host/MaskTranslation.h"
#include "host/Renderer.h"
#include "platform/data/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/TabSheet.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace host {

using namespace platform::ui;

/// Lives inside the form's observer: the form destroys it with its observers, which tells the
/// view that every control is gone.
struct FormGoneNotice {
    std::function<void()> gone;
    // Fires once, when the last copy of the observer dies, since the copies share one notice. A
    // view that goes first empties `gone`, which makes this do nothing.
    ~FormGoneNotice()
    {
        if (gone)
            gone();
    }
};

namespace {

// These controls get no widget: createWidget() skips them, and menu items become actions in
// addMenuItems() instead.
bool isMenuControl(const Control& control)
{
    return dynamic_cast<const Menu*>(&control) || dynamic_cast<const MenuItem*>(&control) ||
           dynamic_cast<const PopupMenu*>(&control);
}

} // namespace

// Builds but does not call syncAll(), so leaf menu actions, for instance, stay without text until
// it or a reported change fills them in.
FormView::FormView(Form& form, Renderer& renderer) : form_(&form), renderer_(renderer)
{
    auto notice = std::make_shared<FormGoneNotice>();
    notice->gone = [this] { formDestroyed(); };
    // The member is a weak pointer: a shared one would keep the notice alive after the form
    // dropped its observers, and formDestroyed() would not run then.
    goneNotice_ = notice;
    observerId_ = form.addObserver(
        [this, notice](Control& control, ControlChange change) { changed(control, change); });
    setObjectName(form.name());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

FormView::~FormView()
{
    // Disarm the notice before removing the observer. The removal can destroy the notice, which
    // would otherwise call formDestroyed() on a view already in its destructor.
    if (auto notice = goneNotice_.lock())
        notice->gone = nullptr;
    if (form_)
        form_->removeObserver(observerId_);
}

// Runs from the notice's destructor while the form is going away, so it touches no control. With
// the hashes empty, a late widget signal gets nullptr from controlOf() and does nothing.
void FormView::formDestroyed()
{
    // Cleared first: changed(), syncAll() and rebuild() return early on null, and the destructor
    // then leaves the dead form alone.
    form_ = nullptr;
    controlByWidget_.clear();
    widgetByControl_.clear();
    actionByItem_.clear();
    // nothing may paint a grid whose record set is gone
    for (GridTableModel* model : std::as_const(gridModels_))
        delete model;
    gridModels_.clear();
    hide();
    // Kept last, as this asks the renderer to dispose of the window; nothing after it should rely
    // on the view.
    renderer_.formGone(*this);
}

// Climbs the QObject parents until a mapped one turns up, so a table's viewport leads to its grid.
// The climb stops short of the view, so the bare form area gives nullptr and not the form,
// although build() maps the view to it.
Control* FormView::controlOf(const QObject* widget) const
{
    for (const QObject* o = widget; o && o != this; o = o->parent())
        if (Control* control = controlByWidget_.value(o))
            return control;
    return nullptr;
}

QWidget* FormView::widgetOf(const Control& control) const
{
    return widgetByControl_.value(&control);
}

QAction* FormView::actionOf(const MenuItem& item) const
{
    return actionByItem_.value(&item);
}

QTabWidget* FormView::tabWidgetOf(const Control& pageControl) const
{
    return qobject_cast<QTabWidget*>(widgetOf(pageControl));
}

// Records the pair in both directions. Map a control once per build: a second widget would replace
// the first in one hash and leave a stale entry in the other.
void FormView::map(Control& control, QWidget* widget)
{
    controlByWidget_.insert(widget, &control);
    widgetByControl_.insert(&control, widget);
    widget->setObjectName(control.name());
}

void FormView::rebuild()
{
    if (!form_)
        return;
    // content_ and menuBar_ are siblings under the view, so each needs its own delete. The view,
    // its layout and its observer stay.
    delete content_;
    delete menuBar_;
    content_ = nullptr;
    menuBar_ = nullptr;
    controlByWidget_.clear();
    widgetByControl_.clear();
    actionByItem_.clear();
    // No delete here, unlike in formDestroyed(): each model is a child of its table and went with
    // content_.
    gridModels_.clear();
    build();
    syncAll();
}

void FormView::build()
{
    needsRebuild_ = false;
    setWindowTitle(form_->caption());
    content_ = new QWidget(this);
    // The form is mapped to the view itself, not to content_, so sync methods that would treat it
    // like a child control have to test for it.
    controlByWidget_.insert(this, form_);
    widgetByControl_.insert(form_, this);
    buildChildren(*form_, *content_);
    buildMenuBar();
    layout()->addWidget(content_);
    built_ = true;
}

void FormView::buildChildren(Control& container, QWidget& widget)
{
    for (const auto& child : container.children())
        createWidget(*child, &widget);
    // Comes after the loop because the layout finds the children's widgets through widgetOf(),
    // which gives nullptr for controls that got none.
    FormLayout::apply(container, widget, [this](const Control& c) { return widgetOf(c); });
}

// Takes the first type that matches, so the order counts where types derive from one another. Edit
// comes first, and syncText() relies on that when it casts an Edit's widget to InputLineEdit.
// Containers are mapped before their children are built and return early; other widgets are mapped
// at the end. A childless control of an unlisted type gets no widget, and the sync methods pass
// over it.
QWidget* FormView::createWidget(Control& control, QWidget* parent)
{
    if (isMenuControl(control))
        return nullptr;
    QWidget* widget = nullptr;
    if (auto* edit = dynamic_cast<Edit*>(&control)) {
        widget = createEdit(*edit, parent);
    } else if (auto* grid = dynamic_cast<DBGrid*>(&control)) {
        widget = createGrid(*grid, parent);
    } else if (dynamic_cast<Label*>(&control)) {
        widget = new QLabel(parent);
    } else if (dynamic_cast<erpclient::TDBNavigator*>(&control)) {
        widget = new QWidget(parent);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        const QList<std::pair<QStyle::StandardPixmap, void (erpclient::TDBNavigator::*)()>> moves{
            {QStyle::SP_MediaSkipBackward, &erpclient::TDBNavigator::First},
            {QStyle::SP_MediaSeekBackward, &erpclient::TDBNavigator::Prior},
            {QStyle::SP_MediaSeekForward, &erpclient::TDBNavigator::Next},
            {QStyle::SP_MediaSkipForward, &erpclient::TDBNavigator::Last}};
        for (const auto& [icon, move] : moves) {
            auto* button = new QToolButton(widget);
            button->setIcon(style()->standardIcon(icon));
            button->setAutoRaise(true);
            row->addWidget(button);
            // `move = move` makes a copy that outlives the local list, and C++17 lambdas can't
            // capture a structured binding by name.
            connect(button, &QToolButton::clicked, this, [this, widget, move = move] {
                if (auto* nav = dynamic_cast<erpclient::TDBNavigator*>(controlOf(widget)))
                    renderer_.dispatch([nav, move] { (nav->*move)(); });
            });
        }
    } else if (auto* button = dynamic_cast<ToolButton*>(&control)) {
        auto* tool = new QToolButton(parent);
        tool->setText(toolButtonText(*button));
        tool->setAutoRaise(!dynamic_cast<erpclient::TBtnPesquisa*>(button));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(tool, &QToolButton::clicked, this, [this, tool] {
            if (Control* c = controlOf(tool))
                renderer_.dispatch([this, c] { form_->application().click(*c); });
        });
        widget = tool;
    } else if (dynamic_cast<RadioButton*>(&control)) {
        auto* radio = new QRadioButton(parent);
        // Qt would otherwise uncheck sibling buttons by itself; which button is checked is the
        // model's decision.
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            if (Control* c = controlOf(radio))
                renderer_.dispatch([this, c] { form_->application().click(*c); });
            // Without auto-exclusion, a click on a checked button unchecks it, so the model's
            // state is copied back. The control is looked up again because the click may have
            // ended the form.
            if (Control* c = controlOf(radio))
                syncSelection(*c);
        });
        widget = radio;
    } else if (auto* list = dynamic_cast<ListBox*>(&control)) {
        auto* items = new QListWidget(parent);
        items->setSelectionMode(list->multiSelect() ? QAbstractItemView::MultiSelection
                                                    : QAbstractItemView::SingleSelection);
        connect(items, &QListWidget::currentRowChanged, this, [this, items](int row) {
            // Row changes made by the view while syncing are not user choices, and a row the model
            // already has needs no report.
            if (auto* l = dynamic_cast<ListBox*>(controlOf(items));
                l && !syncing() && row != l->itemIndex())
                renderer_.dispatch([l, row] { l->setItemIndex(row); });
        });
        widget = items;
    } else if (auto* image = dynamic_cast<Image*>(&control)) {
        auto* picture = new QLabel(parent);
        picture->setPixmap(QPixmap::fromImage(image->picture()));
        widget = picture;
    } else if (auto* pages = dynamic_cast<PageControl*>(&control)) {
        auto* tabs = new QTabWidget(parent);
        map(control, tabs);
        // A sheet's page is a plain QWidget; its caption, enabled and visible states are kept on
        // the tab by syncText() and syncPage().
        for (TabSheet* sheet : pages->pages()) {
            auto* page = new QWidget(tabs);
            map(*sheet, page);
            buildChildren(*sheet, *page);
            tabs->addTab(page, sheet->caption());
        }
        return tabs;
    } else if (dynamic_cast<GroupBox*>(&control)) {
        auto* group = new QGroupBox(parent);
        map(control, group);
        buildChildren(control, *group);
        return group;
    } else if (!control.children().empty() || dynamic_cast<Panel*>(&control)) {
        auto* frame = new QFrame(parent);
        map(control, frame);
        buildChildren(control, *frame);
        return frame;
    } else {
        return nullptr;
    }
    map(control, widget);
    return widget;
}

// Asks the mask first, then the maximum length, then the bound field. A maximum length of 8 gives
// 8; a text field of size 60 is over the limit of 40 and gives 30 for a read-only edit outside the
// tab order, else 16.
int FormView::widthInCharacters(const Edit& edit)
{
    int known = 0;
    if (auto* masked = dynamic_cast<const MaskEdit*>(&edit); masked && !masked->mask().isEmpty())
        known = int(masked->displayText().size());
    else if (edit.maxLength() > 0)
        known = edit.maxLength();
    else if (auto* bound = dynamic_cast<const DBEdit*>(&edit); bound && bound->field()) {
        const platform::data::Field* field = bound->field();
        if (field->type() == platform::data::FieldType::Float)
            known = 14;
        else if (field->type() == platform::data::FieldType::DateTime)
            known = 10;
        else
            known = field->def().size;
    }
    if (known > 0 && known <= 40)
        return known;
    // a long or unknown text: a read-only companion shows a name, an input rarely holds it all
    const bool companion = edit.readOnly() && !edit.tabStop();
    return companion ? 30 : 16;
}

QWidget* FormView::createEdit(Edit& edit, QWidget* parent)
{
    auto* line = new InputLineEdit(parent);
    line->setFrame(true);
    line->setCharacters(widthInCharacters(edit));
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // textEdited is emitted for user edits and not for setText(), so the view's own updates don't
    // come back through here.
    connect(line, &QLineEdit::textEdited, this, [this, line] { handOverText(line); });
    return line;
}

QWidget* FormView::createGrid(DBGrid& grid, QWidget* parent)
{
    auto* table = new QTableView(parent);
    // The table owns the model; gridModels_ just refers to it so that syncGrid() can reach it.
    auto* model = new GridTableModel(grid, table);
    gridModels_.insert(&grid, model);
    table->setModel(model);
    table->setItemDelegate(new GridCellDelegate(grid, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setAlternatingRowColors(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->verticalHeader()->setVisible(grid.showIndicator);
    table->horizontalHeader()->setVisible(grid.showTitles);
    table->horizontalHeader()->setStretchLastSection(true);
    // column widths follow the first rows, not a scan of the whole record set
    table->horizontalHeader()->setResizeContentsPrecision(100);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return table;
}

void FormView::buildMenuBar()
{
    // The form's assigned menu wins; without one, the first Menu among its direct children is
    // used.
    Menu* menu = form_->menu();
    if (!menu)
        for (const auto& child : form_->children())
            if ((menu = dynamic_cast<Menu*>(child.get())))
                break;
    if (!menu)
        return;
    menuBar_ = new QMenuBar(this);
    addMenuItems(*menu, *menuBar_);
    static_cast<QVBoxLayout*>(layout())->setMenuBar(menuBar_);
}

// Recurses through the item tree: an item with children becomes a submenu, and only a leaf reports
// a choice to the application. Both kinds are entered in the hashes so that syncMenuItem() can
// update them.
void FormView::addMenuItems(Control& parentItem, QWidget& menu)
{
    for (const auto& child : parentItem.children()) {
        auto* item = dynamic_cast<MenuItem*>(child.get());
        if (!item)
            continue;
        QAction* action = nullptr;
        if (!item->children().empty()) {
            auto* submenu = new QMenu(item->caption(), &menu);
            addMenuItems(*item, *submenu);
            action = submenu->menuAction();
        } else {
            action = new QAction(&menu);
            connect(action, &QAction::triggered, this, [this, action] {
                if (auto* i = dynamic_cast<MenuItem*>(controlOf(action)))
                    renderer_.dispatch([this, i] { form_->application().chooseMenu(*i); });
            });
        }
        menu.addAction(action);
        controlByWidget_.insert(action, item);
        actionByItem_.insert(item, action);
    }
}

// Turns a masked line's display text into the model's form with the same translation syncText()
// compares with, so the model's echo of typed text can be recognised as equal.
void FormView::handOverText(QLineEdit* line)
{
    auto* edit = dynamic_cast<Edit*>(controlOf(line));
    if (!edit || syncing())
        return;
    auto* masked = dynamic_cast<MaskEdit*>(edit);
    const QString text = masked && !masked->mask().isEmpty()
                             ? MaskTranslation(masked->mask()).modelText(line->displayText())
                             : line->text();
    renderer_.dispatch([edit, text] { edit->setUserText(text); });
}

void FormView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    copyToolbarPlacesToModel();
}

void FormView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    copyToolbarPlacesToModel();
}

void FormView::copyToolbarPlacesToModel()
{
    for (auto it = widgetByControl_.cbegin(); it != widgetByControl_.cend(); ++it) {
        if (!dynamic_cast<const erpclient::TButtonFlat*>(it.key()))
            continue;
        // Climbs from the button to the form's direct child, giving each level a place relative to
        // its parent. A button at (4, 2) in a panel at (0, 30) gets those coordinates, and the
        // panel its own, which add up to (4, 32) in the form.
        for (Control* c = const_cast<Control*>(it.key()); c && c->parent(); c = c->parent()) {
            QWidget* widget = widgetByControl_.value(c);
            // A parent without a parent is the form. Its widget is the whole view, menu bar
            // included, so content_ serves as the origin instead.
            QWidget* origin =
                c->parent()->parent() ? widgetByControl_.value(c->parent()) : content_;
            // mapTo() needs a real ancestor, so the climb ends where the widgets don't nest like
            // the controls.
            if (!widget || !origin || !origin->isAncestorOf(widget))
                break;
            // A Bounds change reported in answer is ignored by changed(), so this can't loop.
            c->setBounds(QRect(widget->mapTo(origin, QPoint(0, 0)), widget->size()));
        }
    }
}

} // namespace host
