/*
 * Drives a real module through its screens and measures the widgets that appear, reporting layout
 * faults as readable sentences. A parameterised fixture starts the desktop at a given font scale,
 * the tests bring the screen into a state, and review passes the form's view to LayoutCheck, which
 * walks the control tree and collects problems. Modal dialogs hold up the call that opens them, so
 * a polling timer has to be started beforehand to review and close them from inside that call.
 * Pending events are processed before a measurement where the layout may still be changing.
 */
#include "QtTestApplication.h"
#include "erpclient/TBtnPesquisa.h"
#include "host/DesktopShell.h"
#include "host/FormView.h"
#include "host/MainWindow.h"
#include "host/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TabSheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// The masked, date and bound inputs count through their Edit base; a grid is not an Edit and needs
// its own test.
bool isInput(const Control& c)
{
    return dynamic_cast<const Edit*>(&c) || dynamic_cast<const DBGrid*>(&c);
}

// Picks out boxes such as a name shown next to its code: read-only and skipped by Tab. A grid is
// never one, since the cast gives null for it.
bool isCompanion(const Control& c)
{
    auto* edit = dynamic_cast<const Edit*>(&c);
    return edit && edit->readOnly() && !edit->tabStop();
}

// Gives text such as "edtObs (10,20 80x24)". The position is relative to the parent widget when
// the rectangle comes from a widget's geometry.
QString describe(const Control& c, const QRect& r)
{
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(c.name())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// What a clerk would call a badly laid out screen, found in the widgets a view shows: labels
// away from the inputs they name, lookup buttons away from their code inputs, widgets on top
// of each other or cut off, rows out of tab order.
class LayoutCheck {
public:
    // Only a reference is kept, so the view has to outlive the check.
    explicit LayoutCheck(const host::FormView& view) : view_(view) {}

    // The list is cleared first, so one object can check several containers in turn. The
    // container's own rectangle is not compared with anything; the walk starts at its children.
    QStringList problemsIn(const Control& container)
    {
        problems_.clear();
        checkWindow();
        visit(container);
        return problems_;
    }

private:
    // Checks one level of siblings, then goes down into each. Rectangles are relative to the
    // parent widget, so they can be compared within a level but not across levels. A child without
    // a widget, or with a hidden one, is left out together with its whole subtree, as on a tab
    // page that is not in front.
    void visit(const Control& container)
    {
        QList<const Control*> shown;
        for (const auto& child : container.children())
            if (QWidget* w = view_.widgetOf(*child); w && w->isVisible())
                shown.append(child.get());
        checkInsideParent(shown);
        checkNoOverlap(shown);
        checkPairs(shown);
        checkTabRows(shown);
        for (const Control* child : shown)
            visit(*child);
    }

    // The view gets the room its content needs, and a child window lies inside its area.
    void checkWindow()
    {
        const QSize least = view_.minimumSizeHint();
        if (view_.width() < least.width() || view_.height() < least.height())
            problem(QStringLiteral("the screen is %1x%2, smaller than the %3x%4 its content needs")
                        .arg(view_.width())
                        .arg(view_.height())
                        .arg(least.width())
                        .arg(least.height()));
        // The climb stops at the first top-level window, so a view in a dialog of its own meets no
        // child window here, while one in the main window passes through its QMdiSubWindow.
        for (const QWidget* w = &view_; w && !w->isWindow(); w = w->parentWidget())
            if (auto* sub = qobject_cast<const QMdiSubWindow*>(w);
                sub && !sub->parentWidget()->rect().contains(sub->geometry()))
                problem(
                    QStringLiteral("the screen's window reaches beyond the main window's area"));
    }

    // Dereferences the widget without a test, so call it only for controls that visit has put in
    // the shown list.
    QRect rectOf(const Control& c) const { return view_.widgetOf(c)->geometry(); }

    void problem(const QString& text) { problems_.append(text); }

    void checkInsideParent(const QList<const Control*>& shown)
    {
        for (const Control* c : shown) {
            QWidget* w = view_.widgetOf(*c);
            // The parent's rect starts at 0,0, which is the coordinate system the child's geometry
            // uses.
            const QRect inside = w->parentWidget()->rect();
            if (!inside.contains(w->geometry()))
                problem(describe(*c, w->geometry()) +
                        QStringLiteral(" is cut off by its container"));
            // A widget without a size hint reports -1 for both sides, so it passes this test.
            if (w->width() < w->minimumSizeHint().width() ||
                w->height() < w->minimumSizeHint().height())
                problem(describe(*c, w->geometry()) +
                        QStringLiteral(" is smaller than its content"));
        }
    }

    void checkNoOverlap(const QList<const Control*>& shown)
    {
        // Starting j after i compares each pair once. Widgets that merely touch are fine: one at x
        // 0 with width 10 covers 0 to 9 and does not intersect one starting at 10.
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                if (rectOf(*shown[i]).intersects(rectOf(*shown[j])))
                    problem(describe(*shown[i], rectOf(*shown[i])) + QStringLiteral(" overlaps ") +
                            describe(*shown[j], rectOf(*shown[j])));
    }

    // Each centre must lie within the height of the other. Spans 0 to 23 and 4 to 27 have centres
    // 11 and 15 and share a row; spans 0 to 23 and 0 to 99 do not, because the centre 49 lies
    // below the first. This keeps a tall grid from sharing a row with an input at its top.
    bool sameRow(const QRect& a, const QRect& b) const
    {
        return a.center().y() >= b.top() && a.center().y() <= b.bottom() &&
               b.center().y() >= a.top() && b.center().y() <= a.bottom();
    }

    // `right` on the same row as `left`, after it, with nothing but a small gap between.
    void checkBeside(const Control& left, const Control& right, const char* relation)
    {
        // QRect's right is the last column inside, x + width - 1. For a left widget at x 10 with
        // width 80 it is 89, so the right one may start anywhere from 90 to 105.
        const QRect l = rectOf(left), r = rectOf(right);
        if (!sameRow(l, r) || r.left() <= l.right() || r.left() - l.right() > 16)
            problem(describe(right, r) + QLatin1String(relation) + describe(left, l));
    }

    // A label names the next input created after it in its container; a lookup button serves
    // its associate, else the input before it; a read-only companion follows its input's row.
    void checkPairs(const QList<const Control*>& shown)
    {
        // Three pieces of state follow the creation order: the latest input, the latest control a
        // companion could follow, and a label still waiting for its input. In SampleForm's branch
        // panel the label is matched with the code input, the button with that same input, and the
        // name box with the button.
        const Control* lastInput = nullptr;
        const Control* lastInRow = nullptr;
        const Control* pendingLabel = nullptr;
        for (const Control* c : shown) {
            if (dynamic_cast<const Label*>(c)) {
                pendingLabel = c;
                // A new label starts a new group, so a companion or button after it is not
                // measured against an input from the group before.
                lastInput = lastInRow = nullptr;
                continue;
            }
            if (auto* button = dynamic_cast<const erpclient::TBtnPesquisa*>(c)) {
                const Control* served = button->Associate ? button->Associate : lastInput;
                // An associate that is hidden or sits in another container has no comparable
                // rectangle at this level, so the pair is skipped.
                if (served && shown.contains(served))
                    checkBeside(*served, *c, " should sit right after its code input ");
                lastInRow = c;
                continue;
            }
            if (!isInput(*c))
                continue;
            // A companion does not use up the label, which goes on waiting for an input of its
            // own.
            if (pendingLabel && !isCompanion(*c)) {
                const QRect l = rectOf(*pendingLabel), i = rectOf(*c);
                if (!sameRow(l, i) || l.right() >= i.left())
                    problem(describe(*pendingLabel, l) +
                            QStringLiteral(" should sit left of its input ") + describe(*c, i));
                pendingLabel = nullptr;
            }
            if (isCompanion(*c) && lastInRow) {
                checkBeside(*lastInRow, *c, " should follow ");
                if (rectOf(*c).width() < rectOf(*lastInput).width())
                    problem(describe(*c, rectOf(*c)) +
                            QStringLiteral(" is narrower than its code input"));
            }
            lastInput = lastInRow = c;
        }
    }

    // The focus walks the inputs of a container top to bottom, left to right.
    void checkTabRows(const QList<const Control*>& shown)
    {
        QList<const Control*> stops;
        for (const Control* c : shown)
            if (c->tabStop() && isInput(*c))
                stops.append(c);
        // The stable sort keeps creation order between inputs with equal tab order.
        std::stable_sort(stops.begin(), stops.end(), [](const Control* a, const Control* b) {
            return a->tabOrder() < b->tabOrder();
        });
        for (int i = 1; i < stops.size(); ++i) {
            // Only neighbours in tab order are compared. On a shared row the next input must start
            // right of the previous one; otherwise it must start below it, so after an input
            // ending at y 43 the next may start at 44 but not at 40.
            const QRect before = rectOf(*stops[i - 1]), after = rectOf(*stops[i]);
            const bool later = sameRow(before, after) ? after.left() > before.right()
                                                      : after.top() > before.bottom();
            if (!later)
                problem(describe(*stops[i], after) + QStringLiteral(" comes before ") +
                        describe(*stops[i - 1], before) +
                        QStringLiteral(" though it follows it in tab order"));
        }
    }

    const host::FormView& view_;
    QStringList problems_;
};

// Processes events for a fixed 150 ms, so layout requests, paints and timers that follow a change
// get their turn before sizes are read.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The entry screen of the real module on the embedded default, in each state a clerk meets:
// the filter dialog, the list it loads, the form page of a listed withdrawal. Each state is
// checked for a readable layout at the default font and a 1.5 times larger one; with
// ERP_SCREENSHOT_DIR set, each is also saved there as a picture for review.
class ScreenLayoutTest : public ::testing::TestWithParam<double> {
protected:
    // Declared first because the application has to exist before the next member reads its font.
    QApplication& qt = qtTestApplication();
    QFont originalFont = QApplication::font();
    QTemporaryDir dataDir;
    std::unique_ptr<host::DesktopShell> shell;

    void SetUp() override
    {
        // Skipping here leaves the shell null. TearDown still runs and copes with that, since
        // resetting an empty pointer does nothing.
        if (!QFileInfo::exists(QStringLiteral(ERP_BIN_DIR "/libEst59000.so")))
            GTEST_SKIP() << "the module is not built yet";
        QFont font = originalFont;
        // A font defined in pixels reports a point size of -1, so its pixel size is scaled
        // instead: 13 pixels times 1.5 is 19.5, rounded to 20.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * GetParam());
        else
            font.setPixelSize(qRound(font.pixelSize() * GetParam()));
        // The font is set before the shell is built, so the shell's widgets are created with it.
        QApplication::setFont(font);
        host::DesktopOptions options;
        options.dataDir = dataDir.path();
        options.modulePath = QStringLiteral(ERP_BIN_DIR "/Est59000");
        shell = std::make_unique<host::DesktopShell>(options);
        ASSERT_TRUE(shell->start());
    }

    void TearDown() override
    {
        // The shell goes first, so its widgets don't react to the font change. The font must be
        // put back because the application object is shared by the test runs in this process.
        shell.reset();
        QApplication::setFont(originalFont);
    }

    Application& app() const { return shell->application(); }

    // Checks the layout of `container` as shown by the form's view and saves `window`.
    void review(const char* state, const Form& form, const Control& container, QWidget& window)
    {
        SCOPED_TRACE(state);
        host::FormView* view = shell->renderer().viewOf(form);
        // A failed assertion here returns from review only; the calling test goes on, though it is
        // marked as failed.
        ASSERT_NE(view, nullptr);
        const QStringList problems = LayoutCheck(*view).problemsIn(container);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n'));
        const QString dir = qEnvironmentVariable("ERP_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // The scale is part of the name, as in "filter-1.5x.png" and "filter-1x.png", so the two
        // font runs don't overwrite each other's pictures.
        const QString file = QDir(dir).filePath(
            QStringLiteral("%1-%2x.png").arg(QLatin1String(state)).arg(GetParam()));
        EXPECT_TRUE(window.grab().save(file, "PNG")) << file;
    }

    // The filter dialog, once open, is reviewed, then confirmed with both dates blanked.
    void reviewAndListEverythingWhenTheFilterOpens(bool& seen)
    {
        // The main window owns the timer, so it is removed with the shell if the dialog never
        // opens. The flag is captured by reference and must live as long as the timer can fire.
        auto* poll = new QTimer(&shell->mainWindow());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, &seen] {
            Form* dialog = app().activeForm();
            QWidget* modal = QApplication::activeModalWidget();
            // Both a modal widget and the expected form name are needed, so the poll keeps waiting
            // through any other window.
            if (!modal || !dialog || dialog->name() != QLatin1String("frmFiltroProdAcab"))
                return;
            poll->deleteLater();
            seen = true;
            review("filter", *dialog, *dialog, *modal);
            shell->renderer().dispatch([this, dialog] {
                for (const char* name : {"depLancIni", "depLancFim"}) {
                    // pressKey takes no target, so each date input must receive the focus before
                    // its key is sent.
                    app().focus(*dialog->findControl(QLatin1String(name)));
                    app().pressKey(Key::Backspace);
                }
                app().click(*dialog->findControl(QStringLiteral("sbtConfirma")));
            });
        });
        poll->start(20);
    }
};

} // namespace

