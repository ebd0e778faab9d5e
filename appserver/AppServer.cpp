/*
 * Serves the stock methods over HTTP as JSON: a client logs in, gets a token and sends it with its
 * later requests. route() picks the handler by path and verb and runs it in guarded(), which turns
 * exceptions into error answers. The call handlers check the session, parse the request and pass
 * it to the dispatcher, and long answers leave in pieces through sendPiece(). Impl holds what the
 * routes share. start() brings the schema up to date before the revaluator and the HTTP server
 * run; stop() ends the HTTP server first, then the revaluator.
 */
#include "AppServer.h"

#include "CallDispatcher.h"
#include "CallError.h"
#include "DatabaseUrl.h"
#include "EstoqueMethods.h"
#include "HttpServer.h"
#include "LoginThrottle.h"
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
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QUuid>
#include <arpa/inet.h>
#include <malloc.h>
#include <platform/data/Abort.h>
#include <platform/data/WireValue.h>

namespace appserver {
namespace {

// Same size as answerPieceBytes, so the string sendPiece() builds for a piece is itself a block
// that reaches the threshold and goes back to the system once freed.
constexpr int largeBlockBytes = 256 * 1024;
// a long answer leaves in pieces of this size, so the server never holds it whole
constexpr qsizetype answerPieceBytes = 256 * 1024;
// reads a screen makes one after the other: enough for any of them, few enough to stay short
constexpr qsizetype maxBatchCalls = 16;

// sends `before` and `written` on once they make a piece, and empties both; false while they
// are held for more
bool sendPiece(const HttpRequest& req, QByteArray& before, QByteArray& written)
{
    // The two parts count together: the 12 bytes that open a batch answer and 262132 bytes of a
    // read make 262144, exactly one piece, and are sent; one byte less waits for more. Without a
    // stream nothing is sent here and the whole answer stays with the caller.
    if (!req.stream || before.size() + written.size() < answerPieceBytes)
        return false;
    std::string piece;
    piece.reserve(std::size_t(before.size() + written.size()));
    piece.append(before.constData(), std::size_t(before.size()));
    piece.append(written.constData(), std::size_t(written.size()));
    req.stream->send(std::move(piece));
    // Both buffers belong to the caller, who goes on appending; left filled, their bytes would be
    // sent a second time.
    before.resize(0);
    written.resize(0);
    return true;
}

std::string errorBody(const QString& message)
{
    const QJsonObject body{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

void reply(HttpResponse& res, int status, const QJsonObject& body)
{
    res.status = status;
    res.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

// the answer's bytes go into the response once, with no document in between
void replyBytes(HttpResponse& res, const QByteArray& bytes)
{
    res.status = 200;
    res.body.assign(bytes.constData(), size_t(bytes.size()));
}

void replyError(HttpResponse& res, int status, const QString& message)
{
    res.status = status;
    res.body = errorBody(message);
}

QString defaultMessage(int status)
{
    // A status without its own case reads as an internal fault, so a new one needs its sentence
    // here. 429 has none because login() words it with the seconds to wait.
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
    case 503:
        return QStringLiteral("Servidor encerrando; tente de novo em instantes.");
    default:
        return QStringLiteral("Erro interno do servidor.");
    }
}

// a code as typed may hold anything; the log gets it on one line
QByteArray printable(const QString& text)
{
    QString line = text.left(64);
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return line.toUtf8();
}

bool isLoopback(const QString& host)
{
    const std::string text = host.toStdString();
    in_addr v4{};
    in6_addr v6{};
    // The first byte alone decides, so the whole 127 block counts as loopback: 0x7F000002 shifted
    // right by 24 bits leaves 0x7F, which is 127.
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    // Names are not resolved. Any name but localhost counts as outside, even one that points at
    // this machine, and httpOptions() then asks for TLS or --insecure.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

std::string pemFile(const QString& path, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Não foi possível ler %1 TLS %2: %3.")
                                  .arg(QLatin1String(what), path, file.errorString()));
    return file.readAll().toStdString();
}

QJsonObject parseObject(const HttpRequest& req)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    // An empty body, or valid JSON that is not an object, such as a list, ends in the same 400.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw CallError(400, QStringLiteral("Corpo da requisição não é um objeto JSON válido."));
    return document.object();
}

QString bearerToken(const HttpRequest& req)
{
    // The scheme is matched in upper or lower case. A missing header or another scheme gives an
    // empty token, which is passed on to the session store.
    const QString header = QString::fromStdString(req.authorization);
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
            // args holds the arguments read so far, so its size plus one is the position counted
            // from one: with two read, the failing one is named 3. 422 sets a value that cannot be
            // converted apart from a body of the wrong shape, which gets 400.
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

CallRequest callRequestFromObject(const QJsonObject& body)
{
    // A braced list is evaluated from left to right, so of several faults the module's is reported
    // first, then the method's, then that of the arguments.
    CallRequest request{requiredText(body, "module"),
                        requiredText(body, "method"),
                        wireArguments(body.value(QStringLiteral("args"))),
                        {}};
    const QJsonValue key = body.value(QStringLiteral("idempotencyKey"));
    // A missing key and a null one both mean no key; toString() turns either into an empty text.
    if (!key.isUndefined() && !key.isNull() && !key.isString())
        throw CallError(400, QStringLiteral("O campo \"idempotencyKey\" deve ser um texto."));
    request.idempotencyKey = key.toString();
    return request;
}

CallRequest callRequestFromTree(const HttpRequest& req)
{
    return callRequestFromObject(parseObject(req));
}

// a batch holds reads only, each as /v1/call takes it
QList<CallRequest> batchRequests(const HttpRequest& req, const MethodRegistry& registry)
{
    const QJsonValue member = parseObject(req).value(QStringLiteral("calls"));
    const QJsonArray calls = member.toArray();
    if (!member.isArray() || calls.isEmpty())
        throw CallError(400, QStringLiteral("O campo \"calls\" deve ser uma lista de chamadas."));
    if (calls.size() > maxBatchCalls)
        throw CallError(400,
                        QStringLiteral("Um lote tem no máximo %1 chamadas.").arg(maxBatchCalls));
    QList<CallRequest> requests;
    for (const QJsonValue& call : calls) {
        if (!call.isObject())
            throw CallError(400, QStringLiteral("Cada chamada do lote deve ser um objeto JSON."));
        CallRequest request = callRequestFromObject(call.toObject());
        const MethodSpec* spec = registry.find(request.module, request.method);
        // The whole batch is checked before any of it runs, so one write among the reads refuses
        // them all. A method the registry does not know passes here and is left to the dispatcher
        // when its turn comes.
        if (!request.idempotencyKey.isEmpty() || (spec && spec->writes))
            throw CallError(400, QStringLiteral("Um lote leva apenas leituras; %1 vai sozinha.")
                                     .arg(request.method));
        requests.append(std::move(request));
    }
    return requests;
}

// the request as clients write it is read in one pass; anything else goes through the tree
// reader, which words what is wrong with it
CallRequest callRequest(const HttpRequest& req)
{
    const auto members = platform::data::wireMembersFromJsonBytes(req.body);
    if (!members)
        return callRequestFromTree(req);
    const auto isText = [](const QVariant& value) { return value.typeId() == QMetaType::QString; };
    const QVariant module = members->value(QStringLiteral("module"));
    const QVariant method = members->value(QStringLiteral("method"));
    const QVariant args = members->value(QStringLiteral("args"));
    const QVariant key = members->value(QStringLiteral("idempotencyKey"));
    // This test may be stricter than the rules, because the tree reader starts over from the raw
    // body: what is turned away here is refused only if callRequestFromObject() refuses it too.
    if (!isText(module) || !isText(method) || args.typeId() != QMetaType::QVariantList ||
        (key.isValid() && !isText(key)))
        return callRequestFromTree(req);
    return {module.toString(), method.toString(), args.toList(), key.toString()};
}

} // namespace

// State behind one AppServer. Members are initialised in the order declared, and the code relies
// on it: url is parsed from options, and the dispatcher takes registry and options, so those must
// come before. http is declared last and is therefore destroyed first, while everything its
// handlers use still exists.
struct AppServer::Impl {
    AppServerOptions options;
    DatabaseUrl url;
    // The first 12 of the 32 hex digits of a random id. It goes to both threadConnection() and
    // releaseThreadConnection(), so two servers in one process pass different ids there.
    QString ownerId = QUuid::createUuid().toString(QUuid::Id128).left(12);
    MethodRegistry registry;
    CallDispatcher dispatcher{registry, options.idempotencyRetentionDays};
    StockRevaluator revaluator{[this] { return db(); }};
    SessionStore sessions;
    LoginThrottle loginThrottle;
    std::unique_ptr<HttpServer> http;

    // The idle time is widened before it becomes milliseconds: 30 minutes give 1800000, and from
    // 35792 minutes on a 32-bit product would overflow.
    explicit Impl(AppServerOptions o)
        : options(std::move(o)), url(DatabaseUrl::parse(options.databaseUrl)),
          sessions(qint64(options.sessionIdleMinutes) * 60 * 1000, options.sessionsPerOperator)
    {
        // The registry is filled here, before start() creates the HTTP server, so no request can
        // look a method up in a half-filled one.
        addRetProdAcabMethods(registry);
        addPostingMethods(registry, options.maxPostingLines, revaluator);
        addEstoqueMethods(registry);
    }

    QSqlDatabase db() const { return threadConnection(url, ownerId); }

    // runs a route body; every failure becomes an error answer and the server keeps serving
    void guarded(const HttpRequest& req, HttpResponse& res, const std::function<void()>& body,
                 bool businessErrors)
    {
        try {
            body();
        } catch (...) {
            // once part of the answer has gone, the client can only be shown that it broke
            if (req.stream && req.stream->started())
                throw;
            replyFailure(res, businessErrors);
        }
    }

    // Must be called from inside a catch block: the bare throw raises the exception being handled
    // again, which lets guarded() and calls() share one mapping. With no exception in flight it
    // would end the process.
    static void replyFailure(HttpResponse& res, bool businessErrors)
    {
        try {
            throw;
        } catch (const CallError& error) {
            replyError(res, error.status(), error.message());
        } catch (const platform::Error& error) {
            // On the call routes such an error is a regular answer, status 200 with an error
            // member holding its message. On the other routes the text goes to the log and the
            // client reads only the general sentence.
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

    // session(), call() and calls() begin with this, so a request without a valid session gets 401
    // before its body is parsed.
    QString sessionOperator(const HttpRequest& req)
    {
        QSqlDatabase connection = db();
        const std::optional<QString> operatorCode =
            sessions.operatorFor(connection, bearerToken(req));
        if (!operatorCode)
            throw CallError(401, defaultMessage(401));
        return *operatorCode;
    }

    void login(const HttpRequest& req, HttpResponse& res)
    {
        const QJsonObject body = parseObject(req);
        // The normalised code is used from here on, so the throttle, the account check and the
        // session all see one spelling.
        const QString operatorCode = OperatorAccounts::normalCode(requiredText(body, "operator"));
        const QString password = requiredText(body, "password");
        // Asked before the password is verified, so an attempt that is held back ends without
        // reading the accounts.
        const qint64 wait = loginThrottle.admit(operatorCode, req.clientAddress,
                                                QDateTime::currentMSecsSinceEpoch());
        if (wait > 0) {
            // Rounds up: 1 ms gives 1 s and 1001 ms give 2 s, so the client is never told to wait
            // 0 s or to come back too early.
            const qint64 seconds = (wait + 999) / 1000;
            qWarning("appserver: login of operator %s from %s held back for %lld s",
                     printable(operatorCode).constData(), qUtf8Printable(req.clientAddress),
                     seconds);
            // Survives the throw below, as replyError() changes only the status and the body.
            res.headers.emplace_back("Retry-After", std::to_string(seconds));
            throw CallError(429,
                            QStringLiteral("Tentativas de entrada demais; tente de novo em %1 s.")
                                .arg(seconds));
        }
        QSqlDatabase connection = db();
        if (!OperatorAccounts::verify(connection, operatorCode, password)) {
            qWarning("appserver: login failed for operator %s from %s",
                     printable(operatorCode).constData(), qUtf8Printable(req.clientAddress));
            throw CallError(401, QStringLiteral("Operador ou senha inválidos."));
        }
        loginThrottle.succeeded(operatorCode, req.clientAddress);
        reply(res, 200,
              QJsonObject{{QStringLiteral("token"), sessions.open(connection, operatorCode)},
                          {QStringLiteral("operator"), operatorCode}});
    }

    void session(const HttpRequest& req, HttpResponse& res)
    {
        const QString operatorCode = sessionOperator(req);
        QSqlDatabase connection = db();
        // Keyed by branch code and read at each request, so a client that asks again sees a date
        // changed in the meantime.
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

    void logout(const HttpRequest& req, HttpResponse& res)
    {
        QSqlDatabase connection = db();
        // The token goes straight to close() without sessionOperator(); when close() reports
        // failure, the answer is the same 401 that a missing session gets elsewhere.
        if (!sessions.close(connection, bearerToken(req)))
            throw CallError(401, defaultMessage(401));
        reply(res, 200, QJsonObject{});
    }

    void call(const HttpRequest& req, HttpResponse& res)
    {
        const QString operatorCode = sessionOperator(req);
        const CallRequest request = callRequest(req);
        QSqlDatabase connection = db();
        // Stays empty, since a single answer has no text around it to send ahead; calls() passes
        // its envelope in this place. The result of sendPiece() is not needed, as guarded() asks
        // the stream itself whether anything has gone.
        QByteArray before;
        replyBytes(res,
                   dispatcher.call(connection, operatorCode, request.module, request.method,
                                   request.args, request.idempotencyKey,
                                   [&](QByteArray& written) { sendPiece(req, before, written); }));
    }

    // each read runs as if sent alone, in order; its answer (an error included) is its entry
    void calls(const HttpRequest& req, HttpResponse& res)
    {
        const QString operatorCode = sessionOperator(req);
        const QList<CallRequest> requests = batchRequests(req, registry);
        QSqlDatabase connection = db();
        QByteArray out("{\"answers\":[");
        for (const CallRequest& request : requests) {
            if (&request != &requests.front())
                out += ',';
            // Taken after the comma, so a failed read can be cut back to this point with the comma
            // kept. The first entry starts at 12, the length of the opening text. Once a piece has
            // left, out starts again from zero, which is why the position is taken anew for each
            // read.
            const qsizetype entry = out.size();
            bool sent = false;
            out += "{\"status\":200,\"body\":";
            try {
                // sendPiece() stands left of the || because it has to run for every block: with
                // sent first, one piece sent would stop all later ones. out goes along as the part
                // before, so the envelope and earlier entries leave ahead of this read's bytes.
                out += dispatcher.call(
                    connection, operatorCode, request.module, request.method, request.args, {},
                    [&](QByteArray& written) { sent = sendPiece(req, out, written) || sent; });
            } catch (...) {
                // once part of its answer has gone, the client can only be shown that it broke
                if (sent)
                    throw;
                // The failure is worded in a response of its own: its status becomes part of the
                // entry, the batch itself stays 200, and the loop goes on with the next read.
                HttpResponse failure;
                replyFailure(failure, true);
                out.truncate(entry);
                out += "{\"status\":" + QByteArray::number(failure.status) +
                       ",\"body\":" + QByteArray::fromStdString(failure.body);
            }
            out += '}';
        }
        out += "]}";
        replyBytes(res, out);
    }

    HttpResponse route(const HttpRequest& req)
    {
        HttpResponse res;
        const auto handledBy = [&](const char* method,
                                   void (Impl::*handler)(const HttpRequest&, HttpResponse&),
                                   bool businessErrors) {
            // False means only that the verb differs; a handler that failed still counts as
            // handled, its error being in res. This lets the session path try GET, then DELETE,
            // and answer 405 when neither fits.
            if (req.method != method)
                return false;
            guarded(
                req, res, [&] { (this->*handler)(req, res); }, businessErrors);
            return true;
        };
        if (req.path == "/v1/call") {
            if (!handledBy("POST", &Impl::call, true))
                replyError(res, 405, defaultMessage(405));
        } else if (req.path == "/v1/calls") {
            if (!handledBy("POST", &Impl::calls, true))
                replyError(res, 405, defaultMessage(405));
        } else if (req.path == "/v1/session") {
            if (!handledBy("GET", &Impl::session, false) &&
                !handledBy("DELETE", &Impl::logout, false))
                replyError(res, 405, defaultMessage(405));
        } else if (req.path == "/v1/login") {
            if (!handledBy("POST", &Impl::login, false))
                replyError(res, 405, defaultMessage(405));
        } else {
            replyError(res, 404, defaultMessage(404));
        }
        return res;
    }

    HttpServerOptions httpOptions() const
    {
        HttpServerOptions http;
        http.host = options.host;
        http.port = options.port;
        http.workers = options.threads;
        http.maxBodyBytes = size_t(options.maxBodyBytes);
        http.connectionsPerAddress = options.connectionsPerAddress;
        http.connections = options.connections;
        http.idleSeconds = options.idleSeconds;
        http.connectionMemoryBytes = size_t(options.maxHeaderBytes);
        // Both files or neither: one alone fails the start instead of letting the server listen
        // without TLS.
        if (options.tlsCertificateFile.isEmpty() != options.tlsKeyFile.isEmpty())
            throw platform::Error(
                QStringLiteral("TLS pede o certificado e a chave (--tls-cert e --tls-key)."));
        if (!options.tlsCertificateFile.isEmpty()) {
            http.tlsCertificate = pemFile(options.tlsCertificateFile, "o certificado");
            http.tlsKey = pemFile(options.tlsKeyFile, "a chave");
        } else if (!isLoopback(options.host)) {
            // Loopback never gets here, as its traffic stays on the machine. For any other host
            // the option turns the refusal into a logged warning.
            if (!options.insecure)
                throw platform::Error(
                    QStringLiteral("Escutar em %1 sem TLS exige --insecure (ou --tls-cert e "
                                   "--tls-key): senhas e dados passariam pela rede às claras.")
                        .arg(options.host));
            qWarning("appserver: listening on %s without TLS (--insecure): passwords and data "
                     "cross the network in clear",
                     qUtf8Printable(options.host));
        }
        return http;
    }
};

AppServer::AppServer(AppServerOptions options) : impl_(std::make_unique<Impl>(std::move(options)))
{}

AppServer::~AppServer()
{
    // Has to run while impl_ still exists, because the request handler holds a bare pointer to it.
    stop();
}

void AppServer::start()
{
    // a fixed threshold: blocks of a large request are mapped apart and unmapped once freed,
    // where the adaptive one would leave them in the arenas of the threads that used them
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
    {
        // Comes before the revaluator and the HTTP server, which both work on the migrated tables;
        // an exception here leaves neither of them running.
        QSqlDatabase connection = impl_->db();
        migrateSchema(connection);
    }
    impl_->revaluator.start();
    // The first function answers the requests, the second words the errors the HTTP server answers
    // without route(). The options are checked while this is built, so a refused TLS setting
    // throws before anything listens.
    impl_->http = std::make_unique<HttpServer>(
        impl_->httpOptions(),
        [impl = impl_.get()](const HttpRequest& req) { return impl->route(req); },
        [](int status) { return errorBody(defaultMessage(status)); });
    impl_->http->start();
}

int AppServer::port() const
{
    // 0 means not serving: before start() and again after stop().
    return impl_->http ? impl_->http->port() : 0;
}

void AppServer::stop()
{
    // Allows a second call: an explicit stop() has reset http, so the one from the destructor
    // returns here.
    if (!impl_->http)
        return;
    // Requests end first, because the posting methods were registered with the revaluator and it
    // has to outlast any handler still using it.
    impl_->http->stop();
    impl_->http.reset();
    impl_->revaluator.stop();
    releaseThreadConnection(impl_->ownerId);
}

// Opens a session without password or throttle, for code that holds the AppServer object; no route
// leads here. The code is normalised as in login(), and an operator without an account gets an
// exception instead of a token.
QString AppServer::addTrustedToken(const QString& operatorCode)
{
    QSqlDatabase connection = impl_->db();
    const QString code = OperatorAccounts::normalCode(operatorCode);
    if (!OperatorAccounts::exists(connection, code))
        throw platform::Error(QStringLiteral("Operador %1 não cadastrado.").arg(code));
    return impl_->sessions.open(connection, code);
}

} // namespace appserver
