// A clerk enters and confirms a withdrawal in the real desktop with the keyboard alone.
#include "QtTestApplication.h"
#include "host/DesktopShell.h"
#include "host/EmbeddedServer.h"
#include "host/MainWindow.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the complete desktop shell on a temporary data directory, so a run starts without data
// from earlier ones. Keys go to whichever widget would get them from a real keyboard, and a second
// database connection reads what the shell stored. The key count, the slowest step and the texts
// of unexpected message boxes gather in the members while the test runs and are judged or reported
// at its end.
class KeyboardPostingTest : public ::testing::Test {
protected:
    QApplication& qt = qtTestApplication();
    QTemporaryDir dataDir;
    std::unique_ptr<host::DesktopShell> shell;
    QSqlDatabase database;
    int keys = 0;
    QString slowestStep;
    qint64 slowestNs = 0;
    QStringList messages;
    QTimer messageWatch;

    void SetUp() override
    {
        host::DesktopOptions options;
        options.dataDir = dataDir.path();
        options.modulePath = QStringLiteral(ERP_BIN_DIR "/Est59000");
        shell = std::make_unique<host::DesktopShell>(options);
        ASSERT_TRUE(shell->start());
        // A connection of its own, named "check", reads the file the embedded server uses. It can
        // be opened only after start(), because the server supplies the file name.
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        database.setDatabaseName(shell->embeddedServer()->databaseFile());
        ASSERT_TRUE(database.open());
        // a message box nobody expected is noted and closed, so the run goes on to fail
        messageWatch.setInterval(20);
        // A modal box runs its own event loop, in which this timer still fires. Without it, the
        // key press that opened the box would not return and the test would hang.
        QObject::connect(&messageWatch, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->done(QMessageBox::No);
            }
        });
        messageWatch.start();
    }

    void TearDown() override
    {
        messageWatch.stop();
        // The order matters: removeDatabase wants no QSqlDatabase object still holding the
        // connection, so the member is emptied first. The shell goes last, once the test has let
        // go of its file.
        database = {};
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        shell.reset();
    }

    // Finds the receiver in the order Qt gives out keys: an open popup first, then the modal
    // dialog, then the focused widget. It never returns null, since the dialog or the main window
    // itself stands in when nothing inside has the focus.
    QWidget* keyTarget()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal->focusWidget() ? modal->focusWidget() : modal;
        if (QWidget* focused = QApplication::focusWidget())
            return focused;
        // the offscreen platform gives no window back the activation a closed dialog took
        shell->mainWindow().activateWindow();
        QApplication::processEvents();
        QWidget* focused = shell->mainWindow().focusWidget();
        return focused ? focused : &shell->mainWindow();
    }

    QString focusedName() { return keyTarget()->objectName(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ++keys;
        QTest::keyClick(keyTarget(), key, modifiers);
        QApplication::processEvents();
    }

    void type(const QString& text)
    {
        // The target is looked up again for each character, so the text follows the focus if a
        // character moves it.
        for (const QChar ch : text) {
            ++keys;
            QTest::keyClicks(keyTarget(), QString(ch));
        }
        QApplication::processEvents();
    }

    /// Runs one step of the clerk's path and keeps the slowest.
    void step(const QString& name, const std::function<void()>& keysOfTheStep)
    {
        SCOPED_TRACE(name.toStdString());
        QElapsedTimer timer;
        timer.start();
        keysOfTheStep();
        // Nested dialogs and event processing count towards the time. On a tie the earlier step is
        // kept.
        if (const qint64 ns = timer.nsecsElapsed(); ns > slowestNs) {
            slowestNs = ns;
            slowestStep = name;
        }
    }

    /// A modal dialog that the next key opens gets these keys once it shows and is the active
    /// window: an accelerator reaches only the active window, and a busy machine activates a
    /// new one late.
    void whenADialogOpens(const std::function<void()>& keysInTheDialog)
    {
        auto* wait = new QTimer;
        wait->setInterval(10);
        QObject::connect(wait, &QTimer::timeout, [wait, keysInTheDialog] {
            QWidget* dialog = QApplication::activeModalWidget();
            // Message boxes are left to messageWatch, and the polling goes on until another kind
            // of dialog is active.
            if (!dialog || qobject_cast<QMessageBox*>(dialog))
                return;
            if (QApplication::activeWindow() != dialog) {
                dialog->activateWindow();
                return;
            }
            // Stopped before the keys are sent, because press() processes events and a running
            // timer would send them a second time. deleteLater is needed since this code runs
            // inside the timer's own signal.
            wait->stop();
            wait->deleteLater();
            keysInTheDialog();
        });
        wait->start();
    }

    // Returns -1 for a query that fails or has no row. If a query failed both before and after the
    // posting, the test would still fail, as -1 + 1 is 0 and not -1.
    int count(const QString& sql)
    {
        QSqlQuery query(database);
        if (!query.exec(sql) || !query.next())
            return -1;
        return query.value(0).toInt();
    }
};

