#include "AppServer.h"

#include "CallDispatcher.h"
#include "CallError.h"
#include "DatabaseUrl.h"
#include "EstoqueMethods.h"
#include "MethodRegistry.h"
#include "OperatorAccounts.h"
#include "PacketQuery.h"
#include "PostingMethods.h"
#include "ProductPicture.h"
#include "RetProdAcabMethods.h"
#include "Schema.h"
#include "SessionStore.h"
#include "StockRevaluator.h"
#include "ThreadConnection.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QUuid>
#include <httplib.h>
#include <platform/data/Abort.h>
#include <platform/data/WireValue.h>
#include <sys/socket.h>
#include <thread>

namespace appserver {
namespace {

// calls on one connection before the server closes it, so waiting connections get a worker too
constexpr size_t keepAliveCalls = 100;

const char* const jsonType = "application/json; charset=utf-8";

std::string errorBody(const QString& message)
{
    const QJsonObject body{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

void reply(httplib::Response& res, int status, const QJsonObject& body)
{
    res.status = status;
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    res.set_content(bytes.constData(), size_t(bytes.size()), jsonType);
}

// the answer's bytes go into the response once, with no document in between
void replyBytes(httplib::Response& res, const QByteArray& bytes)
{
    res.status = 200;
    res.body.assign(bytes.constData(), size_t(bytes.size()));
    res.set_header("Content-Type", jsonType);
}

void replyError(httplib::Response& res, int status, const QString& message)
{
    res.status = status;
    res.set_content(errorBody(message), jsonType);
}

QString defaultMessage(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Requisição malformada.");
    case 401:
        return QStringLiteral("Sessão inválida ou expirada; entre novamente.");
    case 404:
        return QStringLiteral("Endereço não encontrado.");
    case 405:
        return QStringLiteral("Método HTTP não permitido.");
    case 413:
        return QStringLiteral("Requisição grande demais.");
    default:
        return QStringLiteral("Erro interno do servidor.");
    }
}

QJsonObject parseObject(const httplib::Request& req)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw CallError(400, QStringLiteral("Corpo da requisição não é um objeto JSON válido."));
    return document.object();
}

QString bearerToken(const httplib::Request& req)
{
    const QString header = QString::fromStdString(req.get_header_value("Authorization"));
    static const QString prefix = QStringLiteral("Bearer ");
    return header.startsWith(prefix, Qt::CaseInsensitive) ? header.mid(prefix.size()).trimmed()
                                                          : QString();
}

QVariantList wireArguments(const QJsonValue& value)
{
    if (!value.isArray())
        throw CallError(400, QStringLiteral("O campo \"args\" deve ser uma lista."));
    QVariantList args;
    for (const QJsonValue& arg : value.toArray()) {
        try {
            args.append(platform::data::fromWire(arg));
        } catch (const platform::Error& error) {
            throw CallError(422, QStringLiteral("Argumento %1 inválido: %2")
                                     .arg(args.size() + 1)
                                     .arg(error.message()));
        }
    }
    return args;
}

QString requiredText(const QJsonObject& body, const char* name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (!value.isString())
        throw CallError(
            400, QStringLiteral("O campo \"%1\" deve ser um texto.").arg(QLatin1String(name)));
    return value.toString();
}

struct CallRequest {
    QString module;
    QString method;
    QVariantList args;
    QString idempotencyKey;
};

CallRequest callRequestFromTree(const httplib::Request& req)
{
    const QJsonObject body = parseObject(req);
    CallRequest request{requiredText(body, "module"),
                        requiredText(body, "method"),
                        wireArguments(body.value(QStringLiteral("args"))),
                        {}};
    const QJsonValue key = body.value(QStringLiteral("idempotencyKey"));
    if (!key.isUndefined() && !key.isNull() && !key.isString())
        throw CallError(400, QStringLiteral("O campo \"idempotencyKey\" deve ser um texto."));
    request.idempotencyKey = key.toString();
    return request;
}

// the request as clients write it is read in one pass; anything else goes through the tree
// reader, which words what is wrong with it
CallRequest callRequest(const httplib::Request& req)
{
    const auto members = platform::data::wireMembersFromJsonBytes(req.body);
    if (!members)
        return callRequestFromTree(req);
    const auto isText = [](const QVariant& value) { return value.typeId() == QMetaType::QString; };
    const QVariant module = members->value(QStringLiteral("module"));
    const QVariant method = members->value(QStringLiteral("method"));
    const QVariant args = members->value(QStringLiteral("args"));
    const QVariant key = members->value(QStringLiteral("idempotencyKey"));
    if (!isText(module) || !isText(method) || args.typeId() != QMetaType::QVariantList ||
        (key.isValid() && !isText(key)))
        return callRequestFromTree(req);
    return {module.toString(), method.toString(), args.toList(), key.toString()};
}

} // namespace

struct AppServer::Impl {
    AppServerOptions options;
    DatabaseUrl url;
    QString ownerId = QUuid::createUuid().toString(QUuid::Id128).left(12);
    MethodRegistry registry;
    CallDispatcher dispatcher{registry};
    StockRevaluator revaluator{[this] { return db(); }};
    SessionStore sessions;
    httplib::Server http;
    std::thread listener;
    int boundPort = 0;
    socket_t listeningSocket = INVALID_SOCKET;

    explicit Impl(AppServerOptions o)
        : options(std::move(o)), url(DatabaseUrl::parse(options.databaseUrl)),
          sessions(qint64(options.sessionIdleMinutes) * 60 * 1000)
    {
        addRetProdAcabMethods(registry);
        addPostingMethods(registry, revaluator);
        addEstoqueMethods(registry);
    }

    QSqlDatabase db() const { return threadConnection(url, ownerId); }