TEST_P(ScreenLayoutTest, EveryStateOfTheEntryScreenReadsAsAClerkExpects)
{
    ASSERT_TRUE(shell->openModule(true));
    Form* screen = app().activeForm();
    ASSERT_NE(screen, nullptr);
    QWidget& mainWindow = shell->mainWindow();
    auto* pages = screen->find<PageControl>(QStringLiteral("pgcPadrao"));
    auto* list = screen->find<DBGrid>(QStringLiteral("dbgPadrao"));
    auto* items = screen->find<DBGrid>(QStringLiteral("dbgItens"));
    auto* formPage = screen->find<TabSheet>(QStringLiteral("tshFormulario"));
    ASSERT_TRUE(pages && list && items && formPage);

    bool filterSeen = false;
    reviewAndListEverythingWhenTheFilterOpens(filterSeen);
    // Moving the focus to the list leaves the branch input, which opens the filter. The dialog is
    // handled by the poll during this dispatch, which is why the flag can be tested right after
    // it.
    shell->renderer().dispatch([&] { app().focus(*list); });
    ASSERT_TRUE(filterSeen) << "leaving the branch opened no filter dialog";
    settle();
    ASSERT_GT(list->rowCount(), 0) << "the filter listed no withdrawal";
    review("browse", *screen, *screen, mainWindow);

    shell->renderer().dispatch([&] { app().setPage(*pages, *formPage); });
    settle();
    ASSERT_EQ(pages->activePage(), formPage);
    ASSERT_GT(items->rowCount(), 0) << "the listed withdrawal shows no items";
    review("form", *screen, *screen, mainWindow);
}

