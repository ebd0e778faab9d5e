// A small screen built the way the module's screens are, driven as a clerk would drive it:
// branch panel whose exit pads and checks the code, a header group with a bound quantity,
// the screen's key hook (Enter walks, "." types the decimal comma) and its page control.
#include "ItemRecords.h"
#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TabSheet.h"

using namespace platform::ui;

namespace {

// The controls are created by the member initialisers below, which run before the constructor's
// body, so the body can set masks, bindings and handlers on them.
class TfrmDemo : public Form {
public:
    explicit TfrmDemo(Application& app) : Form(app, "frmDemo")
    {
        medCdFilial->setEditMask("9999;0; ");
        medCdFilial->setColor(Color::InfoBk);
        edtNmFilial->setReadOnly(true);
        // Being no tab stop, the name is skipped, and Enter goes from the branch code straight to
        // the quantity.
        edtNmFilial->setTabStop(false);
        edtNmFilial->setColor(Color::BtnFace);
        dbQuantidade->setDataSource(&dtsItens);
        dbQuantidade->setDataField("QTTOTLANCTO");

        panFiltro->onExit = [this] { panFiltroExit(); };
        // A changed code blanks the name, so an old name does not stay beside a new code.
        // panFiltroExit fills it in again once its check has passed.
        medCdFilial->onChange = [this] { edtNmFilial->setText({}); };
        onActivate = [this] { FormActivate(); };
    }

    // Declaration order matters: the set comes before its data source, and each container before
    // the controls added to it, since add is called through the container's pointer.
    std::unique_ptr<platform::data::RecordSet> cdsItens = makeItems(1);
    platform::data::DataSource dtsItens{"dtsItens", cdsItens.get()};
    Panel* panFiltro = add<Panel>("panFiltro");
    MaskEdit* medCdFilial = panFiltro->add<MaskEdit>("medCdFilial");
    Edit* edtNmFilial = panFiltro->add<Edit>("edtNmFilial");
    PageControl* pgcPadrao = add<PageControl>("pgcPadrao");
    TabSheet* tshFormulario = pgcPadrao->add<TabSheet>("tshFormulario");
    GroupBox* grbDados = tshFormulario->add<GroupBox>("grbDados");
    DBEdit* dbQuantidade = grbDados->add<DBEdit>("dbQuantidade");
    Edit* edtObs = grbDados->add<Edit>("edtObs");

private:
    void FormActivate()
    {
        // The hook gets the message by reference before the focused control does, so changing
        // msg.key changes what that control receives.
        application().setMessageHook(this, [this](KeyMessage& msg, bool&) { OnMessage(msg); });
    }

    void OnMessage(KeyMessage& msg)
    {
        if (application().activeForm() != this)
            return;
        // Turning Enter into Tab makes it run the same exit checks as Tab. Ctrl+Enter is passed on
        // unchanged.
        if (msg.key == Key::Enter && !application().ctrlHeld())
            msg.key = Key::Tab;
        // Needs a point from either key, a decimal comma in the application and the focus in the
        // quantity; in other inputs a point stays a point.
        if ((msg.key == Key::FullStop || msg.key == Key::KeypadDecimal) &&
            application().decimalSeparator() == ',' &&
            application().focusedControl() == dbQuantidade)
            msg.key = Key::Comma;
    }

    void panFiltroExit()
    {
        // Pads on the left: "7" becomes "0007" and "1" becomes "0001". An empty code becomes
        // "0000" and is refused below.
        medCdFilial->setText(medCdFilial->text().rightJustified(4, '0'));
        if (medCdFilial->text() != "0001") {
            application().showError("Filial não cadastrada.");
            // The focus goes back before the throw, as nothing after it would run. Abort then
            // stops the exit without a second message.
            medCdFilial->setFocus();
            throw platform::Abort();
        }
        edtNmFilial->setText("Matriz");
    }
};

class DemoFormTest : public UiFixture {
protected:
    TfrmDemo& screen = app.createForm<TfrmDemo>();
    void SetUp() override { app.show(screen); }
};

TEST_F(DemoFormTest, ClerkTypesTheBranchAndTheQuantity)
{
    ASSERT_EQ(app.focusedControl(), screen.medCdFilial);

    app.typeText("7");
    app.pressKey(Key::Enter);
    EXPECT_EQ(backend.errors(), QStringList{"Filial não cadastrada."});
    EXPECT_EQ(app.focusedControl(), screen.medCdFilial) << "the failed check put the focus back";
    EXPECT_EQ(screen.medCdFilial->text(), "0007");

    // The key replaces the refused 0007 instead of adding to it, so padding gives 0001.
    app.typeText("1");
    app.pressKey(Key::Enter);
    EXPECT_EQ(screen.edtNmFilial->text(), "Matriz");
    EXPECT_EQ(app.focusedControl(), screen.dbQuantidade) << "Enter walked into the header group";

    // The hook turns the point into a comma, so the field reads 2,5 as 2.5 and shows it with three
    // decimals.
    app.typeText("2.5");
    app.pressKey(Key::Enter);
    EXPECT_DOUBLE_EQ(screen.cdsItens->fieldByName("QTTOTLANCTO").asFloat(), 2.5);
    EXPECT_EQ(screen.dbQuantidade->text(), "2,500");
    EXPECT_EQ(app.focusedControl(), screen.edtObs);

    app.typeText("a.b");
    EXPECT_EQ(screen.edtObs->text(), "a.b") << "the comma rule is the quantity's only";
    // Still just the error from the first branch code.
    EXPECT_EQ(backend.errors().size(), 1);
}

} // namespace
