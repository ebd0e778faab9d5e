/*
 * Lets the user pick one row from a record set shown in a read-only table, with a search line when
 * the kind is Search. Search and starting position both work by selecting a table row, and choose
 * reads that row back after the dialog is accepted. The width is measured from the columns when
 * the dialog is shown, since it depends on the final style and font.
 */
#include "host/PickListDialog.h"

#include "host/DialogButtons.h"
#include "host/RecordSetTableModel.h"
#include "platform/data/RecordSet.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace host {

PickListDialog::PickListDialog(Kind kind, const QString& title, platform::data::RecordSet& rows,
                               const QStringList& fieldNames, QWidget* parent)
    : QDialog(parent), model_(new RecordSetTableModel(rows, fieldNames, this)),
      table_(new QTableView(this))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("PickListDialog"));
    auto* layout = new QVBoxLayout(this);
    if (kind == Kind::Search) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("Procurar:"), this));
        search_ = new QLineEdit(this);
        line->addWidget(search_);
        layout->addLayout(line);
        // textEdited reports the user's typing and not text set by code, so a search starts from
        // typing alone.
        connect(search_, &QLineEdit::textEdited, this, &PickListDialog::findText);
    }
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    // The row height follows the font: a 14-pixel line gives rows of 20 pixels.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->resizeColumnsToContents();
    // after sizing: a stretched last section would keep the default width as its least
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_);
    addAcceptCancel(*this, *layout, QStringLiteral("OK"));
    connect(table_, &QTableView::doubleClicked, this, &QDialog::accept);
    // The record number serves directly as a row number; a negative one, meaning no current
    // record, starts at the first row.
    const int start = rows.recNo() >= 0 ? rows.recNo() : 0;
    if (model_->rowCount() > 0)
        table_->selectRow(start);
    // the clerk types what to look for at once
    if (search_)
        search_->setFocus();
}

void PickListDialog::showEvent(QShowEvent* event)
{
    // measured once shown, with the style and font it is shown in
    sizeToColumns();
    QDialog::showEvent(event);
}

// Adds up the wider of heading and contents for each column, then the space around the table, and
// keeps the result within the screen.
void PickListDialog::sizeToColumns()
{
    const QAbstractItemView& cells = *table_; // the view, where the hint is public
    int columns = 0;
    for (int c = 0; c < model_->columnCount(); ++c)
        columns +=
            std::max(table_->horizontalHeader()->sectionSizeHint(c), cells.sizeHintForColumn(c));
    const QMargins margins = layout()->contentsMargins();
    // The frame counts on both sides, and room for the vertical scroll bar is reserved even when
    // it is not shown, so its appearing does not cover the last column.
    columns += 2 * table_->frameWidth() + table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
               margins.left() + margins.right();
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The width stays between 320 pixels and nine tenths of the screen: on a screen 1024 wide,
    // columns needing 1000 are cut to 921. The height is 360 unless nine tenths of the screen is
    // less.
    resize(qBound(320, columns, room.width() * 9 / 10), qMin(360, room.height() * 9 / 10));
}

// Gives the row number in the table; cancelling and accepting without a current row both give no
// value.
std::optional<int> PickListDialog::choose()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return current.row();
}

void PickListDialog::findText(const QString& text)
{
    // An empty text is contained in every string and would jump to the first row, so clearing the
    // line leaves the selection alone.
    if (text.isEmpty())
        return;
    // Each search starts again at the top and takes the first row with a match in one of its
    // columns, ignoring case. Changing the text can therefore move the selection upwards, and a
    // text not found leaves it where it was.
    for (int row = 0; row < model_->rowCount(); ++row)
        for (int column = 0; column < model_->columnCount(); ++column)
            if (model_->index(row, column).data().toString().contains(text, Qt::CaseInsensitive)) {
                // selectRow also moves the current index, which is what choose reads.
                table_->selectRow(row);
                return;
            }
}

} // namespace host
