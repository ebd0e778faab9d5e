#include "host/DesktopShell.h"

#include "erpclient/Session.h"
#include "host/EmbeddedServer.h"
#include "host/LoginDialog.h"
#include "host/MainWindow.h"
#include "host/ModuleLoader.h"
#include "host/QtBackend.h"
#include "host/Renderer.h"
#include "host/ReportPreviewDialog.h"
#include "host/SessionSetup.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QSqlDatabase>
#include <QTimer>
#include <QUrl>
#include <iostream>

namespace host {

DesktopShell::DesktopShell(DesktopOptions options)
    : options_(std::move(options)), backend_(std::make_unique<QtBackend>()),
      application_(std::make_unique<platform::ui::Application>(*backend_)),
      renderer_(std::make_unique<Renderer>(*application_)),
      module_(std::make_unique<ModuleLoader>(options_.modulePath))
{
    // The renderer is built on the application and the application on the backend, so the backend
    // can only learn of the renderer last.
    backend_->setRenderer(renderer_.get());
}

DesktopShell::~DesktopShell()
{
    // the module's windows go before the renderer, the forms with the application
    mainWindow_.reset();
    renderer_.reset();
    backend_->setRenderer(nullptr);
    application_.reset();
    // the module's unit values pointed at those forms
    module_.reset();
    // server_ is a member not yet destroyed at this point, so an embedded server is still there
    // while the session logs out.
    erpclient::session().logout();
    erpclient::session().clear();
    QSqlDatabase::removeDatabase(QString::fromLatin1(SessionSetup::databaseConnection));
}

bool DesktopShell::start()
{
    QString serverText;
    // An empty text from connectToServer means a cancelled login; an invalid address leaves as an
    // exception instead.
    if (options_.serverUrl.isEmpty())
        serverText = startEmbedded();
    else if ((serverText = connectToServer()).isEmpty())
        return false;
    installReportPreview(options_.reportsDir);
    mainWindow_ = std::make_unique<MainWindow>([this] { openModule(); });
    renderer_->setMdiArea(mainWindow_->mdiArea());
    mainWindow_->showSession(serverText);
    mainWindow_->show();
    return true;
}

QString DesktopShell::startEmbedded()
{
    const QString dataDir =
        options_.dataDir.isEmpty() ? EmbeddedServer::defaultDataDir() : options_.dataDir;
    server_ = std::make_unique<EmbeddedServer>(dataDir, options_.port);
    SessionSetup::openSharedDatabase(QStringLiteral("sqlite:") + server_->databaseFile());
    const QString token = server_->trustedToken(QString::fromLatin1(EmbeddedServer::demoOperator));
    SessionSetup::loadSession(server_->host(), server_->port(), token, options_.branch);
    // the server in this process trusts it again without a password: pending work goes on
    erpclient::session().RenewToken = [this] {
        erpclient::session().Token =
            server_->trustedToken(QString::fromLatin1(EmbeddedServer::demoOperator));
        return true;
    };
    return QStringLiteral("%1:%2 (embutido)").arg(server_->host()).arg(server_->port());
}

QString DesktopShell::connectToServer()
{
    QUrl url = QUrl::fromUserInput(options_.serverUrl);
    const bool tls = url.scheme() == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0 ||
        (!tls && url.scheme() != QLatin1String("http")))
        throw platform::Error(
            QStringLiteral("Endereço de servidor inválido: %1 (use http://host:porta ou "
                           "https://host:porta).")
                .arg(options_.serverUrl));
    // the transport reads TLS from the host's scheme
    const QString host = tls ? QStringLiteral("https://") + url.host() : url.host();
    SessionSetup::openSharedDatabase(options_.databaseUrl);
    const QString branch =
        options_.branch.isEmpty() ? SessionSetup::firstBranch() : options_.branch;
    LoginDialog login(host, url.port(), branch);
    if (login.exec() != QDialog::Accepted)
        return {};
    // logging in again keeps what the clerk has pending on the screens: the same operator,
    // whose keys a retry must reuse, or a lost posting could be posted again under another
    erpclient::session().RenewToken = [host, port = url.port(), this] {
        const QtBackend::BusyAside aside(*backend_);
        LoginDialog again(host, port, erpclient::session().FiliProc, mainWindow_.get());
        again.keepOperator(erpclient::session().Operador);
        return again.exec() == QDialog::Accepted;
    };
    return QStringLiteral("%1:%2").arg(host).arg(url.port());
}

bool DesktopShell::openModule(bool quiet)
{
    if (!module_->load()) {
        if (quiet)
            std::cerr << module_->errorText().toStdString() << std::endl;
        else
            backend_->showError(module_->errorText());
        return false;
    }
    auto iniProc = module_->iniProc();
    return renderer_->dispatch([iniProc] { iniProc(); });
}

void DesktopShell::saveScreenshot(const QString& file)
{
    // nobody answers dialogs in a screenshot run: any that opens is closed unanswered
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The timer has to run before openModule, since a modal dialog opened by the module blocks
    // there in its own event loop, where the timer still fires.
    closer.start(100);
    const bool opened = openModule(true);
    QElapsedTimer settle;
    settle.start();
    // Runs events for 400 ms even when the module failed to open; the picture is then taken all
    // the same.
    while (settle.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (opened)
        if (QMdiSubWindow* sub = mainWindow_->mdiArea()->currentSubWindow())
            sub->showMaximized();
    // Lets the maximised size take effect before the grab.
    QApplication::processEvents();
    closer.stop();
    if (!mainWindow_->grab().save(file, "PNG"))
        throw platform::Error(QStringLiteral("Não foi possível gravar a imagem %1.").arg(file));
}

} // namespace host
