/*
 * Exercises the desktop host both inside the test process and as a separate program. Tests that
 * need a running shell call startWith first, then read the process-wide erpclient session, the MDI
 * child windows and the renderer's widgets. The remaining process tests launch ERP_DESKTOP with a
 * prepared environment and judge it by its exit code, its output and the picture it writes. A
 * modal dialog blocks the test that opens it, so whatever must happen while it is open is queued
 * on a zero timer beforehand.
 */
#include "QtTestApplication.h"
#include "erpclient/ServerTransport.h"
#include "erpclient/Session.h"
#include "erpclient/TNetConnection.h"
#include "host/DesktopShell.h"
#include "host/EmbeddedServer.h"
#include "host/FormView.h"
#include "host/LoginDialog.h"
#include "host/MainWindow.h"
#include "host/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/TabSheet.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform::ui;

namespace {

// The desktop on its embedded default, over a fresh data folder.
class ShellTest : public ::testing::Test {
protected:
    QApplication& qt = qtTestApplication();
    // Declared before the shell and therefore destroyed after it, so the folder still exists while
    // the shell shuts down.
    QTemporaryDir dataDir;
    // Null until startWith has run; childWindows dereferences it without a check.
    std::unique_ptr<host::DesktopShell> shell;

    // A module path that leads nowhere does not fail here: the path only matters once openModule
    // is called, which the missing-module test relies on. The ASSERT needs a void function and
    // leaves only this helper, not the test that called it.
    void startWith(const QString& modulePath)
    {
        host::DesktopOptions options;
        options.dataDir = dataDir.path();
        options.modulePath = modulePath;
        shell = std::make_unique<host::DesktopShell>(options);
        ASSERT_TRUE(shell->start());
    }

    QList<QMdiSubWindow*> childWindows() const
    {
        return shell->mainWindow().mdiArea()->subWindowList();
    }
};

// Translates a form colour into the palette entry the rendered input should have, so the
// expectation follows the current style instead of fixed RGB values. Window shares the final
// return with any value outside the cases.
QColor backgroundOf(Color color)
{
    switch (color) {
    case Color::InfoBk:
        return QApplication::palette().color(QPalette::ToolTipBase);
    case Color::BtnFace:
        return QApplication::palette().color(QPalette::Button);
    case Color::Window:
        break;
    }
    return QApplication::palette().color(QPalette::Base);
}

// A loopback port some other program listens on, for as long as the object lives.
class TakenPort {
public:
    TakenPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Zeroing the address leaves the port at 0, which makes bind choose a free one; the number
        // is known only after getsockname has read it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Serves bind as the size of the address and getsockname as both the buffer size going in
        // and the length coming out, so it cannot be const.
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(socket_, 1);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { ::close(socket_); }
    int port() const { return port_; }

private:
    // Held open for the whole lifetime, because closing it would release the port to the program
    // under test.
    int socket_;
    int port_ = 0;
};

// Menus and their items are controls in the form's tree, but the widget check has nothing to look
// up for them. The pointer form of dynamic_cast gives null on a mismatch, so the three tests can
// simply be chained.
bool hasNoWidget(const Control& control)
{
    return dynamic_cast<const Menu*>(&control) || dynamic_cast<const MenuItem*>(&control) ||
           dynamic_cast<const PopupMenu*>(&control);
}

} // namespace

