/*
 * Follows a withdrawal from its header to its items: leaving the header for the grid multiplies
 * the product's composition by the header quantity into cdsItemRetAcab, and the tests check the
 * rows, prices, stock questions and refusals that follow. `include` starts a new withdrawal and
 * alterMesaOfThreeDaysAgo opens a posted one; both return with the screen ready for further keys.
 * In the grid, Tab leaves a cell and Down posts the row, and several tests depend on that
 * difference. Header changes take effect only when the focus moves to the grid.
 */
#include "ModuleFixture.h"
#include "platform/ui/Keys.h"

namespace {

namespace Key = platform::ui::Key;
using platform::data::RecordSet;
using platform::data::RecordState;
using platform::ui::ShiftState;
using platform::ui::DialogResult::No;
using platform::ui::DialogResult::Yes;

// The tests count on the compositions behind these codes: 030010001 gives 8 items and 030010003
// gives 12.
const char* const mesa = "030010001";
const char* const cadeira = "030010002";
const char* const armario = "030010003";

// A clerk includes a withdrawal in a branch, fills its header and leaves it for the items.
class ItemsTest : public ModuleTest {
protected:
    TfrmRetProdAcab& listBranch(const QString& branch)
    {
        TfrmRetProdAcab& screen = openScreen();
        listEveryWithdrawalWhenTheFilterOpens();
        chooseBranch(screen, branch);
        return screen;
    }

    // Does not check the outcome: a header that is refused keeps the focus and builds no items,
    // and some tests want exactly that. An empty quantity leaves the input untouched.
    TfrmRetProdAcab& include(const QString& branch, const QString& product, const QString& quantity)
    {
        TfrmRetProdAcab& screen = listBranch(branch);
        app->click(*screen.sbtIncluir);
        app->typeInto(*screen.dbeProdAcab, product);
        app->typeInto(*screen.medCdTipoReti, "01");
        if (!quantity.isEmpty())
            app->typeInto(*screen.dbQuantidade, quantity);
        // Leaving the header for the grid runs its final checks and then builds the items.
        app->focus(*screen.dbgItens);
        return screen;
    }

    /// The clerk clicks an item's quantity cell and types over it.
    void typeQuantity(TfrmRetProdAcab& screen, int row, const QString& text)
    {
        // The column is found by name, so the order of the grid's columns does not matter. The
        // text stays in the cell's editor until the test sends Tab or Down.
        app->clickCell(*screen.dbgItens, row, screen.dbgItens->columnIndex("QTTOTLANCTO"));
        app->typeText(text);
    }

    /// The clerk rubs out what an input shows and types a new text.
    void retype(platform::ui::Edit& input, const QString& text)
    {
        app->focus(input);
        // The length is read once, so the number of Backspaces is fixed and the loop ends even if
        // the input refuses them. The focus stays in the input, and the new text is not yet taken
        // into the record.
        for (qsizetype i = input.text().size(); i > 0; --i)
            app->pressKey(Key::Backspace);
        app->typeText(text);
    }

    /// The Mesa × 1 of three days ago, inside the window, opened for alteration.
    TfrmRetProdAcab& alterMesaOfThreeDaysAgo()
    {
        TfrmRetProdAcab& screen = listBranch("0001");
        RecordSet& list = screen.cdsRetiProdAcab;
        const QDate wanted = erpclient::session().DataProc("0001").date().addDays(-3);
        // Relies on there being one withdrawal on that day, as the loop goes on through the list
        // after clicking a match.
        for (int row = 0; row < list.recordCount(); ++row)
            if (valueAt(list, row, "DTMOVIESTQ").toDateTime().date() == wanted)
                app->clickCell(*screen.dbgPadrao, row, 0);
        app->click(*screen.sbtAlterar);
        return screen;
    }

    // The focus change is what applies the quantity; `retype` alone would leave the items as they
    // were.
    void leaveHeaderWithQuantity(TfrmRetProdAcab& screen, const QString& quantity)
    {
        retype(*screen.dbQuantidade, quantity);
        app->focus(*screen.dbgItens);
    }

