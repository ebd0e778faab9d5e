/*
 * Checks how changing pages and moving the focus depend on each other. A change made by the user
 * first has to get the focus off the current page, so an exit handler can veto it, and it runs the
 * change event. A change made by code moves the focus too but runs no event.
 */
#include "platform/ui/PageControl.h"

#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/TabSheet.h"

using namespace platform::ui;

namespace {

class PageControlTest : public UiFixture {
protected:
    Form form{app, "frmPaginas"};
    PageControl* pgcPadrao = form.add<PageControl>("pgcPadrao");
    TabSheet* tshFolhaDados = pgcPadrao->add<TabSheet>("tshFolhaDados");
    Edit* edtBrowse = tshFolhaDados->add<Edit>("edtBrowse");
    TabSheet* tshFormulario = pgcPadrao->add<TabSheet>("tshFormulario");
    Edit* edtForm = tshFormulario->add<Edit>("edtForm");
    int changes = 0;

    void SetUp() override
    {
        // Set before the form is shown, so the later count of 1 also proves that showing the form
        // runs no change event.
        pgcPadrao->onChange = [this] { ++changes; };
        app.show(form);
    }
};

TEST_F(PageControlTest, UserPageChangeRunsTheChangeEventCodeDoesNot)
{
    ASSERT_EQ(app.focusedControl(), edtBrowse);
    EXPECT_FALSE(edtForm->canFocus()) << "controls of a hidden page take no focus";
    app.setPage(*pgcPadrao, *tshFormulario);
    EXPECT_EQ(pgcPadrao->activePage(), tshFormulario);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(app.focusedControl(), edtForm) << "the focus went with the page";

    pgcPadrao->setActivePage(tshFolhaDados);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(app.focusedControl(), edtBrowse);
}

TEST_F(PageControlTest, DisabledPageCannotBeChosen)
{
    tshFormulario->setEnabled(false);
    app.setPage(*pgcPadrao, *tshFormulario);
    EXPECT_EQ(pgcPadrao->activePage(), tshFolhaDados);
    EXPECT_EQ(changes, 0);
}

TEST_F(PageControlTest, ExitThatAbandonsKeepsThePage)
{
    // The page can only change once edtBrowse has been left, so abandoning its exit has to undo
    // the whole request: page, event and focus.
    edtBrowse->onExit = [] { throw platform::Abort(); };
    app.setPage(*pgcPadrao, *tshFormulario);
    EXPECT_EQ(pgcPadrao->activePage(), tshFolhaDados);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(app.focusedControl(), edtBrowse);
}

TEST_F(PageControlTest, PageShownByAnExitHandlerTakesTheMoveAlong)
{
    // Starts on the second page, because the handler has to switch away from the page that holds
    // the control being left.
    app.setPage(*pgcPadrao, *tshFormulario);
    Edit* edtOutside = form.add<Edit>("edtOutside");
    // Showing the other page in the middle of the move hides edtForm and redirects the focus, so
    // it lands on edtBrowse and edtOutside never gets it.
    edtForm->onExit = [this] { pgcPadrao->setActivePage(tshFolhaDados); };
    app.focus(*edtOutside);
    EXPECT_EQ(pgcPadrao->activePage(), tshFolhaDados);
    EXPECT_EQ(app.focusedControl(), edtBrowse);
}

} // namespace