TEST_F(KeyboardPostingTest, AMesaIsEnteredAndConfirmedWithoutTheMouse)
{
    ASSERT_TRUE(shell->openModule(true));
    QApplication::processEvents();
    ASSERT_EQ(focusedName(), "medCdFilial");
    // Counts taken beforehand let the later checks look at the difference, whatever the database
    // starts with.
    const int withdrawals = count("SELECT COUNT(*) FROM RETIPRODACAB WHERE CDFILIAL = '0001'");
    const int lines = count("SELECT COUNT(*) FROM ITLANCTOEST");

    step("branch", [&] {
        // Takes out up to four characters already there before the new code goes in.
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Backspace);
        type("0001");
    });
    step("Enter and the filter", [&] {
        // the filter dialog is confirmed by its button's accelerator
        whenADialogOpens([&] { press(Qt::Key_C, Qt::AltModifier); });
        press(Qt::Key_Return);
    });
    EXPECT_EQ(focusedName(), "dbgPadrao");
    step("Incluir", [&] {
        press(Qt::Key_M, Qt::AltModifier);
        press(Qt::Key_I);
    });
    EXPECT_EQ(focusedName(), "dbdDtMoviEstq");
    step("date", [&] { press(Qt::Key_Return); });
    step("product", [&] {
        type("030010001");
        press(Qt::Key_Return);
    });
    step("warehouse", [&] {
        type("01");
        press(Qt::Key_Return);
    });
    step("location", [&] {
        type("0101");
        press(Qt::Key_Return);
    });
    step("type", [&] {
        type("01");
        press(Qt::Key_Return);
    });
    step("lot and sub-lot", [&] {
        // Both fields are passed with Enter and nothing typed.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
    });
    step("quantity", [&] {
        type("1");
        press(Qt::Key_Return);
    });
    EXPECT_EQ(focusedName(), "dbeVrUnitRet");
    step("leaving the header", [&] { press(Qt::Key_Return); });
    EXPECT_EQ(focusedName(), "dbgItens");
    auto* items = shell->mainWindow().findChild<QTableView*>(QStringLiteral("dbgItens"));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->model()->rowCount(), 8);
    step("confirm", [&] {
        press(Qt::Key_M, Qt::AltModifier);
        press(Qt::Key_C);
    });

    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM RETIPRODACAB WHERE CDFILIAL = '0001'"), withdrawals + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RETIPRODACAB WHERE CDFILIAL = '0001' AND CDPRODUTO ="
                    " '000030' AND QTTOTLANCTO = 1 AND CDALMOXENTR = '01' AND CDLCESTENTR ="
                    " '0101' AND CDTIPORETI = '01'"),
              1);
    // Nine new rows, one more than the eight the item grid showed before confirming.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ITLANCTOEST"), lines + 9);
    QSqlQuery newest(database);
    ASSERT_TRUE(newest.exec("SELECT MAX(NRCTRLMOVEST) FROM RETIPRODACAB WHERE CDFILIAL = '0001'") &&
                newest.next());
    auto* list = shell->mainWindow().findChild<QTableView*>(QStringLiteral("dbgPadrao"));
    ASSERT_NE(list, nullptr);
    const QModelIndex current = list->currentIndex();
    // The whole current row is read as text, so the check does not depend on which column shows
    // the number.
    QStringList row;
    for (int column = 0; column < list->model()->columnCount(); ++column)
        row << list->model()->index(current.row(), column).data().toString();
    EXPECT_TRUE(row.contains(newest.value(0).toString())) << row.join(" | ").toStdString();

    RecordProperty("keys", keys);
    RecordProperty("slowest_step", slowestStep.toStdString());
    // Whole milliseconds, cut and not rounded: 1,999,999 ns is reported as 1.
    RecordProperty("slowest_step_ms", std::to_string(slowestNs / 1000000));
    std::cout << "keys: " << keys << ", slowest step: " << slowestStep.toStdString() << " ("
              << slowestNs / 1000000 << " ms)\n";
}

} // namespace
