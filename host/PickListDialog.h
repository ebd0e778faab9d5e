#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QLineEdit;
class QTableView;

namespace platform::data {
class RecordSet;
}

namespace host {

class RecordSetTableModel;

/// A small dialog with a table over a record set's rows: the lookup list of a lookup button,
/// and with a search line the search dialog (typing moves to the first row whose shown
/// texts contain what was typed).
class PickListDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Pick, Search };

    PickListDialog(Kind kind, const QString& title, platform::data::RecordSet& rows,
                   const QStringList& fieldNames, QWidget* parent);

    /// Runs the dialog; the row chosen, or nothing when cancelled.
    std::optional<int> choose();
    QTableView* table() const { return table_; }
    QLineEdit* searchLine() const { return search_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void findText(const QString& text);
    /// Wide enough for every column, within the screen.
    void sizeToColumns();

    RecordSetTableModel* model_;
    QTableView* table_;
    QLineEdit* search_ = nullptr;
};

} // namespace host
