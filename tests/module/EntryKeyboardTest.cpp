#include "ModuleFixture.h"

namespace {

namespace Key = platform::ui::Key;
using platform::ui::ShiftState;

struct KeyCase {
    const char* name;
    const char* from; ///< control focused before the key
    int key;
    ShiftState shift;
    const char* focusAfter;
    const char* pageAfter;
    bool browsing; ///< on the form page of a listed withdrawal, not including a new one
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

KeyCase press(const char* name, const char* from, int key, const char* focusAfter,
              const char* pageAfter = "tshFormulario", ShiftState shift = {})
{
    return {name, from, key, shift, focusAfter, pageAfter, false};
}

KeyCase pressBrowsing(const char* name, const char* from, int key, const char* focusAfter,
                      const char* pageAfter)
{
    return {name, from, key, {}, focusAfter, pageAfter, true};
}

// A bound branch, so the branch panel stays out of the way, with its withdrawals listed. The
// form page is reached as a clerk reaches it: including a new withdrawal, or showing the
// current one while browsing.
class KeyboardTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        erpclient::session().ModuFili = true;
        listEveryWithdrawalWhenTheFilterOpens();
        screen = &openScreen();
    }

    /// `reachItems`: the header is filled so that the focus may leave it for the items.
    void startOn(const QString& controlName, bool browsing = false, bool reachItems = false)
    {
        if (controlName != QLatin1String("dbgPadrao")) {
            if (browsing)
                app->setPage(*screen->pgcPadrao, *screen->tshFormulario);
            else if (reachItems || controlName == QLatin1String("dbgItens"))
                includeAMesa();
            else
                app->click(*screen->sbtIncluir);
        }
        platform::ui::Control* control = screen->findControl(controlName);
        ASSERT_NE(control, nullptr) << controlName.toStdString();
        app->focus(*control);
        ASSERT_EQ(focusedName(*app), controlName);
    }

    /// A new withdrawal whose header passes its checks, so the focus may leave it for the items.
    void includeAMesa()
    {
        app->click(*screen->sbtIncluir);
        app->typeInto(*screen->dbeProdAcab, "030010001");
        app->typeInto(*screen->medCdTipoReti, "01");
        app->typeInto(*screen->dbQuantidade, "1");
    }

    TfrmRetProdAcab* screen = nullptr;
};

class EntryKeyboardTest : public KeyboardTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(EntryKeyboardTest, MovesTheFocusAsTheScreensConventionsSay)
{
    const KeyCase& c = GetParam();
    startOn(QString::fromLatin1(c.from), c.browsing, qstrcmp(c.focusAfter, "dbgItens") == 0);

    app->pressKey(c.key, c.shift);

    EXPECT_EQ(focusedName(*app), QString::fromLatin1(c.focusAfter));
    EXPECT_EQ(screen->pgcPadrao->activePage()->name(), QString::fromLatin1(c.pageAfter));
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EntryKeyboardTest,
    testing::Values(
        press("EnterActsAsTab", "dbdDtMoviEstq", Key::Enter, "dbeProdAcab"),
        press("CtrlEnterStaysEnter", "dbdDtMoviEstq", Key::Enter, "dbdDtMoviEstq", "tshFormulario",
              ShiftState::withCtrl()),
        press("DownActsAsTab", "dbdDtMoviEstq", Key::Down, "dbeProdAcab"),
        press("UpGoesToThePreviousInput", "dbeProdAcab", Key::Up, "dbdDtMoviEstq"),
        press("UpInTheBrowseGridStaysInTheGrid", "dbgPadrao", Key::Up, "dbgPadrao",
              "tshFolhaDados"),
        press("DownInTheItemGridStaysInTheGrid", "dbgItens", Key::Down, "dbgItens"),
        press("PageDownFromAHeaderInputReachesTheItems", "dbdDtMoviEstq", Key::PageDown,
              "dbgItens"),
        press("PageDownFromTheLastHeaderInputReachesTheItems", "dbeVrUnitRet", Key::PageDown,
              "dbgItens"),
        press("PageDownInTheItemGridIsDiscarded", "dbgItens", Key::PageDown, "dbgItens"),
        // the form page gives the focus to the withdrawal's items
        press("PageDownInTheBrowseGridShowsTheFormPage", "dbgPadrao", Key::PageDown, "dbgItens"),
        // while including, the list is out of reach
        pressBrowsing("PageUpFromAHeaderInputReturnsToTheList", "dbQuantidade", Key::PageUp,
                      "dbgPadrao", "tshFolhaDados"),
        press("PageUpInTheBrowseGridDoesNothing", "dbgPadrao", Key::PageUp, "dbgPadrao",
              "tshFolhaDados"),
        press("PageUpFromTheItemsLandsOnTheLastHeaderInput", "dbgItens", Key::PageUp,
              "dbeVrUnitRet")),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, PageUpWithTheListDisabledWalksBackToThePreviousContainer)
{
    startOn(QStringLiteral("dbQuantidade"), false, true);
    screen->setPageEnabled(screen->tshFolhaDados, false);

    app->pressKey(Key::PageUp);

    // the bound branch's panel and the hidden list take no focus: the walk goes round
    EXPECT_EQ(screen->pgcPadrao->activePage(), screen->tshFormulario);
    EXPECT_EQ(focusedName(*app), "dbgItens");
}