    // Reads by row number rather than through the current record, and as text, so two snapshots
    // can be compared exactly.
    static QStringList column(RecordSet& rows, const char* field)
    {
        QStringList values;
        for (int row = 0; row < rows.recordCount(); ++row)
            values << rows.valueAt(row, rows.fieldByName(field).index()).toString();
        return values;
    }

    static QVariant valueAt(RecordSet& rows, int row, const char* field)
    {
        return rows.valueAt(row, rows.fieldByName(field).index());
    }
};

TEST_F(ItemsTest, LeavingTheHeaderMakesOneItemPerComponentInTheCompositionsOrder)
{
    TfrmRetProdAcab& screen = include("0001", armario, "5");

    RecordSet& items = screen.cdsItemRetAcab;
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    // The codes are not in ascending order: the rows must follow the composition, and a list
    // sorted by product would fail here.
    EXPECT_EQ(column(items, "CDPRODUTO"),
              (QStringList{"000001", "000013", "000014", "000018", "000004", "000011", "000012",
                           "000020", "000021", "000005", "000015", "000017"}));
    EXPECT_EQ(column(items, "NRSEQUITEM"),
              (QStringList{"0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "0009",
                           "0010", "0011", "0012"}));
    EXPECT_EQ(column(items, "IDTIPOMOVI"), QStringList(12, "3"));
    EXPECT_EQ(column(items, "IDORDEMCLC"), QStringList(12, "9"));
    // the screws come in boxes of 100: one box is 100 screws of stock
    EXPECT_DOUBLE_EQ(valueAt(items, 3, "QTTOTLANCTO").toDouble(), 1);
    EXPECT_DOUBLE_EQ(valueAt(items, 3, "QTLANCTOEST").toDouble(), 100);
    // The fourth row is product 000018, yet its CDPRODMOVI is 000010, in whose unit the 100 above
    // is counted.
    EXPECT_EQ(valueAt(items, 3, "CDPRODMOVI").toString(), "000010");
    // a branch with warehouses prices its items only when their origin is known
    EXPECT_TRUE(valueAt(items, 0, "VRUNILANCTO").isNull());
    EXPECT_EQ(items.state(), RecordState::Browse);
    // The flag lives in the unit, not in the screen, so one left set would still be there after
    // the items are built.
    EXPECT_FALSE(retProdAcabUnit().boInsere);
    EXPECT_TRUE(screen.sbtConfirmar->enabled());
}

TEST_F(ItemsTest, ABranchWithoutWarehousesOrLotsPricesEachItemFromItsPosition)
{
    TfrmRetProdAcab& screen = include("0002", mesa, "1");

    RecordSet& items = screen.cdsItemRetAcab;
    ASSERT_EQ(items.recordCount(), 8);
    for (int row = 0; row < items.recordCount(); ++row) {
        SCOPED_TRACE(row);
        const double cost = valueAt(items, row, "VRUNILANCTO").toDouble();
        // Needed beside the product below: with a cost of zero, a total of zero would match any
        // quantity.
        EXPECT_GT(cost, 0);
        EXPECT_DOUBLE_EQ(valueAt(items, row, "VRTOTLANCTO").toDouble(),
                         cost * valueAt(items, row, "QTTOTLANCTO").toDouble());
    }
}

TEST_F(ItemsTest, TheHeaderQuantityMustBeGivenAndAboveZero)
{
    struct Case {
        const char* typed;
        // Null for a quantity that is accepted.
        const char* error;
        int items;
    } const cases[] = {
        {"", "Quantidade deve ser informada.", 0},
        {"0", "Quantidade deve ser maior que zero.", 0},
        {"0,5", nullptr, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case needs a new inclusion, so the round begun by the framework, or by the previous
        // case, is closed first.
        TearDown();
        SetUp();
        backend.clearLog();
        TfrmRetProdAcab& screen = include("0001", armario, c.typed);
        if (c.error) {
            EXPECT_EQ(backend.errors(), QStringList{c.error});
            EXPECT_EQ(focusedName(*app), "dbQuantidade");
        } else {
            EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
            // Half a cabinet takes 9 of the first component, that is 18 for a whole one. The comma
            // is the decimal separator.
            EXPECT_DOUBLE_EQ(valueAt(screen.cdsItemRetAcab, 0, "QTTOTLANCTO").toDouble(), 9);
        }
        // A refused header builds nothing, not even part of the composition.
        EXPECT_EQ(screen.cdsItemRetAcab.recordCount(), c.items);
    }
}

TEST_F(ItemsTest, LeavingAnUnchangedHeaderKeepsWhatWasTypedInTheGrid)
{
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    typeQuantity(screen, 0, "2");
    app->pressKey(Key::Tab);
    // Into the header and out again without a change: a rebuild here would put the computed
    // quantity back over the typed 2.
    app->focus(*screen.dbQuantidade);
    app->focus(*screen.dbgItens);

    EXPECT_DOUBLE_EQ(valueAt(screen.cdsItemRetAcab, 0, "QTTOTLANCTO").toDouble(), 2);

    // a changed quantity builds the items again
    app->typeInto(*screen.dbQuantidade, "2");
    app->focus(*screen.dbgItens);
    // One table takes 1.5 of the first component, so two take 3. The 2 typed in the grid is given
    // up with the old rows.
    EXPECT_DOUBLE_EQ(valueAt(screen.cdsItemRetAcab, 0, "QTTOTLANCTO").toDouble(), 3);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(ItemsTest, AlteringTheQuantityRescalesTheItemsOfThePostedWithdrawal)
{
    TfrmRetProdAcab& screen = alterMesaOfThreeDaysAgo();
    const QStringList loaded = column(screen.cdsItemRetAcab, "QTTOTLANCTO");
    ASSERT_FALSE(loaded.isEmpty());

    // A visit without a change comes first, to show that going through the input is not itself a
    // reason to rescale.
    app->focus(*screen.dbQuantidade);
    app->focus(*screen.dbgItens);
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0) << "an unchanged quantity touches nothing";

    app->typeInto(*screen.dbQuantidade, "2");
    app->focus(*screen.dbgItens);
    const QStringList doubled = column(screen.cdsItemRetAcab, "QTTOTLANCTO");
    ASSERT_EQ(doubled.size(), loaded.size());
    // The posted withdrawal is for one table, so going to 2 doubles each row against its own
    // loaded value.
    for (int row = 0; row < loaded.size(); ++row)
        EXPECT_DOUBLE_EQ(doubled[row].toDouble(), 2 * loaded[row].toDouble()) << row;
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

// Its own suite: it alters the Mesa of three days ago in the head office, and cancels.
class AlterationTest : public ItemsTest {};

TEST_F(AlterationTest, ACancelledRescaleLeavesTheItemsAsPostedAndTheNextOneRescalesAgain)
{
    TfrmRetProdAcab& screen = alterMesaOfThreeDaysAgo();
    const QStringList loaded = column(screen.cdsItemRetAcab, "QTTOTLANCTO");
    ASSERT_FALSE(loaded.isEmpty());
    leaveHeaderWithQuantity(screen, "2");
    // Noted before the warehouse is changed, as the value the cancel has to bring back.
    const QString warehouse = screen.cdsItemAcabado.fieldByName("CDALMOXARIFE").asString();
    app->typeInto(*screen.dbeCdAlmox, "03");
    app->focus(*screen.dbgItens);
    ASSERT_EQ(screen.cdsItemAcabado.changeCount(), 1) << "the entry warehouse went to the line";

    backend.expectQuestion("Cancela operação?", Yes);
    app->click(*screen.sbtCancelar);
    EXPECT_EQ(column(screen.cdsItemRetAcab, "QTTOTLANCTO"), loaded);
    // The rows must be free of pending changes too, not just equal in value to what was loaded.
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
    EXPECT_EQ(screen.cdsItemAcabado.fieldByName("CDALMOXARIFE").asString(), warehouse);
    EXPECT_EQ(screen.cdsItemAcabado.changeCount(), 0);

    // The same quantity again after the cancel. A remembered 2 would skip the rescale, and a base
    // left from the cancelled one would give four times the loaded values.
    app->click(*screen.sbtAlterar);
    leaveHeaderWithQuantity(screen, "2");
    const QStringList doubled = column(screen.cdsItemRetAcab, "QTTOTLANCTO");
    ASSERT_EQ(doubled.size(), loaded.size());
    for (int row = 0; row < loaded.size(); ++row)
        EXPECT_DOUBLE_EQ(doubled[row].toDouble(), 2 * loaded[row].toDouble()) << row;
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(AlterationTest, ARescaleThatFailedHalfWayFollowsTheQuantityBack)
{
    TfrmRetProdAcab& screen = alterMesaOfThreeDaysAgo();
    const QStringList loaded = column(screen.cdsItemRetAcab, "QTTOTLANCTO");
    // a thousandth of a table: the paint's 0,0002 l shows as 0,000 and is refused
    leaveHeaderWithQuantity(screen, "0,001");
    ASSERT_EQ(backend.errors(), QStringList{"Quantidade deve ser maior que zero."});
    // Confirms that some rows were rescaled before the refusal; otherwise the return below would
    // have nothing to undo.
    ASSERT_NE(column(screen.cdsItemRetAcab, "QTTOTLANCTO"), loaded);

    leaveHeaderWithQuantity(screen, "1");
    // An exact match needs the loaded values, not a scaling back of rounded ones: 1,5 times 0,001
    // is 0,0015, which at three decimals is 0,002 and times 1000 gives 2.
    EXPECT_EQ(column(screen.cdsItemRetAcab, "QTTOTLANCTO"), loaded);
    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
}

TEST_F(AlterationTest, AnItemTypedOnceTheQuantityIsBackAsLoadedIsKept)
{
    TfrmRetProdAcab& screen = alterMesaOfThreeDaysAgo();
    const QString loaded = screen.dbQuantidade->text();
    leaveHeaderWithQuantity(screen, "2");
    leaveHeaderWithQuantity(screen, loaded);
    typeQuantity(screen, 0, "7");
    app->pressKey(Key::Down);
    // Just the typed row counts as changed, so going to 2 and back left no pending changes on the
    // others.
    ASSERT_EQ(screen.cdsItemRetAcab.changeCount(), 1);

    // another day for the same quantity: the items are not built again
    const QDate day = erpclient::session().DataProc("0001").date().addDays(-2);
    // Changes the header without touching the quantity. Two days back is inside the window, so the
    // date is accepted and the header can be left.
    app->focus(*screen.dbdDtMoviEstq);
    while (!screen.dbdDtMoviEstq->text().isEmpty())
        app->pressKey(Key::Backspace);
    app->typeText(day.toString("ddMMyyyy"));
    app->focus(*screen.dbgItens);

    EXPECT_EQ(screen.cdsRetiProdAcab.fieldByName("DTMOVIESTQ").asDateTime().date(), day);
    // Items follow the quantity alone; a rebuild on any header change would lose the typed 7.
    EXPECT_DOUBLE_EQ(valueAt(screen.cdsItemRetAcab, 0, "QTTOTLANCTO").toDouble(), 7);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(ItemsTest, AnItemOfAWithdrawalOutsideTheWindowCannotBeChanged)
{
    TfrmRetProdAcab& screen = listBranch("0001");
    // the Mesa × 2 of ten days ago: the branch alters five days back
    RecordSet& list = screen.cdsRetiProdAcab;
    const QDate old = erpclient::session().DataProc("0001").date().addDays(-10);
    for (int row = 0; row < list.recordCount(); ++row)
        if (valueAt(list, row, "DTMOVIESTQ").toDateTime().date() == old)
            app->clickCell(*screen.dbgPadrao, row, 0);
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
    // Typing needs a row to click, and with no items the unchanged count below would say nothing.
    ASSERT_FALSE(screen.cdsItemRetAcab.isEmpty());

    typeQuantity(screen, 0, "7");

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_EQ(screen.cdsItemRetAcab.state(), RecordState::Browse);
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(ItemsTest, AZeroQuantityPassesTheCellButNotThePost)
{
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    typeQuantity(screen, 0, "0");
    app->pressKey(Key::Tab);
    // Leaving the cell with zero is allowed; the check comes when Down tries to post the row.
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();

    app->pressKey(Key::Down);
    EXPECT_EQ(backend.errors(), QStringList{"Quantidade deve ser maior que zero."});
    app->pressKey(Key::Down);
    EXPECT_EQ(backend.errors().size(), 1) << "the next post is refused without a message";
    app->pressKey(Key::Down);
    EXPECT_EQ(backend.errors().size(), 2) << "the one after is checked again";
    // After three refusals the row is still open, so the zero can be corrected or given up.
    EXPECT_EQ(screen.cdsItemRetAcab.state(), RecordState::Edit);
}

TEST_F(ItemsTest, AnExplosionAfterARefusedPostBuildsEveryItem)
{
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    typeQuantity(screen, 0, "0");
    // Leaves a refused row in edit and the next refusal due to be silent, the state in which the
    // rebuild has to start.
    app->pressKey(Key::Down);
    ASSERT_EQ(backend.errors(), QStringList{"Quantidade deve ser maior que zero."});

    app->typeInto(*screen.dbQuantidade, "3");
    app->focus(*screen.dbgItens);

    // A silent refusal left over from the failed post must not swallow one of the new rows: all 8
    // have to be there.
    EXPECT_EQ(screen.cdsItemRetAcab.recordCount(), 8);
    // Three tables at 1.5 each.
    EXPECT_DOUBLE_EQ(valueAt(screen.cdsItemRetAcab, 0, "QTTOTLANCTO").toDouble(), 4.5);
    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
}

TEST_F(ItemsTest, AShortageIsAskedOnceWhereNegativeStockIsAllowed)
{
    // Campinas has 1 kg of foam
    TfrmRetProdAcab& screen = include("0002", cadeira, "1");
    backend.expectQuestion("Quantidade informada não disponível no estoque:1,000 KG\r"
                           "Confirma operação?",
                           Yes);
    // Row 2 is the foam: 5 asked against 1 in stock.
    typeQuantity(screen, 2, "5");
    app->pressKey(Key::Tab);
    EXPECT_DOUBLE_EQ(screen.cdsItemRetAcab.fieldByName("QTLANCTOEST").asFloat(), 5);

    // No second question is queued: the Yes given on leaving the cell also covers the post of the
    // same row.
    app->pressKey(Key::Down);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(screen.cdsItemRetAcab.state(), RecordState::Browse);
    EXPECT_TRUE(retProdAcabUnit().boTestaEst) << "the next item asks again";

    backend.expectQuestion("Quantidade informada não disponível no estoque:", No);
    typeQuantity(screen, 2, "6");
    app->pressKey(Key::Tab);
    EXPECT_EQ(focusedName(*app), "dbgItens");
    // After a No the clerk stays on the quantity cell, ready to type another value.
    EXPECT_EQ(screen.dbgItens->selectedField()->name(), "QTTOTLANCTO");

    // a Yes whose item edit is then given up covers no other item
    backend.expectQuestion("Quantidade informada não disponível no estoque:", Yes);
    typeQuantity(screen, 2, "7");
    app->pressKey(Key::Tab);
    // Gives up the row's edit after the Yes, without a post that would have used the answer.
    app->pressKey(Key::Escape);
    ASSERT_EQ(screen.cdsItemRetAcab.state(), RecordState::Browse);
    backend.expectQuestion("Quantidade informada não disponível no estoque:", Yes);
    typeQuantity(screen, 2, "8");
    app->pressKey(Key::Tab);
    // Zero pending means the last question was really asked; had the earlier Yes still counted, it
    // would be left waiting.
    EXPECT_EQ(backend.pendingExpectations(), 0) << "the next edit asks again";
}

TEST_F(ItemsTest, AShortageIsRefusedWhereNegativeStockIsNot)
{
    struct Case {
        const char* branch;
        const char* start;
        // Where positions are shown, the text ends with the unit after the figure; where they are
        // hidden, it ends with the sentence itself and gives no figure.
        const char* end;
    } const cases[] = {
        {"0001", "Produto 010010003.Quantidade informada não disponível no estoque:", " M2"},
        // positions hidden from the operator
        {"0004", "Quantidade informada não disponível no estoque. ", "estoque. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        TearDown();
        SetUp();
        backend.clearLog();
        TfrmRetProdAcab& screen = include(c.branch, mesa, "1");
        typeQuantity(screen, 0, "100000");
        app->pressKey(Key::Tab);
        // One message and no question: the branch offers no way to confirm the shortage.
        ASSERT_EQ(backend.errors().size(), 1);
        const QString error = backend.lastError();
        EXPECT_TRUE(error.startsWith(c.start)) << error.toStdString();
        EXPECT_TRUE(error.endsWith(c.end)) << error.toStdString();
        EXPECT_EQ(screen.dbgItens->selectedField()->name(), "QTTOTLANCTO");
    }
}

TEST_F(ItemsTest, TheGridNeitherAddsNorRemovesItems)
{
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    // The last of the 8 rows, where Down would add a new one if the grid allowed it.
    app->clickCell(*screen.dbgItens, 7, 0);
    app->pressKey(Key::Down);
    app->pressKey(Key::Delete, ShiftState::withCtrl());

    EXPECT_EQ(screen.cdsItemRetAcab.recordCount(), 8);
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 8) << "only the explosion's inserts";
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

TEST_F(ItemsTest, ValueInputsTakeOnlyNumbers)
{
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    typeQuantity(screen, 0, "1a-2");
    // The letter and the minus sign are dropped as they are typed, and the digits around them join
    // up.
    EXPECT_EQ(screen.dbgItens->editorText(), "12");

    retype(*screen.dbQuantidade, "+3e,5-E");
    // Signs and the exponent letter are refused although they can be part of a number; the decimal
    // comma is kept.
    EXPECT_EQ(screen.dbQuantidade->text(), "3,5");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();

    // the stored quantity comes back over a text too long for a number
    retype(*screen.dbQuantidade, "123456789012345");
    app->pressKey(Key::Backspace);
    EXPECT_EQ(backend.errors(),
              QStringList{"Valor digitado não é um valor válido para o campo Quantidade."});
    // Back to the 1 given at the inclusion, not to 3,5: that text was typed, but the focus never
    // left the input, so it was not stored.
    EXPECT_EQ(screen.dbQuantidade->text(), "1,000");
}

TEST_F(ItemsTest, TheStatusColumnShowsTheTickedDocumentForAnItemWithoutErrors)
{
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    const int status = screen.dbgItens->columnIndex("STATUS");

    const platform::ui::CellDrawing drawing =
        screen.dbgItens->drawCell(0, status, QRect(100, 40, 30, 18));

    // The cell is drawn wholly by the handler, so the column's own text does not appear beside the
    // image.
    EXPECT_FALSE(drawing.defaultDrawing);
    EXPECT_EQ(drawing.image.size(), QSize(18, 18));
    // The image keeps its 18 by 18 size and starts 5 pixels inside the cell, at 100 + 5 = 105,
    // rather than being stretched over the 30 pixels of width.
    EXPECT_EQ(drawing.imageRect, QRect(105, 40, 18, 18));
    EXPECT_EQ(drawing.transparentColor, QColor(128, 128, 0));
}

} // namespace
