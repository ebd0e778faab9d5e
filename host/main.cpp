// erp-desktop: the suite's desktop host with the stock-control module.
#include "host/DesktopOptions.h"
#include "host/DesktopShell.h"
#include "platform/data/Abort.h"

#include <QApplication>
#include <QIcon>
#include <iostream>

namespace {

// Runs twice per start: once for the short-lived command-line object and again for the real
// QApplication.
void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("erp-desktop"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ERP_VERSION));
}

// --help, --version and bad options need no screen, so they are read before one is opened
host::DesktopOptions readOptions(int argc, char** argv)
{
    // Qt allows one application object at a time, so this one must be destroyed on return, before
    // run() builds the QApplication.
    QCoreApplication commandLine(argc, argv);
    nameApplication();
    return host::DesktopOptions::parse(QCoreApplication::arguments());
}

// Tests environment variables without opening a display. QT_QPA_PLATFORM counts too, so an
// offscreen run passes with no display at all.
bool screenReachable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int run(int argc, char** argv)
{
    const host::DesktopOptions options = readOptions(argc, argv);
    // This must come before the QApplication: when Qt finds no usable platform it ends the process
    // itself, and main() would have no exception to report.
    if (!screenReachable())
        throw platform::Error(QStringLiteral("Nenhuma tela disponível: defina DISPLAY (ou "
                                             "QT_QPA_PLATFORM=offscreen para --screenshot)."));
    QApplication app(argc, argv);
    nameApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Gestão Empresarial"));
    // the menu entry and the icon the package installs
    QApplication::setDesktopFileName(QStringLiteral("erp-desktop"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("erp-retirada")));
    host::DesktopShell shell(options);
    // A start() that returns false still ends the process with exit code 0.
    if (!shell.start())
        return 0;
    if (!options.screenshotFile.isEmpty()) {
        shell.saveScreenshot(options.screenshotFile);
        return 0;
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // The exit code is what run() returns, or 1 after a caught error, whose text goes to stderr.
    try {
        return run(argc, argv);
    } catch (const platform::Error& error) {
        std::cerr << "erp-desktop: " << error.message().toStdString() << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "erp-desktop: " << error.what() << std::endl;
    }
    return 1;
}
