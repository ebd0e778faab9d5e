#include "host/MultiSelectDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace host {

MultiSelectDialog::MultiSelectDialog(const QString& title, const QStringList& rows, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("MultiSelectDialog"));
    auto* layout = new QVBoxLayout(this);
    for (const QString& row : rows) {
        auto* item = new QListWidgetItem(row, list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(360, 320);
}

QList<int> MultiSelectDialog::choose()
{
    if (exec() != QDialog::Accepted)
        return {};
    QList<int> chosen;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->checkState() == Qt::Checked)
            chosen.append(row);
    return chosen;
}

} // namespace host
