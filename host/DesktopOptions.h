#pragma once

#include <QString>
#include <QStringList>

namespace host {

/// The desktop's command line.
struct DesktopOptions {
    QString serverUrl;      ///< a shared application server; empty: the embedded default
    QString databaseUrl;    ///< the shared database for the screens' own SQL (with a server)
    QString branch;         ///< the session's branch; empty: the first branch
    QString screenshotFile; ///< write a picture of the main window and quit
    QString dataDir;        ///< the embedded default's folder; empty: the user's data folder
    QString modulePath;     ///< the module's library; empty: Est59000 beside the executable
    int port = 0;           ///< the embedded server's port; 0 picks a free one
    QString reportsDir;     ///< the report definitions; empty: the engine's default folder

    /// Reads the command line; --help and --version print and exit. Raises platform::Error
    /// with one sentence for a bad value.
    static DesktopOptions parse(const QStringList& arguments);
};

} // namespace host
