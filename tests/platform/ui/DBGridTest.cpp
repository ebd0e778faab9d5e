/*
 * Checks a grid bound to a record set: cell text, moves by key and click, in-place editing, and
 * adding and removing rows. Position is shared both ways: keys and clicks move the record set, and
 * moving the record set moves the grid's row. Handlers veto a step by throwing Abort, which must
 * leave the state as it was. The fixture has three records, two read-only columns before the
 * editable quantity, and an input after the grid to take the focus.
 */
#include "platform/ui/DBGrid.h"

#include "ItemRecords.h"
#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"

using namespace platform::ui;
using platform::data::RecordState;

namespace {

class DBGridTest : public UiFixture {
protected:
    std::unique_ptr<platform::data::RecordSet> items = makeItems(3);
    platform::data::DataSource dtsItens{"dtsItens", items.get()};
    Form form{app, "frmGrade"};
    DBGrid* dbgItens = form.add<DBGrid>("dbgItens");
    Edit* edtDepois = form.add<Edit>("edtDepois");
    QStringList columnExits;

    void SetUp() override
    {
        dbgItens->setDataSource(&dtsItens);
        dbgItens->addColumn("CDARVPROD", {}, true);
        dbgItens->addColumn("NMPRODUTO", {}, true);
        dbgItens->addColumn("QTTOTLANCTO");
        dbgItens->tabsMoveCells = true;
        dbgItens->dropUnmodifiedInsertOnExit = true;
        // Runs while the column being left is still selected, so the log holds the old column's
        // name, not the new one's.
        dbgItens->onColExit = [this] { columnExits << dbgItens->selectedField()->name(); };
        app.show(form);
    }
};

TEST_F(DBGridTest, ColumnsAndRowsFollowTheRecordSet)
{
    EXPECT_EQ(dbgItens->columnTitle(0), "Código");
    EXPECT_EQ(dbgItens->columnTitle(3 - 1), "Qtde");
    EXPECT_EQ(dbgItens->rowCount(), 3);
    // Row comes first, then column, both from zero: row 1, column 2 is the second record's
    // quantity. clickCell takes them in the same order.
    EXPECT_EQ(dbgItens->displayText(1, 2), "2.000,000");
    app.pressKey(Key::Down);
    EXPECT_EQ(items->recNo(), 1);
    items->last();
    EXPECT_EQ(dbgItens->currentRow(), 2);
    app.clickCell(*dbgItens, 0, 2);
    EXPECT_EQ(items->recNo(), 0);
    EXPECT_EQ(dbgItens->selectedField()->name(), "QTTOTLANCTO");
}

TEST_F(DBGridTest, ATextWithAnEditMaskShowsAsItsInputShowsIt)
{
    items->fieldByName("CDARVPROD").def().editMask = "99.999.9999;0; ";
    items->first();
    items->edit();
    // Stored without literals; the mask splits the nine digits into 2, 3 and 4 places, giving 03,
    // 001 and 0001.
    items->fieldByName("CDARVPROD").setString("030010001");
    items->post();
    items->moveTo(1);
    items->edit();
    items->fieldByName("CDARVPROD").setString("");
    items->post();
    // cellText reads the current record, so the set must be back on the first one; displayText
    // names its row itself.
    items->first();
    EXPECT_EQ(dbgItens->displayText(0, 0), "03.001.0001");
    EXPECT_EQ(dbgItens->cellText("CDARVPROD"), "03.001.0001");
    EXPECT_EQ(dbgItens->displayText(1, 0), "") << "an empty code shows no literals";
    EXPECT_EQ(dbgItens->displayText(0, 2), "1.000,000") << "other fields as before";
}

TEST_F(DBGridTest, TabMovesBetweenCellsRunningColumnExitThenLeavesTheGrid)
{
    app.pressKey(Key::Tab);
    app.pressKey(Key::Tab);
    EXPECT_EQ(dbgItens->selectedIndex(), 2);
    EXPECT_EQ(columnExits, QStringList({"CDARVPROD", "NMPRODUTO"}));
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), edtDepois) << "Tab past the last column leaves the grid";
    // The first Shift+Tab only returns to the grid, where column 2 is still selected; the second
    // steps from 2 to 1.
    app.pressKey(Key::Tab, ShiftState::withShift());
    app.pressKey(Key::Tab, ShiftState::withShift());
    EXPECT_EQ(dbgItens->selectedIndex(), 1);
}

TEST_F(DBGridTest, AbandonedColumnExitKeepsTheColumn)
{
    dbgItens->onColExit = [] { throw platform::Abort(); };
    app.pressKey(Key::Right);
    EXPECT_EQ(dbgItens->selectedIndex(), 0);
    EXPECT_TRUE(backend.errors().isEmpty());
}

