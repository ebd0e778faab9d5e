#pragma once

#include <QString>

namespace host {

/// Fills the process's session (erpclient::session()) once the desktop knows its server.
class SessionSetup {
public:
    /// The connection name of the read-only database the screens' own SQL runs on.
    static constexpr const char* databaseConnection = "erp-desktop-shared";

    /// Opens the shared database read-only: `sqlite:PATH` or `postgresql://…`. Raises
    /// platform::Error with one sentence when it cannot be opened.
    static void openSharedDatabase(const QString& databaseUrl);
    /// The first branch of the shared database, or empty when it has none.
    static QString firstBranch();
    /// Loads the session of a token from the server (operator, processing dates, picture) and
    /// sets the branch. Raises platform::Error with one sentence when the server cannot be
    /// reached or the branch is unknown.
    static void loadSession(const QString& host, int port, const QString& token,
                            const QString& branch);
    /// Logs the operator in on the server, then as loadSession.
    static void login(const QString& host, int port, const QString& operatorCode,
                      const QString& password, const QString& branch);

private:
    static void setBranch(const QString& branch);
};

} // namespace host
