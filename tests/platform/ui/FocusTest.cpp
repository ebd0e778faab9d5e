/*
 * Drives the focus through a form with nested containers and compares the log of handlers, the
 * focused control and the reported errors. A move leaves containers from the inside out and enters
 * the new ones from the outside in; containers shared by both ends are neither left nor entered.
 * Handlers can interfere by throwing or by asking for another focus, and the result depends on the
 * phase: during the exits the move can still be stopped or redirected, during the enters the focus
 * ends up on the target first. The remaining tests cover which controls may take the focus and how
 * Tab walks them.
 */
#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Panel.h"

using namespace platform::ui;
using platform::Abort;
using platform::Error;

namespace {

// panFiltro { medCdFilial, edtNmFilial (not a tab stop) }
// grbDados  { edtA, panInner { edtB, edtC } }
// grbItens  { lblItens, edtD }
class FocusTest : public UiFixture {
protected:
    // Members are initialized in declaration order, so each container has to stand above the
    // controls added to it. The same order gives the default Tab walk.
    Form form{app, "frmFoco"};
    Panel* panFiltro = form.add<Panel>("panFiltro");
    MaskEdit* medCdFilial = panFiltro->add<MaskEdit>("medCdFilial");
    Edit* edtNmFilial = panFiltro->add<Edit>("edtNmFilial");
    GroupBox* grbDados = form.add<GroupBox>("grbDados");
    Edit* edtA = grbDados->add<Edit>("edtA");
    Panel* panInner = grbDados->add<Panel>("panInner");
    Edit* edtB = panInner->add<Edit>("edtB");
    Edit* edtC = panInner->add<Edit>("edtC");
    GroupBox* grbItens = form.add<GroupBox>("grbItens");
    Label* lblItens = grbItens->add<Label>("lblItens");
    Edit* edtD = grbItens->add<Edit>("edtD");

    // Also called again inside a test to put the plain logging handlers back. The log is cleared
    // last because showing the form focuses medCdFilial and would leave its enter entries in front
    // of what a test expects.
    void SetUp() override
    {
        edtNmFilial->setTabStop(false);
        for (Control* c :
             std::initializer_list<Control*>{panFiltro, medCdFilial, edtNmFilial, grbDados, edtA,
                                             panInner, edtB, edtC, grbItens, edtD})
            trace(*c);
        app.show(form);
        handlers.clear();
    }

