#pragma once

#include <QString>
#include <memory>

namespace appserver::testing {

/// An application server for tests: a fresh SQLite file in a temporary folder with the schema
/// and the demonstration data, served on a free loopback port until destruction.
///
///     appserver::testing::TestServer server;
///     HttpTransport transport("127.0.0.1", server.port(), server.token());
class TestServer {
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const;
    QString token() const;                               ///< trusted session of ADMIN
    QString tokenFor(const QString& operatorCode) const; ///< e.g. "ESTOQUE"
    QString password() const;                            ///< of ADMIN and ESTOQUE, for login tests
    QString databasePath() const;                        ///< the SQLite file
    QString databaseUrl() const;                         ///< "sqlite:" + databasePath()
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace appserver::testing
