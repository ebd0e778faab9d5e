/*
 * Gives a test its own seeded database with a running AppServer on it, plus HTTP helpers that
 * return parsed answers. One constructor creates and seeds the database, then starts the server;
 * the other starts a second server on an existing harness's database and seeds nothing. A module
 * call runs from call() through callBody() and post() to the thread's kept client, and toAnswer()
 * parses the reply; result() and packet() decode it further. Kept clients are keyed by harness
 * address and port, so they are dropped before the server stops or the harness goes away.
 */
#include "ServerHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QUuid>
#include <appserver/DatabaseUrl.h>
#include <appserver/DemoSeed.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <platform/data/WireValue.h>
#include <stdexcept>

namespace appserver::tests {
namespace {

QString uniqueName()
{
    // Id128 writes 32 hex digits without braces or hyphens, so the 16 kept here fit unquoted into
    // a schema name, a path and a connection name.
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

HttpAnswer toAnswer(const httplib::Result& result)
{
    // An empty result means that no HTTP response arrived. It is thrown before the dereference
    // below, so a lost connection cannot pass for an answer with status 0.
    if (!result)
        throw std::runtime_error("no answer from the server: " +
                                 httplib::to_string(result.error()));
    HttpAnswer answer;
    answer.status = result->status;
    // A body that is not a JSON object becomes an empty object, and errorMessage() is then empty
    // too.
    answer.body = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    return answer;
}

// one kept connection per thread and server, as a desktop client keeps its own; it closes when
// the thread ends, so a finished client thread holds no server worker
using KeptClients = std::map<std::pair<const void*, int>, std::unique_ptr<httplib::Client>>;

KeptClients& keptClients()
{
    // Each thread has its own map, so the lookup needs no lock and parallel test threads do not
    // share a connection.
    thread_local KeptClients clients;
    return clients;
}

httplib::Client& keptClient(const void* harness, int port)
{
    // operator[] inserts a null pointer for a new key, which the check below turns into a client.
    // With the port in the key, a server that comes back on another port gets a new connection.
    auto& client = keptClients()[{harness, port}];
    if (!client) {
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_keep_alive(true);
        // Without this, a small write could wait for the acknowledgement of earlier data, which
        // would slow many short calls.
        client->set_tcp_nodelay(true);
        client->set_read_timeout(120, 0);
    }
    return *client;
}

void forgetKeptClient(const void* harness, int port)
{
    // This reaches the calling thread's map alone. The entry has to go because a later harness may
    // be built at the same address.
    keptClients().erase({harness, port});
}

httplib::Headers bearer(const QString& token)
{
    // An empty token sends no Authorization header at all, which is how tests make a request
    // without a session.
    if (token.isEmpty())
        return {};
    return {{"Authorization", "Bearer " + token.toStdString()}};
}

} // namespace

QByteArray callBody(const QString& module, const QString& method, const QVariantList& args,
                    const QString& idempotencyKey)
{
    // For module M, method F, no arguments and the key k this builds
    // {"module":"M","method":"F","args":[],"idempotencyKey":"k"}.
    QByteArray body("{\"module\":");
    platform::data::appendWire(body, module);
    body.append(",\"method\":");
    platform::data::appendWire(body, method);
    body.append(",\"args\":[");
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (i)
            body.append(',');
        platform::data::appendWire(body, args[i]);
    }
    body.append(']');
    // Without a key the field is left out, not sent as an empty text.
    if (!idempotencyKey.isEmpty()) {
        body.append(",\"idempotencyKey\":");
        platform::data::appendWire(body, idempotencyKey);
    }
    body.append('}');
    return body;
}

std::string backendName(Backend backend)
{
    return backend == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

std::optional<QString> postgresAddress()
{
    const QString address = qEnvironmentVariable("ERP_TEST_PG");
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

ServerHarness::ServerHarness(Backend backend, AppServerOptions options)
    : backend_(backend), connectionName_(QStringLiteral("harness-") + uniqueName())
{
    // A PostgreSQL harness may be built only when ERP_TEST_PG is set, because the address is taken
    // without a test; suites run SKIP_UNAVAILABLE_BACKEND first.
    if (backend == Backend::Sqlite) {
        folder_ = QDir::temp().filePath(QStringLiteral("erp-appserver-test-") + uniqueName());
        QDir().mkpath(folder_);
        url_ = QStringLiteral("sqlite:") + folder_ + QStringLiteral("/erp.sqlite");
    } else {
        // a schema of its own: test processes run side by side on one database
        url_ = *postgresAddress() + QStringLiteral("?schema=t_") + uniqueName();
    }
    db_ = DatabaseUrl::parse(url_).open(connectionName_);
    password = QStringLiteral("senha-") + uniqueName();
    DemoSeedOptions seed;
    seed.password = password;
    seed.iterations = 1000;
    seed.withdrawalsOnTheProcessingDate = false;
    seedDemo(db_, seed);

    // This replaces any database address the caller put in the options; the other options pass
    // through. The server starts only after the seed is written, so it finds the operators in
    // place.
    options.databaseUrl = url_;
    server_ = std::make_unique<AppServer>(options);
    server_->start();
    // These sessions are opened on the server object itself, without a login request.
    adminToken = server_->addTrustedToken(QStringLiteral("ADMIN"));
    estoqueToken = server_->addTrustedToken(QStringLiteral("ESTOQUE"));
}

// The password is copied because no seed runs here. folder_ stays empty and ownsDatabase_ is
// false, so the destructor leaves files and schema alone; the first harness has to outlive this
// one.
ServerHarness::ServerHarness(const ServerHarness& first, AppServerOptions options)
    : password(first.password), backend_(first.backend_), url_(first.url_),
      connectionName_(QStringLiteral("harness-") + uniqueName()), ownsDatabase_(false)
{
    db_ = DatabaseUrl::parse(url_).open(connectionName_);
    options.databaseUrl = url_;
    server_ = std::make_unique<AppServer>(options);
    server_->start();
    adminToken = server_->addTrustedToken(QStringLiteral("ADMIN"));
    estoqueToken = server_->addTrustedToken(QStringLiteral("ESTOQUE"));
}

ServerHarness::~ServerHarness()
{
    // This comes first because port() asks server_, which is gone two lines further down.
    forgetKeptClient(this, port());
    server_->stop();
    server_.reset();
    // The schema is dropped after the server has been destroyed but before db_ closes, since the
    // statement runs on db_.
    if (backend_ == Backend::Postgresql && ownsDatabase_) {
        const QString schema = DatabaseUrl::parse(url_).schema();
        QSqlQuery(db_).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }
    db_.close();
    // QSqlDatabase handles share one connection, and removeDatabase() complains while a handle
    // still refers to it, so the member is emptied first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    // The folder is set only by a SQLite harness that made it. The test matters because QDir takes
    // an empty path as the current directory.
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

void ServerHarness::stopServer()
{
    // The kept connection ends with the server, so the next request after startServer() opens a
    // new one.
    forgetKeptClient(this, port());
    server_->stop();
}

void ServerHarness::startServer()
{
    server_->start();
}

HttpAnswer ServerHarness::post(const std::string& path, const std::string& body,
                               const QString& token) const
{
    return toAnswer(
        keptClient(this, port()).Post(path.c_str(), bearer(token), body, "application/json"));
}

HttpAnswer ServerHarness::get(const std::string& path, const QString& token) const
{
    return toAnswer(keptClient(this, port()).Get(path.c_str(), bearer(token)));
}

HttpAnswer ServerHarness::remove(const std::string& path, const QString& token) const
{
    return toAnswer(keptClient(this, port()).Delete(path.c_str(), bearer(token)));
}

HttpAnswer ServerHarness::call(const QString& module, const QString& method,
                               const QVariantList& args, const QString& token) const
{
    // An empty token stands for the administrator here; a call without any session has to go
    // through post().
    return post("/v1/call", callBody(module, method, args).toStdString(),
                token.isEmpty() ? adminToken : token);
}

QVariant ServerHarness::result(const QString& module, const QString& method,
                               const QVariantList& args, const QString& token) const
{
    const HttpAnswer answer = call(module, method, args, token);
    // An error member counts as a failure even under status 200. The exception carries the method,
    // the status and the server's message into the test log.
    if (answer.status != 200 || answer.body.contains("error"))
        throw std::runtime_error(QStringLiteral("%1 failed: %2 %3")
                                     .arg(method)
                                     .arg(answer.status)
                                     .arg(answer.errorMessage())
                                     .toStdString());
    return platform::data::fromWire(answer.body.value("result"));
}

platform::data::DataPacket ServerHarness::packet(const QString& module, const QString& method,
                                                 const QVariantList& args,
                                                 const QString& token) const
{
    // A result that is not a packet comes out as an empty DataPacket, not as an exception.
    return result(module, method, args, token).value<platform::data::DataPacket>();
}

QVariant cell(const platform::data::DataPacket& packet, int row, const QString& field)
{
    const int index = packet.fieldIndex(field);
    // An unknown field or a row past the end throws, so a mistyped name is not read as an empty
    // value. Rows count from zero and must not be negative.
    if (index < 0 || row >= packet.rows.size())
        throw std::runtime_error(("no cell " + field).toStdString());
    return packet.rows[row][index];
}

// With no rows cell() is not reached, so the list is empty even for a field the packet lacks.
QStringList column(const platform::data::DataPacket& packet, const QString& field)
{
    QStringList values;
    for (int row = 0; row < packet.rows.size(); ++row)
        values << cell(packet, row, field).toString();
    return values;
}

} // namespace appserver::tests
