#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::data {
class RecordSet;
}

namespace platform::ui {

class Form;
class MenuItem;
class PopupMenu;

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Cursor { Normal, Wait };

/// Everything that needs a person. The desktop implements it with Qt; HeadlessBackend
/// answers from a test's script.
class Backend {
public:
    virtual ~Backend() = default;

    virtual void showError(const QString& text) = 0;
    virtual void showInfo(const QString& text) = 0;
    /// A question; gives the button chosen (DialogResult::Yes = 6, No = 7, ...).
    virtual int ask(const QString& text, Buttons buttons) = 0;
    /// Runs a form modally; gives its modal result.
    virtual int runModal(Form& form) = 0;
    /// A lookup list over a record set's rows showing the given fields; the picked row or none.
    /// The caller shows its own text instead for an empty record set.
    virtual std::optional<int> pickList(const QString& title, platform::data::RecordSet& rows,
                                        const QStringList& fieldNames) = 0;
    /// A list for multiple selection, `checked` ticked to begin with; the chosen rows, or none
    /// when cancelled.
    virtual std::optional<QList<int>> multiSelect(const QString& title, const QStringList& rows,
                                                  const QList<int>& checked) = 0;
    /// The search dialog over a record set; the row found, or none.
    virtual std::optional<int> search(const QString& title, platform::data::RecordSet& rows,
                                      const QStringList& fieldNames) = 0;
    /// A popup menu opened at a form point; the command chosen, or nullptr.
    virtual MenuItem* popup(PopupMenu& menu, const QPoint& formPoint) = 0;
    virtual void showBusy(const QString& text) = 0;
    virtual void hideBusy() = 0;
    virtual void setCursor(Cursor cursor) = 0;
};

} // namespace platform::ui