TEST_F(ShellTest, EmbeddedDefaultFillsTheSessionWithoutLogin)
{
    startWith(QStringLiteral(HOST_TEST_MODULE));
    const erpclient::Session& session = erpclient::session();
    EXPECT_EQ(session.Operador, QStringLiteral("ADMIN"));
    EXPECT_FALSE(session.FiliProc.isEmpty());
    EXPECT_TRUE(session.DataProc(session.FiliProc).isValid());
    EXPECT_EQ(session.WebURL, QStringLiteral("127.0.0.1"));
    // The expected port is read from the server itself, so the test holds whichever port it was
    // given.
    EXPECT_EQ(session.WebPort, shell->embeddedServer()->port());
    EXPECT_FALSE(session.Token.isEmpty());
    EXPECT_TRUE(session.database().isOpen());
    EXPECT_TRUE(QFileInfo::exists(shell->embeddedServer()->databaseFile()));

    QStringList status;
    for (QLabel* label : shell->mainWindow().statusBar()->findChildren<QLabel*>())
        status << label->text();
    EXPECT_TRUE(status.contains(QStringLiteral("Operador: ADMIN"))) << status.join(" | ");
    EXPECT_TRUE(status.contains(QStringLiteral("Filial: ") + session.FiliProc))
        << status.join(" | ");
    // the window system adds the application's name ("Gestão Empresarial") once itself
    EXPECT_FALSE(shell->mainWindow().windowTitle().contains(QStringLiteral("Gestão Empresarial")))
        << shell->mainWindow().windowTitle();
}

// The token is deleted through a separate transport, so the session still holds the old one when
// the call goes out. The call must succeed and leave a different token behind, which shows that
// the login was renewed on the way.
TEST_F(ShellTest, AnEmbeddedSessionTheServerNoLongerKnowsIsRenewedAndTheCallGoesThrough)
{
    startWith(QStringLiteral(HOST_TEST_MODULE));
    erpclient::Session& session = erpclient::session();
    // A copy, not a reference: the session's own token is replaced during the call and is compared
    // with this one at the end.
    const QString first = session.Token;
    // as an idle session's expiry would: the server forgets the token
    erpclient::makeTransport(session.WebURL, session.WebPort, first, {})
        ->remove(QStringLiteral("/v1/session"));

    erpclient::TNetConnection net;
    net.ServerName = QStringLiteral("Est59000.rdmRetProdAcab");
    net.Host = session.WebURL;
    net.Port = session.WebPort;
    // Makes a failing call surface as an exception, without which the EXPECT_NO_THROW below would
    // prove little.
    net.ThrowException = true;
    EXPECT_NO_THROW(net.call(QStringLiteral("GetTipoReti")));
    EXPECT_NE(session.Token, first);
}

// a retry after the renewal must go out under the operator whose idempotency keys it reuses
TEST_F(ShellTest, LoggingInAgainKeepsTheSessionsOperatorAndBranch)
{
    // Nothing has to listen on port 1, as the dialog is only built and its fields read; no login
    // is attempted.
    host::LoginDialog again(QStringLiteral("127.0.0.1"), 1, QStringLiteral("0002"));
    again.keepOperator(QStringLiteral("ESTOQUE"));

    const QList<QLineEdit*> inputs = again.findChildren<QLineEdit*>(); // operator, password, branch
    // Guards the positional access below; an added or removed input stops the test here instead of
    // shifting the indexes.
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[0]->text(), QStringLiteral("ESTOQUE"));
    EXPECT_TRUE(inputs[0]->isReadOnly());
    EXPECT_FALSE(inputs[1]->isReadOnly());
    EXPECT_EQ(inputs[2]->text(), QStringLiteral("0002"));
    EXPECT_TRUE(inputs[2]->isReadOnly());
}