TEST_F(KeyboardTest, UpFromTheFirstHeaderInputGoesRoundWithoutMovingTheItemBeingTyped)
{
    startOn(QStringLiteral("dbgItens"));
    screen->dbgItens->setSelectedIndex(screen->dbgItens->columnIndex("QTTOTLANCTO"));
    screen->cdsItemRetAcab.last();
    app->typeText("2");
    app->pressKey(Key::PageUp);
    ASSERT_EQ(focusedName(*app), "dbeVrUnitRet");
    const int row = screen->cdsItemRetAcab.recNo();
    app->focus(*screen->dbdDtMoviEstq);

    // the key goes to the input it was sent to, where it does nothing, not to the grid
    app->pressKey(Key::Up);

    EXPECT_EQ(focusedName(*app), "dbgItens");
    EXPECT_EQ(screen->cdsItemRetAcab.state(), platform::data::RecordState::Edit);
    EXPECT_EQ(screen->cdsItemRetAcab.recNo(), row);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

class DecimalKeyTest : public KeyboardTest {};

TEST_F(DecimalKeyTest, AFullStopInAQuantityBecomesAComma)
{
    startOn(QStringLiteral("dbQuantidade"));
    app->typeText(".");
    EXPECT_EQ(screen->dbQuantidade->text(), ",");
}

TEST_F(DecimalKeyTest, TheKeypadDecimalInAQuantityBecomesAComma)
{
    startOn(QStringLiteral("dbQuantidade"));
    app->pressKey(Key::KeypadDecimal);
    EXPECT_EQ(screen->dbQuantidade->text(), ",");
}

TEST_F(DecimalKeyTest, AFullStopInTheGridsQuantityColumnBecomesAComma)
{
    startOn(QStringLiteral("dbgItens"));
    screen->dbgItens->setSelectedIndex(screen->dbgItens->columnIndex("QTTOTLANCTO"));
    app->typeText(".");
    EXPECT_EQ(screen->dbgItens->editorText(), ",");
}

TEST_F(DecimalKeyTest, AFullStopInATextInputStaysAFullStop)
{
    startOn(QStringLiteral("dbeCdAlmox"));
    app->typeText(".");
    EXPECT_EQ(screen->dbeCdAlmox->text(), ".");
}

TEST_F(DecimalKeyTest, AFullStopStaysWhenTheDecimalSeparatorIsAFullStop)
{
    app->setDecimalSeparator(QLatin1Char('.'));
    startOn(QStringLiteral("dbQuantidade"));
    app->typeText(".");
    EXPECT_EQ(screen->dbQuantidade->text(), ".");
}

TEST_F(DecimalKeyTest, TheHookLeavesKeysOfOtherScreensAlone)
{
    auto& other = app->createForm<platform::ui::Form>(QStringLiteral("frmOutra"));
    app->show(other);
    platform::ui::KeyMessage message{Key::Enter, {}};
    bool handled = false;
    app->messageHook().routine(message, handled);
    EXPECT_EQ(message.key, Key::Enter);
    EXPECT_FALSE(handled);
}

} // namespace
