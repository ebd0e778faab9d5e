#pragma once

#include "host/DesktopOptions.h"

#include <memory>

namespace platform::ui {
class Application;
}

namespace host {

class EmbeddedServer;
class MainWindow;
class ModuleLoader;
class QtBackend;
class Renderer;

/// The desktop host: the session (embedded server or login to a shared one), the main
/// window, the renderer of the module's forms and the module loader.
class DesktopShell {
public:
    explicit DesktopShell(DesktopOptions options);
    ~DesktopShell();

    /// Starts the embedded server or logs in, fills the session and shows the main window.
    /// False when the user cancelled the login. Raises platform::Error with one sentence for
    /// a failed start (database, port, server).
    bool start();
    /// Loads the module and calls IniProc; a missing or broken module is reported in a
    /// message (or on stderr with `quiet`) and the shell goes on. True when IniProc ran.
    bool openModule(bool quiet = false);
    /// Opens the module, lets the screen settle and writes a PNG of the main window.
    /// Raises platform::Error when the file cannot be written.
    void saveScreenshot(const QString& file);

    MainWindow& mainWindow() const { return *mainWindow_; }
    Renderer& renderer() const { return *renderer_; }
    platform::ui::Application& application() const { return *application_; }
    QtBackend& backend() const { return *backend_; }
    EmbeddedServer* embeddedServer() const { return server_.get(); }

private:
    QString startEmbedded();
    QString connectToServer();

    DesktopOptions options_;
    std::unique_ptr<QtBackend> backend_;
    std::unique_ptr<platform::ui::Application> application_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<EmbeddedServer> server_;
    std::unique_ptr<ModuleLoader> module_;
    std::unique_ptr<MainWindow> mainWindow_;
};

} // namespace host