// Calls the module's entry point twice. The sample module keeps a pointer to its screen, so the
// second call has to show the existing form rather than create another.
TEST_F(ShellTest, IniProcOpensTheScreenOnceAsAChildWindow)
{
    startWith(QStringLiteral(HOST_TEST_MODULE));
    ASSERT_TRUE(shell->openModule());
    ASSERT_EQ(childWindows().size(), 1);
    QMdiSubWindow* first = childWindows().first();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Tela de amostra"));

    ASSERT_TRUE(shell->openModule());
    // Compares window pointers, so a second window with the same title in place of the first would
    // not pass.
    EXPECT_EQ(childWindows(), QList<QMdiSubWindow*>{first});
    EXPECT_EQ(shell->application().forms().size(), 1);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(ShellTest, AnOpenDialogKeepsTheKeysWhenTheScreenBehindItIsActivatedAgain)
{
    startWith(QStringLiteral(HOST_TEST_MODULE));
    ASSERT_TRUE(shell->openModule());
    QMdiSubWindow* screen = childWindows().first();
    Form& dialog = shell->application().createForm<Form>(QStringLiteral("frmDialogo"));
    const Form* activeMeanwhile = nullptr;
    // Queued before showModal, which returns only when the dialog closes; the dialog's own event
    // loop then runs the lambda.
    QTimer::singleShot(0, [&] {
        // what the area does when the application comes back after Alt+Tab
        Q_EMIT shell->mainWindow().mdiArea()->subWindowActivated(screen);
        // Lets activation events already queued take effect before the active form is read.
        QApplication::processEvents();
        activeMeanwhile = shell->application().activeForm();
        // Without this close, showModal would not return and the test would hang.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });

    shell->application().showModal(dialog);

    EXPECT_EQ(activeMeanwhile, &dialog);
}

TEST_F(ShellTest, MissingModuleIsReportedAndTheShellStaysUp)
{
    // Points into the fresh data folder, where no such library exists, so loading is bound to
    // fail.
    startWith(dataDir.filePath(QStringLiteral("Est59000")));
    QString shown;
    QTimer::singleShot(0, [&] {
        // If no message box is open, the text stays empty and the startsWith check below reports
        // it.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            // Clicking a button ends the box's modal loop, which lets openModule return its false.
            box->buttons().first()->click();
        }
    });
    EXPECT_FALSE(shell->openModule());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Não foi possível carregar o módulo"))) << shown;
    EXPECT_TRUE(shell->mainWindow().isVisible());
    EXPECT_TRUE(childWindows().isEmpty());
}

TEST_F(ShellTest, EntryScreenShowsEveryControlWithItsStateAndColour)
{
    // The shell gets the path without the "lib" prefix and ".so" suffix, so the real file name has
    // to be spelled out for the existence check.
    const QString module = QStringLiteral(ERP_BIN_DIR "/libEst59000.so");
    if (!QFileInfo::exists(module))
        GTEST_SKIP() << "the module is not built yet: " << module.toStdString() << " is missing";
    startWith(QStringLiteral(ERP_BIN_DIR "/Est59000"));
    ASSERT_TRUE(shell->openModule(true));
    Form* screen = shell->application().activeForm();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->caption(), QStringLiteral("Retirada para Produto Acabado"));
    host::FormView* view = shell->renderer().viewOf(*screen);
    ASSERT_NE(view, nullptr);

    // A std::function rather than auto, because the lambda calls itself by name to descend into
    // the children.
    std::function<void(Control&)> check = [&](Control& control) {
        for (const auto& child : control.children()) {
            // Skips the whole branch below a menu too, since the recursion comes after this point.
            if (hasNoWidget(*child))
                continue;
            SCOPED_TRACE(child->name().toStdString());
            QWidget* w = view->widgetOf(*child);
            ASSERT_NE(w, nullptr);
            // A page is enabled or disabled through its tab, so the state is read from the tab
            // widget at the page's index instead of from the page's widget.
            if (auto* sheet = dynamic_cast<TabSheet*>(child.get())) {
                auto* tabs = view->tabWidgetOf(*sheet->pageControl());
                EXPECT_EQ(tabs->isTabEnabled(tabs->indexOf(w)), sheet->enabled());
            } else if (child->showing()) {
                // QWidget::isEnabled is also false when a parent is disabled, hence the comparison
                // with enabledInTree and not with the control's own flag.
                EXPECT_EQ(w->isEnabled(), child->enabledInTree());
            }
            if (qobject_cast<QLineEdit*>(w)) {
                EXPECT_EQ(w->palette().color(QPalette::Base), backgroundOf(child->color()));
            }
            check(*child);
        }
    };
    check(*screen);
}

TEST_F(ShellTest, ScreenshotRunWritesAPictureOfTheMainWindow)
{
    const QString picture = dataDir.filePath(QStringLiteral("desktop.png"));
    QProcess desktop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // HOME and XDG_DATA_HOME both lead into the temporary folder, so the launched desktop does not
    // work on the data of the user running the tests.
    environment.insert(QStringLiteral("HOME"), dataDir.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataDir.filePath(QStringLiteral("data")));
    desktop.setProcessEnvironment(environment);
    desktop.start(QStringLiteral(ERP_DESKTOP), {QStringLiteral("--screenshot"), picture});
    ASSERT_TRUE(desktop.waitForFinished(20000)) << "the desktop did not finish";
    EXPECT_EQ(desktop.exitCode(), 0) << desktop.readAllStandardError().toStdString();
    const QImage image(picture);
    // A missing or unreadable picture gives a null image, so this covers both before the width is
    // looked at.
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);
}

