/*
 * Drives data-bound inputs with simulated keys over a headless backend and checks when typed text
 * reaches the record set. The fixture ties three inputs to two records through one data source,
 * then shows the form, which leaves the focus on the quantity so tests can type at once. Typed
 * text stays in the input until the focus leaves it, so tests compare the input's text and the
 * field's value separately.
 */
#include "platform/ui/DBEdit.h"

#include "ItemRecords.h"
#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"

using namespace platform::ui;
using platform::data::RecordState;

namespace {

class DBEditTest : public UiFixture {
protected:
    // Declared before the data source, which takes its raw pointer, and so destroyed after both
    // the source and the form.
    std::unique_ptr<platform::data::RecordSet> items = makeItems(2);
    platform::data::DataSource dtsItens{"dtsItens", items.get()};
    Form form{app, "frmEdicao"};
    DBEdit* dbQuantidade = form.add<DBEdit>("dbQuantidade");
    DBEdit* dbVrTotal = form.add<DBEdit>("dbVrTotal");
    DBDateEdit* dbdData = form.add<DBDateEdit>("dbdData");
    Edit* edtOutro = form.add<Edit>("edtOutro");

    void SetUp() override
    {
        for (auto [edit, field] : {std::pair<DBEdit*, const char*>{dbQuantidade, "QTTOTLANCTO"},
                                   {dbVrTotal, "VRTOTLANCTO"},
                                   {dbdData, "DTLANCMOVI"}}) {
            edit->setDataSource(&dtsItens);
            edit->setDataField(field);
        }
        app.show(form);
    }
    platform::data::Field& quantity() { return items->fieldByName("QTTOTLANCTO"); }
};

TEST_F(DBEditTest, ShowsTheFieldsDisplayTextOfTheCurrentRecord)
{
    // Display text has a point between thousands and three decimals, so 1000.0 reads 1.000,000.
    EXPECT_EQ(dbQuantidade->text(), "1.000,000");
    EXPECT_EQ(dbdData->text(), "01/03/2026");
    items->next();
    EXPECT_EQ(dbQuantidade->text(), "2.000,000");
    EXPECT_EQ(dbdData->date(), QDate(2026, 3, 2));
}

TEST_F(DBEditTest, TypingOpensTheRecordAndLeavingWritesTheField)
{
    app.typeText("2,5");
    EXPECT_EQ(items->state(), RecordState::Edit) << "the first character opened the record";
    EXPECT_EQ(quantity().asFloat(), 1000.0) << "nothing written before leaving";
    app.pressKey(Key::Tab);
    EXPECT_DOUBLE_EQ(quantity().asFloat(), 2.5);
    EXPECT_EQ(dbQuantidade->text(), "2,500");
    EXPECT_TRUE(backend.errors().isEmpty());
}

TEST_F(DBEditTest, BadValueShowsTheFieldsErrorAndKeepsTheFocus)
{
    app.typeText("abc");
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), dbQuantidade);
    ASSERT_EQ(backend.errors().size(), 1);
    EXPECT_TRUE(backend.lastError().contains("Qtde")) << backend.lastError();
    EXPECT_EQ(quantity().asFloat(), 1000.0);
}

TEST_F(DBEditTest, RefusedEditDiscardsTheKey)
{
    // Abort cancels silently: the key is lost and the record stays in Browse, but unlike a bad
    // value no error is shown.
    items->beforeEdit = [](platform::data::RecordSet&) { throw platform::Abort(); };
    app.typeText("7");
    EXPECT_EQ(dbQuantidade->text(), "1.000,000");
    EXPECT_EQ(items->state(), RecordState::Browse);
    EXPECT_TRUE(backend.errors().isEmpty());
}

TEST_F(DBEditTest, ChangeHandlerWritingAnotherFieldKeepsWhatWasTyped)
{
    // the quantity's change blanks the total, as the header inputs do
    dbQuantidade->onChange = [this] {
        if (items->state() == RecordState::Edit)
            items->fieldByName("VRTOTLANCTO").clear();
    };
    // The handler already runs after the "1"; if blanking the total reloaded every input, the
    // quantity would fall back to its stored text.
    app.typeText("12");
    EXPECT_EQ(dbQuantidade->text(), "12");
    EXPECT_EQ(dbVrTotal->text(), "");
}

TEST_F(DBEditTest, AnotherFieldWrittenWhileTheInputHoldsTypedTextKeepsIt)
{
    app.typeText("12");
    // as a lookup's pick writes its own fields while the focus stays here
    items->fieldByName("VRTOTLANCTO").setFloat(5);
    EXPECT_EQ(dbQuantidade->text(), "12");
    EXPECT_EQ(dbVrTotal->text(), "5,00");
    // The outside write must not make the input forget its pending text, so leaving still writes
    // 12.
    app.pressKey(Key::Tab);
    EXPECT_DOUBLE_EQ(quantity().asFloat(), 12);
}

TEST_F(DBEditTest, FieldAsksItsControlToTakeTheFocus)
{
    quantity().recordSet().fieldByName("DTLANCMOVI").focusControl();
    EXPECT_EQ(app.focusedControl(), dbdData);
}

TEST_F(DBEditTest, DateInputWritesTheDayAndRefusesAnImpossibleDate)
{
    app.focus(*dbdData);
    // Only digits are typed and the input supplies the slashes; April has 30 days, so leaving is
    // refused.
    app.typeText("31042026");
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), dbdData);
    EXPECT_EQ(backend.lastError(), "Data inválida: 31/04/2026.");

    app.focus(*dbdData); // no move: still selected text? no: the text stays, typing goes on
    // One Backspace for each of the eight digits typed.
    for (int i = 0; i < 8; ++i)
        app.pressKey(Key::Backspace);
    app.typeText("30042026");
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), edtOutro);
    // A date without a time is stored as midnight.
    EXPECT_EQ(items->fieldByName("DTLANCMOVI").asDateTime(),
              QDateTime(QDate(2026, 4, 30), QTime(0, 0)));
}

} // namespace
