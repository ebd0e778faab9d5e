/*
 * Shows a list of checkable rows and reports the ticked ones as indexes into the list of texts the
 * caller passed in.
 */
#include "host/MultiSelectDialog.h"

#include "host/DialogButtons.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace host {

MultiSelectDialog::MultiSelectDialog(const QString& title, const QStringList& rows,
                                     const QList<int>& checked, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("MultiSelectDialog"));
    auto* layout = new QVBoxLayout(this);
    for (int row = 0; row < rows.size(); ++row) {
        // Constructing the item with list_ appends it, so its row in the widget equals its index
        // in `rows`; choose() depends on that.
        auto* item = new QListWidgetItem(rows[row], list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(row) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list_);
    addAcceptCancel(*this, *layout, QStringLiteral("OK"));
    resize(360, 320);
}

// Accepting with nothing ticked gives an empty list, unlike nullopt for a cancel. Indexes come out
// ascending: `checked` {2, 0} accepted unchanged returns {0, 2}.
std::optional<QList<int>> MultiSelectDialog::choose()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    QList<int> chosen;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->checkState() == Qt::Checked)
            chosen.append(row);
    return chosen;
}

} // namespace host