    // Makes the handler "<name>.<enter|exit>" abandon after it is logged.
    void abandonAt(const QString& point, bool withError = false)
    {
        const QString name = point.section('.', 0, 0);
        Control* control = form.findControl(name);
        auto& handler = point.endsWith(".enter") ? control->onEnter : control->onExit;
        handler = [this, point, withError] {
            handlers << point;
            if (withError)
                throw Error("Falhou em " + point);
            throw Abort();
        };
    }
};

TEST_F(FocusTest, ShowingTheFormFocusesTheFirstTabStop)
{
    // The expected log has no exit entries although medCdFilial of the first form is traced:
    // showing another form does not run the exit handlers of the form that had the focus.
    Form other{app, "frmOutro"};
    Panel* pan = other.add<Panel>("pan");
    Edit* first = pan->add<Edit>("first");
    trace(*pan);
    trace(*first);
    app.show(other);
    EXPECT_EQ(app.focusedControl(), first);
    EXPECT_EQ(handlers, QStringList({"pan.enter", "first.enter"}));
}

TEST_F(FocusTest, MoveRunsExitsInnermostFirstThenEntersOutermostFirst)
{
    // The first move starts here. This control and edtB have only the form in common, so every
    // container on both sides takes part.
    ASSERT_EQ(app.focusedControl(), medCdFilial);
    app.focus(*edtB);
    EXPECT_EQ(handlers, QStringList({"medCdFilial.exit", "panFiltro.exit", "grbDados.enter",
                                     "panInner.enter", "edtB.enter"}));
    handlers.clear();
    app.focus(*edtD);
    EXPECT_EQ(handlers, QStringList({"edtB.exit", "panInner.exit", "grbDados.exit",
                                     "grbItens.enter", "edtD.enter"}));
    handlers.clear();
    app.focus(*edtD);
    EXPECT_TRUE(handlers.isEmpty()) << "focusing the focused control runs nothing";
}

TEST_F(FocusTest, AbandoningHandlerStopsTheMoveWhereItRuns)
{
    struct Case {
        QString abandoningHandler;
        // The control expected to hold the focus afterwards. It is edtB for each exit that
        // abandons, as nothing has moved yet, and edtD for each enter that abandons, where the
        // remaining enter handlers are skipped but the focus stays on the target.
        Control* focusAfter;
        QStringList ran;
    };
    app.focus(*edtB);
    const QList<Case> cases = {
        {"edtB.exit", edtB, {"edtB.exit"}},
        {"panInner.exit", edtB, {"edtB.exit", "panInner.exit"}},
        {"grbDados.exit", edtB, {"edtB.exit", "panInner.exit", "grbDados.exit"}},
        {"grbItens.enter", edtD, {"edtB.exit", "panInner.exit", "grbDados.exit", "grbItens.enter"}},
        {"edtD.enter",
         edtD,
         {"edtB.exit", "panInner.exit", "grbDados.exit", "grbItens.enter", "edtD.enter"}},
    };
    for (bool withError : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                (c.abandoningHandler + (withError ? " with an error" : " silently")).toStdString());
            // Each pass needs the logging handlers back, or the handler replaced in the pass
            // before would still throw. Focusing edtB gives every pass the same start, and both
            // logs are cleared after it so that only the move under test is counted.
            SetUp();
            app.focus(*edtB);
            handlers.clear();
            backend.clearLog();
            abandonAt(c.abandoningHandler, withError);

            app.focus(*edtD);

            EXPECT_EQ(app.focusedControl(), c.focusAfter);
            EXPECT_EQ(handlers, c.ran);
            // Both exceptions stop the move alike. The difference is in the report: Abort is
            // silent, while an Error puts its message in the log once.
            EXPECT_EQ(backend.errors(),
                      withError ? QStringList{"Falhou em " + c.abandoningHandler} : QStringList{});
        }
    }
}

TEST_F(FocusTest, AbandoningHandlerLeavesTheFocusWhereItPutIt)
{
    app.focus(*edtB);
    handlers.clear();
    // the group's final check fails: the focus goes back to the offending input
    grbDados->onExit = [this] {
        handlers << "grbDados.exit";
        // This nested move goes from edtB to edtA, both inside grbDados, so only edtA.enter is
        // added and the group is not entered again. The Abort that follows ends the outer move,
        // which would otherwise still be heading for edtD.
        edtA->setFocus();
        throw Abort();
    };
    app.focus(*edtD);
    EXPECT_EQ(app.focusedControl(), edtA);
    EXPECT_EQ(handlers, QStringList({"edtB.exit", "panInner.exit", "grbDados.exit", "edtA.enter"}));
    EXPECT_TRUE(backend.errors().isEmpty());
}

// The request replaces the target while edtB is being left. Since edtC sits in the same panel,
// panInner.exit never runs, and edtB.exit is not run a second time for the new target.
TEST_F(FocusTest, FocusRequestInsideAMoveRedirectsIt)
{
    app.focus(*edtB);
    handlers.clear();
    edtB->onExit = [this] {
        handlers << "edtB.exit";
        edtC->setFocus();
    };
    app.focus(*edtD);
    EXPECT_EQ(app.focusedControl(), edtC);
    EXPECT_EQ(handlers, QStringList({"edtB.exit", "edtC.enter"}))
        << "no second move inside the first";
}

TEST_F(FocusTest, AContainerBeingLeftSeesWhereTheFocusIsGoing)
{
    app.focus(*medCdFilial);
    QList<const Control*> seen;
    // The handler reads the target before and after its own possible request. On the first move
    // the text is empty, so both readings are edtA; with the text "back" the second reading is
    // already medCdFilial, which lets a handler tell that the focus is in fact not leaving.
    panFiltro->onExit = [&] {
        seen << form.focusTarget();
        if (medCdFilial->text() == "back")
            medCdFilial->setFocus();
        seen << form.focusTarget();
    };
    app.focus(*edtA);
    EXPECT_EQ(seen, (QList<const Control*>{edtA, edtA}));
    EXPECT_TRUE(medCdFilial->focused() == false);

    app.focus(*medCdFilial);
    medCdFilial->setText("back");
    seen.clear();
    app.focus(*edtA);
    EXPECT_EQ(seen, (QList<const Control*>{edtA, medCdFilial})) << "put back: not leaving";
    EXPECT_EQ(form.focusTarget(), medCdFilial) << "no move running: the focused control";
}