// Runs the program once per case and expects an orderly non-zero exit with the given fragment on
// standard error. The fragment is searched for, so other output around it does no harm.
TEST_F(ShellTest, StartUpErrorsAreOneSentenceAndAFailingExit)
{
    struct Case {
        const char* name;
        QStringList arguments;
        const char* says;
    };
    // Must outlive the loop below, or the port would be free again when its case runs.
    const TakenPort taken;
    const QString notADirectory = dataDir.filePath(QStringLiteral("file"));
    // Creates an empty plain file; a folder cannot be made beneath it, which is what the "/sub"
    // case needs.
    QFile(notADirectory).open(QIODevice::WriteOnly);
    const QList<Case> cases{
        {"unreachable server",
         {QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:1"),
          QStringLiteral("--database"),
          QStringLiteral("sqlite:") + dataDir.filePath(QStringLiteral("none.sqlite"))},
         "erp-desktop: "},
        {"data folder that cannot be made",
         {QStringLiteral("--data-dir"), notADirectory + QStringLiteral("/sub")},
         "erp-desktop: Não foi possível"},
        {"port taken",
         {QStringLiteral("--port"), QString::number(taken.port()), QStringLiteral("--data-dir"),
          dataDir.filePath(QStringLiteral("taken"))},
         "erp-desktop: Não foi possível iniciar o servidor embutido"},
        {"server without database",
         {QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:1")},
         "erp-desktop: Com --server"},
        {"no screen", {}, "erp-desktop: Nenhuma tela disponível"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess desktop;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Empty arguments mark the "no screen" case. The display variables are removed for every
        // case, but the others get the offscreen platform, so only this one is left without
        // anywhere to draw.
        if (c.arguments.isEmpty())
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        desktop.setProcessEnvironment(environment);
        desktop.start(QStringLiteral(ERP_DESKTOP), c.arguments);
        ASSERT_TRUE(desktop.waitForFinished(20000));
        // Tells a crash from a deliberate exit; the exit code below means something only after a
        // normal one.
        EXPECT_EQ(desktop.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(desktop.exitCode(), 0);
        const QString error = QString::fromUtf8(desktop.readAllStandardError());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error;
    }
}

// With the same variables removed as in the "no screen" case above, these two options must still
// succeed, so they have to be answered before a window system is needed.
TEST_F(ShellTest, HelpAndVersionNeedNoScreen)
{
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        SCOPED_TRACE(option.toStdString());
        QProcess desktop;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        desktop.setProcessEnvironment(environment);
        desktop.start(QStringLiteral(ERP_DESKTOP), {option});
        ASSERT_TRUE(desktop.waitForFinished(20000));
        EXPECT_EQ(desktop.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(desktop.exitCode(), 0);
        EXPECT_TRUE(desktop.readAllStandardOutput().contains("erp-desktop"))
            << option.toStdString();
    }
}