// Names are spelled out because a test name may hold only letters, digits and underscores, which
// rules out the dot in 1.5.
INSTANTIATE_TEST_SUITE_P(FontScales, ScreenLayoutTest, ::testing::Values(1.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("DefaultFont")
                                                      : std::string("LargerFont");
                         });

// Lists the withdrawals through the filter first, then clicks the print button and reviews the
// dialog that opens.
TEST_P(ScreenLayoutTest, TheReportDialogReadsAsAClerkExpects)
{
    ASSERT_TRUE(shell->openModule(true));
    Form* screen = app().activeForm();
    ASSERT_NE(screen, nullptr);
    auto* list = screen->find<DBGrid>(QStringLiteral("dbgPadrao"));
    ASSERT_NE(list, nullptr);
    bool filterSeen = false;
    reviewAndListEverythingWhenTheFilterOpens(filterSeen);
    shell->renderer().dispatch([&] { app().focus(*list); });
    ASSERT_TRUE(filterSeen);
    settle();

    bool dialogSeen = false;
    auto* poll = new QTimer(&shell->mainWindow());
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, &dialogSeen] {
        Form* dialog = app().activeForm();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !dialog || dialog->name() != QLatin1String("frmRelRetProdAcab"))
            return;
        poll->deleteLater();
        dialogSeen = true;
        // The dialog may have only just appeared, so its layout gets time to finish before it is
        // measured.
        settle();
        review("report", *dialog, *dialog, *modal);
        // Closing the dialog lets the print click that opened it return; without this the test
        // would stay inside that dispatch.
        shell->renderer().dispatch(
            [this, dialog] { app().click(*dialog->findControl(QStringLiteral("sbtFechar"))); });
    });
    poll->start(20);
    shell->renderer().dispatch(
        [&] { app().click(*screen->findControl(QStringLiteral("sbtImprimir"))); });
    EXPECT_TRUE(dialogSeen) << "printing opened no report dialog";
}
