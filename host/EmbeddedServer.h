#pragma once

#include <QString>
#include <memory>

namespace appserver {
class AppServer;
}

namespace host {

/// The embedded default: an application server inside this process, on a loopback port, over
/// a SQLite file seeded with the demonstration data on first start. The desktop reaches it
/// with a random token made at start-up; no password is involved.
class EmbeddedServer {
public:
    /// Opens (seeding when new) the database in `dataDir` and starts serving. Raises
    /// platform::Error with one sentence when the database cannot be opened or the port is
    /// taken.
    EmbeddedServer(const QString& dataDir, int port);
    ~EmbeddedServer();

    /// The database file in the user's data folder.
    static QString defaultDataDir();

    const QString& databaseFile() const { return databaseFile_; }
    QString host() const;
    int port() const;
    /// A session token of the demonstration operator, valid in this process's server.
    QString trustedToken(const QString& operatorCode) const;

    static constexpr const char* demoOperator = "ADMIN";

private:
    void seedWhenNew();

    QString databaseFile_;
    std::unique_ptr<appserver::AppServer> server_;
};

} // namespace host