// Unlike a request made while leaving, this one waits: edtD.enter still runs, and then a complete
// second move starts from edtD with its own exits and enters.
TEST_F(FocusTest, FocusRequestFromAnEnterHandlerMovesOnOnceTheFocusArrived)
{
    app.focus(*edtA);
    handlers.clear();
    grbItens->onEnter = [this] {
        handlers << "grbItens.enter";
        medCdFilial->setFocus();
    };
    app.focus(*edtD);
    EXPECT_EQ(app.focusedControl(), medCdFilial);
    EXPECT_EQ(handlers,
              QStringList({"edtA.exit", "grbDados.exit", "grbItens.enter", "edtD.enter",
                           "edtD.exit", "grbItens.exit", "panFiltro.enter", "medCdFilial.enter"}));
}

TEST_F(FocusTest, OnlyEnabledVisibleFocusableControlsTakeTheFocus)
{
    grbDados->setEnabled(false);
    EXPECT_FALSE(edtB->canFocus()) << "an ancestor is disabled";
    grbDados->setEnabled(true);
    panInner->setVisible(false);
    EXPECT_FALSE(edtB->canFocus()) << "an ancestor is hidden";
    EXPECT_FALSE(lblItens->canFocus()) << "a label never takes the focus";
    EXPECT_TRUE(edtNmFilial->canFocus()) << "not a tab stop, but focusable by click";

    // The inner panel is still hidden at this point, so edtB is out of reach for both attempts.
    // The first acts as the user and is ignored; the second runs as screen code, where the same
    // refusal is an error.
    app.focus(*edtB);
    EXPECT_EQ(app.focusedControl(), medCdFilial);
    EXPECT_TRUE(backend.errors().isEmpty()) << "the user cannot reach it: nothing happens";
    app.dispatch([this] { edtB->setFocus(); });
    EXPECT_EQ(app.focusedControl(), medCdFilial);
    EXPECT_EQ(backend.errors().size(), 1) << "a screen that asks has a fault to show";
    app.click(*edtNmFilial);
    EXPECT_EQ(app.focusedControl(), edtNmFilial);
}

TEST_F(FocusTest, TabWalksTabStopsDepthFirstAcrossContainers)
{
    // tab order of the inner panel puts edtC before edtB
    edtC->setTabOrder(0);
    edtB->setTabOrder(1);
    QStringList walk;
    // The walk starts at medCdFilial and passes five stops, so the fifth Tab wraps round to the
    // start and the sixth reaches edtA again. edtNmFilial never shows up, as it is no tab stop.
    for (int i = 0; i < 6; ++i) {
        app.pressKey(Key::Tab);
        walk << app.focusedControl()->name();
    }
    EXPECT_EQ(walk, QStringList({"edtA", "edtC", "edtB", "edtD", "medCdFilial", "edtA"}));

    walk.clear();
    for (int i = 0; i < 3; ++i) {
        app.pressKey(Key::Tab, ShiftState::withShift());
        walk << app.focusedControl()->name();
    }
    EXPECT_EQ(walk, QStringList({"medCdFilial", "edtD", "edtB"}));

    grbDados->setEnabled(false);
    // The starting control is given as an argument, and false as the second one searches
    // backwards. With the group disabled the search jumps from panFiltro straight to grbItens and
    // back.
    EXPECT_EQ(form.nextTabStop(medCdFilial), edtD) << "a disabled container is skipped whole";
    EXPECT_EQ(form.nextTabStop(edtD, false), medCdFilial);
    EXPECT_EQ(edtB->container(), panInner);
}

// A control outside the walk still has a place in the tree. Tab after edtNmFilial goes on to the
// next stop behind it, edtA, and does not start over at medCdFilial.
TEST_F(FocusTest, TabFromAControlThatIsNoTabStopContinuesFromItsPlace)
{
    app.click(*edtNmFilial);
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), edtA);
}

} // namespace