    // runs a route body; every failure becomes an error answer and the server keeps serving
    void guarded(httplib::Response& res, const std::function<void()>& body, bool businessErrors)
    {
        try {
            body();
        } catch (const CallError& error) {
            replyError(res, error.status(), error.message());
        } catch (const platform::Error& error) {
            if (businessErrors) {
                replyError(res, 200, error.message());
            } else {
                qWarning("appserver: %s", error.what());
                replyError(res, 500, defaultMessage(500));
            }
        } catch (const std::exception& error) {
            qWarning("appserver: internal fault: %s", error.what());
            replyError(res, 500, defaultMessage(500));
        } catch (...) {
            qWarning("appserver: internal fault");
            replyError(res, 500, defaultMessage(500));
        }
    }

    QString sessionOperator(const httplib::Request& req)
    {
        QSqlDatabase connection = db();
        const std::optional<QString> operatorCode =
            sessions.operatorFor(connection, bearerToken(req));
        if (!operatorCode)
            throw CallError(401, defaultMessage(401));
        return *operatorCode;
    }

    void login(const httplib::Request& req, httplib::Response& res)
    {
        const QJsonObject body = parseObject(req);
        const QString operatorCode = OperatorAccounts::normalCode(requiredText(body, "operator"));
        const QString password = requiredText(body, "password");
        QSqlDatabase connection = db();
        if (!OperatorAccounts::verify(connection, operatorCode, password))
            throw CallError(401, QStringLiteral("Operador ou senha inválidos."));
        reply(res, 200,
              QJsonObject{{QStringLiteral("token"), sessions.open(connection, operatorCode)},
                          {QStringLiteral("operator"), operatorCode}});
    }

    void session(const httplib::Request& req, httplib::Response& res)
    {
        const QString operatorCode = sessionOperator(req);
        QSqlDatabase connection = db();
        QJsonObject dates;
        SqlStatement query = runQuery(
            connection, QStringLiteral("SELECT CDFILIAL, DTPROCESSA FROM FILIAL ORDER BY CDFILIAL"),
            {});
        while (query.next())
            dates.insert(query.value(0).toString(),
                         platform::data::toWire(
                             fieldValue(query.value(1), platform::data::FieldType::DateTime)));
        reply(res, 200,
              QJsonObject{
                  {QStringLiteral("operator"), operatorCode},
                  {QStringLiteral("processingDates"), dates},
                  {QStringLiteral("productPicture"), ProductPicture::load(connection).mask()}});
    }

    void call(const httplib::Request& req, httplib::Response& res)
    {
        const QString operatorCode = sessionOperator(req);
        const CallRequest request = callRequest(req);
        QSqlDatabase connection = db();
        replyBytes(res, dispatcher.call(connection, operatorCode, request.module, request.method,
                                        request.args, request.idempotencyKey));
    }

    void routes()
    {
        http.new_task_queue = [threads = options.threads] {
            return new httplib::ThreadPool(threads);
        };
        http.set_payload_max_length(size_t(options.maxBodyBytes));
        // a client keeps its connection for many calls; small answers leave at once
        http.set_keep_alive_max_count(keepAliveCalls);
        http.set_tcp_nodelay(true);
        http.Post("/v1/login", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(
                res, [&] { login(req, res); }, false);
        });
        http.Get("/v1/session", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(
                res, [&] { session(req, res); }, false);
        });
        http.Post("/v1/call", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(
                res, [&] { call(req, res); }, true);
        });
        // statuses the library sets itself (404, 413, ...) still answer in our error shape
        http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty())
                res.set_content(errorBody(defaultMessage(res.status)), jsonType);
        });
    }
};

AppServer::AppServer(AppServerOptions options) : impl_(std::make_unique<Impl>(std::move(options)))
{}

AppServer::~AppServer()
{
    stop();
}

void AppServer::start()
{
    {
        QSqlDatabase connection = impl_->db();
        migrateSchema(connection);
    }
    impl_->revaluator.start();
    impl_->routes();
    impl_->http.set_socket_options([impl = impl_.get()](socket_t sock) {
        httplib::default_socket_options(sock);
        impl->listeningSocket = sock;
    });
    const std::string host = impl_->options.host.toStdString();
    impl_->boundPort =
        impl_->options.port == 0
            ? impl_->http.bind_to_any_port(host)
            : (impl_->http.bind_to_port(host, impl_->options.port) ? impl_->options.port : -1);
    if (impl_->boundPort <= 0)
        throw platform::Error(QStringLiteral("Não foi possível escutar em %1:%2.")
                                  .arg(impl_->options.host)
                                  .arg(impl_->options.port));
    // the library listens with a backlog of 5: clients connecting at once beyond that (16 in a
    // burst, or a few desktops starting together) had connections reset before they were accepted
    ::listen(impl_->listeningSocket, SOMAXCONN);
    impl_->listener = std::thread([this] { impl_->http.listen_after_bind(); });
    // a stop() before the loop runs would be lost, and the join would wait for ever
    while (!impl_->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int AppServer::port() const
{
    return impl_->boundPort;
}

void AppServer::stop()
{
    if (!impl_->listener.joinable())
        return;
    impl_->http.stop();
    impl_->listener.join();
    impl_->revaluator.stop();
    releaseThreadConnection(impl_->ownerId);
}

QString AppServer::addTrustedToken(const QString& operatorCode)
{
    QSqlDatabase connection = impl_->db();
    const QString code = OperatorAccounts::normalCode(operatorCode);
    if (!OperatorAccounts::exists(connection, code))
        throw platform::Error(QStringLiteral("Operador %1 não cadastrado.").arg(code));
    return impl_->sessions.open(connection, code);
}

} // namespace appserver