TEST_F(DBGridTest, AColumnExitThatPutsTheGridOnAnotherColumnIsNotRunAgainByThatMove)
{
    dbgItens->setSelectedIndex(1);
    // Drops whatever the setup move logged, so the list holds only the exits caused by the key
    // below.
    columnExits.clear();
    // a check that fails puts the focus back on the quantity, then abandons
    dbgItens->onColExit = [this] {
        columnExits << dbgItens->selectedField()->name();
        // This move happens inside the exit handler; if it ran the handler again, the handler
        // would call itself. The result is column 2, neither the 1 it started from nor the 0 that
        // Left aimed at.
        dbgItens->setSelectedIndex(2);
        throw platform::Abort();
    };
    app.pressKey(Key::Left);
    EXPECT_EQ(columnExits, QStringList{"NMPRODUTO"});
    EXPECT_EQ(dbgItens->selectedIndex(), 2);
}

TEST_F(DBGridTest, TypingInACellEditsThroughTheInPlaceEditor)
{
    app.typeText("x");
    EXPECT_EQ(items->state(), RecordState::Browse) << "read-only column";
    dbgItens->setSelectedIndex(2);
    app.typeText("25");
    EXPECT_EQ(items->state(), RecordState::Edit);
    // The cell shows the editor's pending text, without the field's number format: "2" replaces
    // 1.000,000 and "5" is added to it.
    EXPECT_EQ(dbgItens->cellText("QTTOTLANCTO"), "25") << "the first key replaced the cell's text";
    EXPECT_EQ(dbgItens->cellText("CDARVPROD"), "01.001");
    app.pressKey(Key::Down);
    EXPECT_EQ(items->recNo(), 1);
    // Down has moved to the second record, so go back to read the value it posted.
    items->first();
    EXPECT_DOUBLE_EQ(items->fieldByName("QTTOTLANCTO").asFloat(), 25.0)
        << "moving the row wrote and posted";
    EXPECT_EQ(items->state(), RecordState::Browse);
}

TEST_F(DBGridTest, DownOnTheLastRowAsksToAppend)
{
    items->last();
    int asked = 0;
    items->beforeInsert = [&](platform::data::RecordSet&) {
        ++asked;
        throw platform::Abort(); // only the composition may add items
    };
    // On the last row there is nowhere to move, so Down tries to insert; the handler counts the
    // request and refuses it.
    app.pressKey(Key::Down);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(items->recordCount(), 3);
    EXPECT_EQ(items->state(), RecordState::Browse);
    EXPECT_TRUE(backend.log().isEmpty()) << "nothing shown";

    items->beforeInsert = nullptr;
    app.pressKey(Key::Down);
    EXPECT_EQ(items->state(), RecordState::Insert);
    app.pressKey(Key::Down);
    EXPECT_EQ(items->state(), RecordState::Insert) << "no second new row below an empty one";
    // The focus change triggers the drop because the fixture sets dropUnmodifiedInsertOnExit; the
    // count returns to 3.
    app.focus(*edtDepois);
    EXPECT_EQ(items->state(), RecordState::Browse)
        << "leaving the grid dropped the new row nobody typed into";
    EXPECT_EQ(items->recordCount(), 3);
}

TEST_F(DBGridTest, NewRowTypedIntoStaysWhenLeavingTheGrid)
{
    items->last();
    app.pressKey(Key::Down);
    dbgItens->setSelectedIndex(2);
    app.typeText("4");
    // Leaving the grid writes the editor's 4 to the field but does not post, so the record remains
    // in Insert, whereas moving to another row posts.
    app.focus(*edtDepois);
    EXPECT_EQ(items->state(), RecordState::Insert);
    EXPECT_DOUBLE_EQ(items->fieldByName("QTTOTLANCTO").asFloat(), 4.0);
}

TEST_F(DBGridTest, CtrlDeleteAsksToRemoveTheRecord)
{
    int asked = 0;
    items->beforeDelete = [&](platform::data::RecordSet&) {
        ++asked;
        throw platform::Abort();
    };
    app.pressKey(Key::Delete);
    EXPECT_EQ(asked, 0) << "Delete alone edits text, it removes no row";
    app.pressKey(Key::Delete, ShiftState::withCtrl());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(items->recordCount(), 3);
    items->beforeDelete = nullptr;
    // With the veto gone the same keys delete at once, taking the count from 3 to 2.
    app.pressKey(Key::Delete, ShiftState::withCtrl());
    EXPECT_EQ(items->recordCount(), 2);
}

TEST_F(DBGridTest, DrawingHandlerMayReplaceTheCellText)
{
    dbgItens->onDrawColumnCell = [](int row, const GridColumn& column, CellDrawing& drawing) {
        // Only the quantity cell of the second record is changed; other cells keep the default
        // drawing.
        if (column.fieldName == "QTTOTLANCTO" && row == 1) {
            drawing.defaultDrawing = false;
            drawing.image = QImage(16, 16, QImage::Format_RGB32);
            drawing.imageRect =
                QRect(drawing.rect.left() + 5, drawing.rect.top(), 16, drawing.rect.height());
        }
    };
    const CellDrawing drawn = dbgItens->drawCell(1, 2, QRect(100, 20, 60, 18));
    EXPECT_FALSE(drawn.defaultDrawing);
    // The left edge is 100 + 5 = 105; top 20 and height 18 come from the cell, and 16 is the
    // image's width.
    EXPECT_EQ(drawn.imageRect, QRect(105, 20, 16, 18));
    EXPECT_TRUE(dbgItens->drawCell(0, 2, QRect()).defaultDrawing);
}

} // namespace
