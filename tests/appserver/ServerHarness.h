#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <appserver/AppServer.h>
#include <memory>
#include <optional>
#include <ostream>
#include <platform/data/DataPacket.h>
#include <string>

namespace appserver::tests {

enum class Backend { Sqlite, Postgresql };

std::string backendName(Backend backend);
inline void PrintTo(Backend backend, std::ostream* out)
{
    *out << backendName(backend);
}

/// The body of POST /v1/call, written in one pass as compact JSON, as a client sends it.
QByteArray callBody(const QString& module, const QString& method, const QVariantList& args,
                    const QString& idempotencyKey = {});

/// The PostgreSQL address from ERP_TEST_PG; nothing when unset.
std::optional<QString> postgresAddress();

struct HttpAnswer {
    int status = 0;
    QJsonObject body;
    QString errorMessage() const
    {
        return body.value("error").toObject().value("message").toString();
    }
};

/// A seeded database of the given backend (its own schema on PostgreSQL, dropped at the end)
/// and a server on it, with sessions for both demo operators.
class ServerHarness {
public:
    explicit ServerHarness(Backend backend, AppServerOptions options = {});
    /// Another server on the database of `first`, with sessions of its own; the database stays
    /// `first`'s to drop.
    explicit ServerHarness(const ServerHarness& first, AppServerOptions options = {});
    ~ServerHarness();

    HttpAnswer post(const std::string& path, const std::string& body, const QString& token) const;
    HttpAnswer get(const std::string& path, const QString& token) const;
    HttpAnswer remove(const std::string& path, const QString& token) const; ///< DELETE
    /// POST /v1/call with the values turned into wire form.
    HttpAnswer call(const QString& module, const QString& method, const QVariantList& args,
                    const QString& token = {}) const;
    /// A call that must succeed: its result as a value (packets decoded).
    QVariant result(const QString& module, const QString& method, const QVariantList& args,
                    const QString& token = {}) const;
    platform::data::DataPacket packet(const QString& module, const QString& method,
                                      const QVariantList& args, const QString& token = {}) const;

    /// Stops the server, as a process stopping would, and starts it again on the same database.
    void stopServer();
    void startServer();

    QSqlDatabase& db() { return db_; } ///< a connection of the test's own for checks
    int port() const { return server_->port(); }
    QString url() const { return url_; } ///< the database's address, for more connections
    QString adminToken;
    QString estoqueToken;
    QString password;

private:
    Backend backend_;
    QString url_;
    QString connectionName_;
    QSqlDatabase db_;
    std::unique_ptr<AppServer> server_;
    QString folder_;
    bool ownsDatabase_ = true;
};

/// The value of a field in a row of a packet, by name.
QVariant cell(const platform::data::DataPacket& packet, int row, const QString& field);
/// One column of a packet as texts.
QStringList column(const platform::data::DataPacket& packet, const QString& field);

} // namespace appserver::tests

// For suites parameterised over the backends: skips PostgreSQL without ERP_TEST_PG, unless CI.
#define SKIP_UNAVAILABLE_BACKEND(backend)                                                          \
    do {                                                                                           \
        if ((backend) == ::appserver::tests::Backend::Postgresql &&                                \
            !::appserver::tests::postgresAddress()) {                                              \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << "ERP_TEST_PG is not set under CI";                                       \
            GTEST_SKIP() << "ERP_TEST_PG not set";                                                 \
        }                                                                                          \
    } while (false)
