// The entry screen of the real module on the embedded default, through the Qt widgets, checked
// for what a clerk sees: commands and tabs after each re-filter, the codes in the lists, the
// filter dialog's size, the room the lists and grids take.
#include "QtTestApplication.h"
#include "host/DesktopShell.h"
#include "host/MainWindow.h"
#include "host/ModalFormDialog.h"
#include "host/PickListDialog.h"
#include "host/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TabSheet.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace platform::ui;

namespace {

// Processes events for a fixed 150 ms instead of waiting for a condition. That covers several
// ticks of the 20 ms timers used below, as well as pending layout and paint work.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Starts the desktop shell with the module open for each test and finds controls by name. A modal
// dialog holds up the code that opened it, so tests first arm a timer that will act on the dialog
// and then trigger the action.
class ClerkDesktopTest : public ::testing::Test {
protected:
    QApplication& qt = qtTestApplication();
    // Gives each test its own data directory. It is declared before the shell, so it is removed
    // after the shell is gone.
    QTemporaryDir dataDir;
    std::unique_ptr<host::DesktopShell> shell;
    Form* screen = nullptr;
    QStringList messages; ///< every message box the clerk was shown

    void SetUp() override
    {
        // A skip here also skips the test body, but TearDown still runs and then finds an empty
        // shell pointer, which reset accepts.
        if (!QFileInfo::exists(QStringLiteral(ERP_BIN_DIR "/libEst59000.so")))
            GTEST_SKIP() << "the module is not built yet";
        host::DesktopOptions options;
        options.dataDir = dataDir.path();
        options.modulePath = QStringLiteral(ERP_BIN_DIR "/Est59000");
        shell = std::make_unique<host::DesktopShell>(options);
        ASSERT_TRUE(shell->start());
        ASSERT_TRUE(shell->openModule(true));
        screen = app().activeForm();
        ASSERT_NE(screen, nullptr);
        // a message box would wait for the clerk: note it and close it
        auto* watch = new QTimer(&shell->mainWindow());
        // Rejecting the box ends its modal loop, so the code that showed it can go on. Tests look
        // at the collected texts afterwards and use them to explain failures.
        QObject::connect(watch, &QTimer::timeout, watch, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->reject();
            }
        });
        watch->start(20);
    }

    void TearDown() override { shell.reset(); }

    Application& app() const { return shell->application(); }
    template <class T = Control> T* control(const char* name) const
    {
        return screen->find<T>(QLatin1String(name));
    }
    // Dereferences what control finds, so the name must exist on the screen.
    QWidget* widget(const char* name) const { return shell->renderer().widgetOf(*control(name)); }
    QDate processingDate() const { return QDate::currentDate(); }

    /// Runs `work` once the first modal dialog `matches` accepts is open, inside its loop.
    void whenOpen(std::function<bool(QWidget&)> matches, std::function<void(QWidget&)> work)
    {
        // Call this before the action that opens the dialog. The timer keeps ticking inside the
        // dialog's modal loop, which is how the work gets done while the opening call is still
        // waiting.
        auto* poll = new QTimer(&shell->mainWindow());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, matches, work] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !matches(*modal))
                return;
            // Stopped before the work starts, because the work may open a further dialog whose
            // loop would let this timer fire again and run the work twice.
            poll->stop();
            poll->deleteLater();
            work(*modal);
        });
        poll->start(20);
    }

    /// The filter dialog, once open: `work`, then Confirmar.
    void whenTheFilterOpens(std::function<void(Form& dialog, QWidget& window)> work = {})
    {
        // Testing the window type alone is not enough: the active form must also be the filter,
        // since other forms may be shown in the same kind of dialog.
        whenOpen(
            [this](QWidget& modal) {
                return qobject_cast<host::ModalFormDialog*>(&modal) && app().activeForm() &&
                       app().activeForm()->name() == QLatin1String("frmFiltroProdAcab");
            },
            [this, work](QWidget& window) {
                Form& dialog = *app().activeForm();
                if (work)
                    work(dialog, window);
                // Confirms after the work is done, so the work must leave the dialog open and any
                // dialog it opened itself closed.
                shell->renderer().dispatch(
                    [&] { app().click(*dialog.findControl(QStringLiteral("sbtConfirma"))); });
            });
    }

    /// Both dates of the dialog: the day given, or blank for every date.
    void enterDates(Form& dialog, std::optional<QDate> day)
    {
        shell->renderer().dispatch([&] {
            for (const char* name : {"depLancIni", "depLancFim"}) {
                auto* input = dialog.find<Edit>(QLatin1String(name));
                app().focus(*input);
                // The limit of 12 ends the loop even if the field never reports an empty text. A
                // full date typed as eight digits with two separators needs at most 10 presses.
                for (int i = 0; i < 12 && !input->text().isEmpty(); ++i)
                    app().pressKey(Key::Backspace);
                // Typed as digits without separators: 5 March 2024 becomes "05032024". Without a
                // day both fields stay blank, which removes the date limit.
                if (day)
                    app().typeText(day->toString(QStringLiteral("ddMMyyyy")));
            }
        });
    }

    /// The pick list (or search) dialog, once open: `work`, then it is closed.
    void whenThePickListOpens(std::function<void(host::PickListDialog&)> work)
    {
        // Rejecting the list closes it without a choice, so the field or screen it was opened from
        // gets no new value.
        whenOpen([](QWidget& modal) { return qobject_cast<host::PickListDialog*>(&modal); },
                 [work](QWidget& modal) {
                     auto& list = static_cast<host::PickListDialog&>(modal);
                     work(list);
                     list.reject();
                 });
    }

    /// Leaves the branch panel; the filter dialog opens and lists the processing date.
    void listTheProcessingDate()
    {
        // Armed without any work, so the dialog is confirmed with the dates it proposes. Focusing
        // the grid is what makes it open.
        whenTheFilterOpens();
        shell->renderer().dispatch([this] { app().focus(*control("dbgPadrao")); });
        settle();
    }

    void refilter(std::optional<QDate> day)
    {
        // The lambda copies the day, as it runs later from a timer.
        whenTheFilterOpens([this, day](Form& dialog, QWidget&) { enterDates(dialog, day); });
        shell->renderer().dispatch([this] { app().click(*control("sbtFiltro")); });
        settle();
    }

    QTabWidget* tabs() const { return qobject_cast<QTabWidget*>(widget("pgcPadrao")); }
    bool formTabEnabled() const
    {
        // Looks the tab up by its page widget, so the check does not depend on the order of the
        // tabs.
        return tabs()->isTabEnabled(tabs()->indexOf(widget("tshFormulario")));
    }
    int listRows() const { return control<DBGrid>("dbgPadrao")->rowCount(); }

    // The text a list dialog shows under the column titled `title` in its first row.
    static QString firstCellUnder(const QTableView& table, const QString& title)
    {
        // Reads the model and not the painted cell, so the whole text is returned even where the
        // column is too narrow. A missing title gives a text that names it, which makes the failed
        // comparison readable; a table without rows gives an empty string.
        const QAbstractItemModel* model = table.model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == title)
                return model->index(0, c).data().toString();
        return QStringLiteral("(no column %1)").arg(title);
    }
};

} // namespace

