#pragma once

#include "platform/ui/ControlChange.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QLineEdit;
class QMenuBar;
class QTabWidget;
class QTableView;

namespace platform::ui {
class Control;
class DBGrid;
class Edit;
class Form;
class MenuItem;
} // namespace platform::ui

namespace host {

class GridTableModel;
class Renderer;

/// The widgets of one platform form, kept in step with its controls: every change the model
/// reports is copied to the widget (text, enabled, visible, colour, focus, page, grid rows,
/// current row and column, pictures); what the user does in a widget goes back to the model
/// through the Renderer, one event at a time.
///
/// The view lives as long as its form: when the form is destroyed, the view lets go of every
/// control at once (alive() turns false) and asks the renderer to dispose of its window.
class FormView : public QWidget {
    Q_OBJECT

public:
    FormView(platform::ui::Form& form, Renderer& renderer);
    ~FormView() override;

    bool alive() const { return form_ != nullptr; }
    platform::ui::Form* form() const { return form_; }

    /// The control a widget (or one of its inner widgets) shows; nullptr when none or dead.
    platform::ui::Control* controlOf(const QObject* widget) const;
    QWidget* widgetOf(const platform::ui::Control& control) const;
    QAction* actionOf(const platform::ui::MenuItem& item) const;
    QTabWidget* tabWidgetOf(const platform::ui::Control& pageControl) const;
    /// Where the form's controls lie, below its menu bar: form points are relative to it.
    QWidget* clientArea() const { return content_; }

    /// Copies the state of every control to its widget.
    void syncAll();
    /// Gives the Qt focus to the widget of the model's focused control.
    void syncFocus();
    /// True while the view itself changes widgets (their signals are not user actions).
    bool syncing() const { return syncing_ > 0; }
    /// Controls were added after the view was built: build it again.
    bool needsRebuild() const { return needsRebuild_; }
    void rebuild();
    /// How many of the form's requests to show normal (Form::showNormal) the window followed.
    int normalRequestsFollowed = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Popups open below toolbar buttons at points the model measures in form coordinates:
    /// the buttons' laid-out places, and those of the containers holding them, go back to it.
    void copyToolbarPlacesToModel();
    // building (FormView.cpp)
    void build();
    QWidget* createWidget(platform::ui::Control& control, QWidget* parent);
    QWidget* createEdit(platform::ui::Edit& edit, QWidget* parent);
    /// Characters an input of this kind holds, for a width that follows the font.
    static int widthInCharacters(const platform::ui::Edit& edit);
    QWidget* createGrid(platform::ui::DBGrid& grid, QWidget* parent);
    void buildChildren(platform::ui::Control& container, QWidget& widget);
    void buildMenuBar();
    void addMenuItems(platform::ui::Control& parentItem, QWidget& menu);
    void map(platform::ui::Control& control, QWidget* widget);
    void formDestroyed();

    // model -> widget (FormViewSync.cpp)
    void changed(platform::ui::Control& control, platform::ui::ControlChange change);
    void syncControl(platform::ui::Control& control);
    void syncText(platform::ui::Control& control);
    /// A toolbar button's text: its caption, else its hint (screens give icon buttons a hint).
    static QString toolButtonText(const platform::ui::Control& button);
    void syncEnabled(platform::ui::Control& control);
    void syncVisible(platform::ui::Control& control);
    void syncColor(platform::ui::Control& control);
    void syncReadOnly(platform::ui::Control& control);
    void syncSelection(platform::ui::Control& control);
    void syncPage(platform::ui::Control& control);
    void syncGrid(platform::ui::DBGrid& grid);
    void syncMenuItem(platform::ui::MenuItem& item);

    // widget -> model
    void handOverText(QLineEdit* line);

    platform::ui::Form* form_;
    Renderer& renderer_;
    int observerId_ = 0;
    std::weak_ptr<struct FormGoneNotice> goneNotice_;
    QHash<const QObject*, platform::ui::Control*> controlByWidget_;
    QHash<const platform::ui::Control*, QWidget*> widgetByControl_;
    QHash<const platform::ui::MenuItem*, QAction*> actionByItem_;
    QHash<const platform::ui::DBGrid*, GridTableModel*> gridModels_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* content_ = nullptr;
    int syncing_ = 0;
    bool needsRebuild_ = false;
    bool built_ = false;
};

} // namespace host
