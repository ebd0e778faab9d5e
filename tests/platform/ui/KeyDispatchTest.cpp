/*
 * Follows a key through its stages: the form's message hook, the menu shortcuts, the control's
 * key-down and key-press handlers, and at last the insertion or the focus walk. Each stage can
 * replace the key, discard it or stop it, and what comes later sees only the result. Most tests
 * let the application carry out the whole path and look at the text; routeKey instead leaves the
 * insertion to the widget and returns an outcome that says what is left to do.
 */
#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"

using namespace platform::ui;

namespace {

class KeyDispatchTest : public UiFixture {
protected:
    Form form{app, "frmTeclas"};
    Panel* panel = form.add<Panel>("panDados");
    Edit* edtFirst = panel->add<Edit>("edtFirst");
    Edit* edtSecond = panel->add<Edit>("edtSecond");
    Menu* menu = form.add<Menu>("mnuPrincipal");
    MenuItem* mnuFiltrar = menu->add<MenuItem>("mnuFiltrar");
    QStringList seen; // stages a key went through

    void SetUp() override
    {
        form.setMenu(menu);
        mnuFiltrar->setCaption("&Filtrar");
        mnuFiltrar->setShortcut("Ctrl+L");
        app.show(form);
    }
};

TEST_F(KeyDispatchTest, HookRunsFirstAndMayChangeOrDiscardTheKey)
{
    // the screen's hook: Enter without Ctrl becomes Tab; "." becomes ","; F12 is swallowed
    app.setMessageHook(&form, [this](KeyMessage& message, bool&) {
        seen << QString("hook %1 ctrl=%2").arg(message.key).arg(app.ctrlHeld());
        if (message.key == Key::Enter && !app.ctrlHeld())
            message.key = Key::Tab;
        else if (message.key == Key::FullStop)
            message.key = Key::Comma;
        else if (message.key == 123)
            message.key = 0;
    });
    edtFirst->onKeyDown = [this](Control&, int& key, ShiftState) {
        seen << QString("down %1").arg(key);
    };

    app.pressKey(Key::Enter);
    EXPECT_EQ(app.focusedControl(), edtSecond) << "Enter walked like Tab";
    EXPECT_EQ(seen, QStringList({"hook 13 ctrl=0", "down 9"})) << "the control's key-down sees Tab";

    app.focus(*edtFirst);
    seen.clear();
    app.pressKey(Key::Enter, ShiftState::withCtrl());
    EXPECT_EQ(app.focusedControl(), edtFirst) << "Ctrl+Enter stays Enter";
    EXPECT_EQ(seen, QStringList({"hook 13 ctrl=1", "down 13"}));

    // Typed characters pass through the same hook. The changed key also changes the character, so
    // the full stop arrives in the text as a comma.
    app.typeText("1.5");
    EXPECT_EQ(edtFirst->text(), "1,5");

    seen.clear();
    app.pressKey(123);
    EXPECT_EQ(seen, QStringList({"hook 123 ctrl=0"})) << "a discarded key reaches no control";
    EXPECT_FALSE(app.ctrlHeld()) << "the keyboard state is that of the key being dispatched";
}

TEST_F(KeyDispatchTest, HandledFlagStopsTheMessage)
{
    // The key itself is left unchanged; the flag alone must be enough to keep it from the control.
    app.setMessageHook(&form, [](KeyMessage&, bool& handled) { handled = true; });
    app.typeText("abc");
    EXPECT_EQ(edtFirst->text(), "");
    app.clearMessageHook();
    app.typeText("abc");
    EXPECT_EQ(edtFirst->text(), "abc");
}

TEST_F(KeyDispatchTest, KeyDownAndKeyPressHandlersMayReplaceOrDiscard)
{
    int changes = 0;
    edtFirst->onChange = [&] { ++changes; };
    // Key-down receives the key, which is 'X' for a typed "x", while key-press receives the
    // character in its own case. Of "axe1", the "a" becomes "A", the "x" ends in key-down, the "e"
    // ends in key-press and the "1" passes, which gives "A1" and two changes.
    edtFirst->onKeyDown = [](Control&, int& key, ShiftState) {
        if (key == 'X')
            key = 0;
    };
    edtFirst->onKeyPress = [](Control&, QChar& ch) {
        if (ch == 'e' || ch == 'E')
            ch = QChar();
        else if (ch == 'a')
            ch = 'A';
    };
    app.typeText("axe1");
    EXPECT_EQ(edtFirst->text(), "A1");
    EXPECT_EQ(changes, 2) << "one change per inserted character";

    app.pressKey(Key::Backspace);
    EXPECT_EQ(edtFirst->text(), "A");
    EXPECT_EQ(changes, 3);

    edtFirst->setText("from code");
    EXPECT_EQ(changes, 4) << "setting the text from code runs the change event";
    edtFirst->setText("from code");
    EXPECT_EQ(changes, 4) << "the same text is no change";
}

TEST_F(KeyDispatchTest, AbandoningKeyHandlerDiscardsTheKey)
{
    edtFirst->onKeyPress = [](Control&, QChar& ch) {
        // Only the key being handled is lost: the "1" typed before it stays, and nothing is
        // reported.
        if (ch == '9')
            throw platform::Abort();
    };
    app.typeText("19");
    EXPECT_EQ(edtFirst->text(), "1");
    EXPECT_TRUE(backend.errors().isEmpty());
}

TEST_F(KeyDispatchTest, InsertionHonoursMaximumLengthReadOnlyAndSelection)
{
    edtFirst->setMaxLength(3);
    app.typeText("abcd");
    EXPECT_EQ(edtFirst->text(), "abc");

    // Leaving and coming back is what selects "abc". Without the selection the text would already
    // be at its maximum of three and the "z" would be refused.
    app.focus(*edtSecond);
    app.focus(*edtFirst);
    app.typeText("z");
    EXPECT_EQ(edtFirst->text(), "z") << "arriving by focus selects the text: typing replaces it";

    edtFirst->setReadOnly(true);
    app.typeText("q");
    EXPECT_EQ(edtFirst->text(), "z");
}

TEST_F(KeyDispatchTest, MenuShortcutRunsAnAvailableCommand)
{
    int filters = 0;
    mnuFiltrar->onClick = [&] { ++filters; };
    app.pressKey('L', ShiftState::withCtrl());
    EXPECT_EQ(filters, 1);
    EXPECT_EQ(edtFirst->text(), "") << "the shortcut key goes no further";

    mnuFiltrar->setEnabled(false);
    app.pressKey('L', ShiftState::withCtrl());
    // The command is tried by shortcut and by choosing it from the menu, as being disabled has to
    // block both ways.
    app.chooseMenu(*mnuFiltrar);
    EXPECT_EQ(filters, 1) << "a disabled command does not run";
}

TEST_F(KeyDispatchTest, RoutedKeyLeavesTheInsertionToTheWidgetAndTheRestToTheModel)
{
    int filters = 0;
    mnuFiltrar->onClick = [&] { ++filters; };
    edtFirst->onKeyDown = [](Control&, int& key, ShiftState) {
        if (key == 'Z')
            throw platform::Abort();
    };
    edtFirst->onKeyPress = [](Control&, QChar& ch) {
        if (ch == 'a')
            ch = 'A';
    };

    // The arguments are the key, the shift state and the character. Key-down works on the first
    // and key-press on the last, so the outcome carries the character as the handlers left it, and
    // the caller must insert that one.
    const KeyOutcome typed = app.routeKey('A', {}, 'a');
    EXPECT_EQ(typed.receiver, edtFirst);
    EXPECT_TRUE(typed.reachesWidget() && typed.widgetInserts);
    EXPECT_EQ(typed.ch, QChar('A')) << "the replaced character is the one to insert";
    EXPECT_EQ(edtFirst->text(), "") << "the widget inserts, not the model";

    const KeyOutcome shortcut = app.routeKey('L', ShiftState::withCtrl(), QChar());
    EXPECT_EQ(filters, 1);
    EXPECT_FALSE(shortcut.reachesWidget()) << "a menu shortcut goes no further";

    const KeyOutcome abandoned = app.routeKey('Z', {}, 'z');
    EXPECT_FALSE(abandoned.reachesWidget());
    EXPECT_TRUE(backend.errors().isEmpty());

    // A key the model has carried out needs nothing more from the widget; if the widget walked the
    // focus as well, it would move twice.
    const KeyOutcome tab = app.routeKey(Key::Tab, {}, QChar());
    EXPECT_TRUE(tab.carriedOut);
    EXPECT_EQ(app.focusedControl(), edtSecond) << "the model walks the focus";
}

TEST_F(KeyDispatchTest, RendererTextGoesThroughTheChangeEvent)
{
    QString changedTo;
    // Reading the text inside the handler proves that it is stored before the event runs.
    edtFirst->onChange = [&] { changedTo = edtFirst->text(); };
    edtFirst->setUserText("typed in the widget");
    EXPECT_EQ(changedTo, "typed in the widget");
    EXPECT_TRUE(edtFirst->modified());
}

} // namespace