TEST_F(ClerkDesktopTest, EachReFilterSetsTheTabsAndCommandsTheClerkSees)
{
    listTheProcessingDate();
    ASSERT_GT(listRows(), 0) << "the demo has withdrawals on the processing date";
    EXPECT_TRUE(formTabEnabled());
    EXPECT_TRUE(widget("sbtProcurar")->isEnabled());
    EXPECT_TRUE(widget("sbtImprimir")->isEnabled());

    // from the form page to a day with no withdrawal
    shell->renderer().dispatch([this] {
        app().setPage(*control<PageControl>("pgcPadrao"), *control<TabSheet>("tshFormulario"));
    });
    // Starting on the form page is the point of this step: with no row to show, the screen must
    // disable that tab and also move the clerk back to the list.
    refilter(processingDate().addDays(30));
    ASSERT_EQ(listRows(), 0);
    EXPECT_FALSE(formTabEnabled());
    EXPECT_EQ(tabs()->currentWidget(), widget("tshFolhaDados"));
    EXPECT_FALSE(widget("sbtProcurar")->isEnabled());
    EXPECT_FALSE(widget("sbtAlterar")->isEnabled());

    // what the clerk clicks then shows no internal message
    auto* list = qobject_cast<QTableView*>(widget("dbgPadrao"));
    // Clicks the empty list, the disabled tab and the list again. These go through real mouse
    // events, so Qt decides what reaches the widgets, as it would for a clerk.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->rect().center());
    QTabBar* bar = tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(tabs()->indexOf(widget("tshFormulario"))).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->rect().center());
    settle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n'));

    // Blank dates list every day, so the commands that the empty list had disabled must come back.
    refilter(std::nullopt);
    ASSERT_GT(listRows(), 0);
    EXPECT_TRUE(formTabEnabled());
    EXPECT_TRUE(widget("sbtProcurar")->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n'));
}

