// erp-desktop: the suite's desktop host with the stock-control module.
#include "host/DesktopOptions.h"
#include "host/DesktopShell.h"

#include "platform/data/Abort.h"

#include <QApplication>
#include <iostream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("erp-desktop"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gestão Empresarial"));
    QApplication::setApplicationVersion(QStringLiteral(ERP_VERSION));
    try {
        const host::DesktopOptions options = host::DesktopOptions::parse(QApplication::arguments());
        host::DesktopShell shell(options);
        if (!shell.start())
            return 0;
        if (!options.screenshotFile.isEmpty()) {
            shell.saveScreenshot(options.screenshotFile);
            return 0;
        }
        return QApplication::exec();
    } catch (const platform::Error& error) {
        std::cerr << "erp-desktop: " << error.message().toStdString() << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "erp-desktop: " << error.what() << std::endl;
    }
    return 1;
}
