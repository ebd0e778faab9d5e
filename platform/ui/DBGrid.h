#pragma once

#include "CellDrawing.h"
#include "Control.h"
#include "DataSourceBinding.h"
#include "GridColumn.h"
#include "platform/data/DataSource.h"

#include <QList>

namespace platform::data {
class Field;
}

namespace platform::ui {

/// A grid over a data source: one row per record (current row = current record), one column
/// per GridColumn, a current column, and an in-place editor for the current cell.
///
/// Keys: Up/Down move the record (posting a pending edit first; a new row nobody typed into is
/// dropped); Down on the last row asks the record set to append; Left/Right (and Tab, Shift+Tab
/// with `tabsMoveCells`) change the column, Tab leaving the grid after the last column; Ctrl+Delete
/// asks the record set to remove the record; Escape cancels the pending insert or edit.
/// The first character typed into an editable cell opens the record for editing.
class DBGrid : public Control, public platform::data::DataLink {
public:
    platform::data::DataSource* dataSource() const { return binding_.source(); }
    void setDataSource(platform::data::DataSource* source);

    GridColumn& addColumn(const QString& fieldName, const QString& title = {},
                          bool readOnly = false);
    const QList<GridColumn>& columns() const { return columns_; }
    GridColumn& column(int index) { return columns_[index]; }
    int columnCount() const { return int(columns_.size()); }
    /// Index of the column bound to a field (case-insensitive), -1 when none.
    int columnIndex(const QString& fieldName) const;
    QString columnTitle(int index) const;

    int rowCount() const;
    int currentRow() const; ///< the record set's current record, -1 when none
    int selectedIndex() const { return selectedIndex_; }
    /// Changes the current column, running onColExit first (an abandoned exit keeps it) and
    /// onColEnter after.
    void setSelectedIndex(int index);
    /// The field of the current column, or nullptr.
    platform::data::Field* selectedField() const;
    /// Moves to a record (posting or dropping the pending row as Up/Down do).
    void moveToRow(int row);

    /// Text of the in-place editor (what the user typed into the current cell).
    const QString& editorText() const { return editorText_; }
    bool editorModified() const { return editorModified_; }
    /// The text the grid shows for a field in the current row: the editor's while the user
    /// is typing in that column, otherwise the field's display text.
    QString cellText(const QString& fieldName) const;
    /// The text shown in any cell (field display text).
    QString displayText(int row, int column) const;
    /// Writes the editor's text into the current cell's field (a bad value raises its error).
    void commitEditor();

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    bool editable = true;                    ///< cells can be edited
    bool tabsMoveCells = false;              ///< Tab moves between cells
    bool dropUnmodifiedInsertOnExit = false; ///< leaving the grid drops a new row nobody typed into
    bool showTitles = true;
    bool showIndicator = true;

    std::function<void()> onColEnter;
    std::function<void()> onColExit;
    /// Lets a screen paint a cell itself; the renderer asks through drawCell.
    std::function<void(int row, const GridColumn& column, CellDrawing& drawing)> onDrawColumnCell;
    CellDrawing drawCell(int row, int column, const QRect& rect);

    bool focusable() const override { return true; }
    void commitInput() override;
    void focusLeft() override;
    bool keyDownDefault(int key, ShiftState shift) override;
    void keyPressDefault(QChar ch) override;

    // DataLink
    void dataChanged() override;
    void stateChanged() override;
    void updateRecord() override;
    bool focusField(const QString& fieldName) override;

private:
    platform::data::RecordSet* recordSet() const;
    bool cellEditable() const;
    void loadEditor();
    bool leaveRow(); ///< true when it dropped the pending new row
    void moveRows(int delta);
    void append();
    void remove();

    DataSourceBinding binding_{*this, *this};
    QList<GridColumn> columns_;
    int selectedIndex_ = 0;
    bool leavingColumn_ = false; ///< the column exit handler is running
    bool readOnly_ = false;
    QString editorText_;
    bool editorModified_ = false;
    bool rowTyped_ = false; ///< the user typed into the pending row
    bool appendedByGrid_ = false;
    int loadedRow_ = -1;
};

} // namespace platform::ui