TEST_F(ClerkDesktopTest, TheFilterDialogHasAFixedSizeAndItsLookupShowsWholePicturedCodes)
{
    // The starting values are the failing ones, so the test fails if the dialogs never open and
    // the lambdas never run.
    bool fixed = false, maximisable = true;
    QString code;
    bool cut = true;
    whenTheFilterOpens([&](Form& dialog, QWidget& window) {
        // Equal minimum and maximum sizes leave a window no room to be resized. The check for an
        // empty size rules out two sizes that match only because both are zero.
        fixed = window.minimumSize() == window.maximumSize() && !window.minimumSize().isEmpty();
        maximisable = window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
        // Armed from within the filter's own work, before the click that opens the lookup. The
        // lookup is closed first, then the filter is confirmed.
        whenThePickListOpens([&](host::PickListDialog& pick) {
            code = firstCellUnder(*pick.table(), QStringLiteral("Código"));
            const QHeaderView* header = pick.table()->horizontalHeader();
            // The columns count as cut when together they are wider than the visible area, or when
            // a horizontal scroll bar was needed.
            cut = header->length() > pick.table()->viewport()->width() ||
                  pick.table()->horizontalScrollBar()->isVisible();
        });
        shell->renderer().dispatch(
            [&] { app().click(*dialog.findControl(QStringLiteral("btnProdAcab"))); });
    });
    shell->renderer().dispatch([this] { app().focus(*control("dbgPadrao")); });
    settle();

    EXPECT_TRUE(fixed) << "the filter dialog can be resized";
    EXPECT_FALSE(maximisable);
    // A whole code has nine digits in groups of 2, 3 and 4, such as 12.345.6789. The anchors
    // reject a code that is shortened or lacks its dots.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{3}\\.\\d{4}$")).match(code).hasMatch())
        << code;
    EXPECT_FALSE(cut) << "the lookup cuts its columns";
}

TEST_F(ClerkDesktopTest, SearchStartsInItsFieldOverWholePicturedCodes)
{
    listTheProcessingDate();
    ASSERT_GT(listRows(), 0);
    bool typesInTheField = false;
    QString code;
    whenThePickListOpens([&](host::PickListDialog& search) {
        // The focus has to be read while the dialog is open, since closing it moves the focus
        // elsewhere.
        typesInTheField = search.searchLine() && QApplication::focusWidget() == search.searchLine();
        code = firstCellUnder(*search.table(), QStringLiteral("Código"));
    });
    shell->renderer().dispatch([this] { app().click(*control("sbtProcurar")); });
    settle();

    EXPECT_TRUE(typesInTheField);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{3}\\.\\d{4}$")).match(code).hasMatch())
        << code;
}

TEST_F(ClerkDesktopTest, InAMaximisedWindowTheItemGridTakesTheHeightLeft)
{
    listTheProcessingDate();
    ASSERT_GT(listRows(), 0);
    shell->mainWindow().showMaximized();
    QWidget* sub = shell->renderer().windowOf(*screen);
    ASSERT_NE(sub, nullptr);
    // Both windows are maximised: the main window first, then the screen's own window inside it.
    // Otherwise the page would not get the extra height.
    sub->showMaximized();
    shell->renderer().dispatch([this] {
        app().setPage(*control<PageControl>("pgcPadrao"), *control<TabSheet>("tshFormulario"));
    });
    settle();

    QWidget* page = widget("tshFormulario");
    QWidget* items = widget("dbgItens");
    // The grid may sit inside nested panels, so its lower edge is mapped to the page's coordinates
    // before the two are compared.
    const int bottom = items->mapTo(page, QPoint(0, items->height())).y();
    const int line = items->fontMetrics().height();
    // The space left below the grid must be under three text lines. With a line height of 16
    // pixels, a gap of 47 passes and one of 48 fails.
    EXPECT_LT(page->height() - bottom, 3 * line)
        << "the page has " << page->height() << " pixels, the grid ends at " << bottom;
}

TEST_F(ClerkDesktopTest, OpeningTheScreenAgainBringsItsMinimisedWindowBack)
{
    QWidget* sub = shell->renderer().windowOf(*screen);
    ASSERT_NE(sub, nullptr);
    sub->showMinimized();
    settle();
    // Makes sure the window really was minimised, or the final check would pass without proving
    // anything.
    ASSERT_TRUE(sub->isMinimized());

    ASSERT_TRUE(shell->openModule(true));
    settle();

    EXPECT_FALSE(sub->isMinimized());
    // The same Form object must be active again, which shows that the open screen was reused and
    // no second one was created.
    EXPECT_EQ(app().activeForm(), screen);
}

TEST_F(ClerkDesktopTest, SearchingTheItemsShowsTheirStatusInWords)
{
    listTheProcessingDate();
    ASSERT_GT(listRows(), 0);
    shell->renderer().dispatch([this] {
        app().setPage(*control<PageControl>("pgcPadrao"), *control<TabSheet>("tshFormulario"));
        // The focus decides what the search runs over: with the item grid focused, the same search
        // button lists items and not withdrawals.
        app().focus(*control("dbgItens"));
    });
    settle();
    ASSERT_GT(control<DBGrid>("dbgItens")->rowCount(), 0) << messages.join(QLatin1Char('\n'));

    QString status;
    whenThePickListOpens([&](host::PickListDialog& search) {
        status = firstCellUnder(*search.table(), QStringLiteral("OK"));
    });
    shell->renderer().dispatch([this] { app().click(*control("sbtProcurar")); });
    settle();

    // The search must show the word from the "OK" column and not the stored value behind it. If
    // the dialog never opened, status would still be empty and the test would fail.
    EXPECT_EQ(status, QStringLiteral("Não"));
}
