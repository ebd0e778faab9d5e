#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QListWidget;

namespace host {

/// A list of rows to tick for the multiple selection.
class MultiSelectDialog : public QDialog {
    Q_OBJECT

public:
    MultiSelectDialog(const QString& title, const QStringList& rows, const QList<int>& checked,
                      QWidget* parent);

    /// Runs the dialog; the rows ticked, or none when cancelled.
    std::optional<QList<int>> choose();
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
};

} // namespace host
