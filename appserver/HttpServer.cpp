/*
 * Serves HTTP through libmicrohttpd: its event loop gathers a request in an Exchange, suspends the
 * connection and hands the request to a worker. The worker runs the handler and resumes the
 * connection, and the loop then calls onRequest again to queue the finished answer. When a handler
 * sends pieces, the first one resumes the connection early, and from then on a StreamedBody passes
 * pieces from worker to loop under its mutex. start() needs the pool in place before the daemon,
 * and stop() must finish the workers before it ends the daemon.
 */
#include "HttpServer.h"

#include "WorkerPool.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <microhttpd.h>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <platform/data/Abort.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace appserver {
namespace {

const char* const jsonType = "application/json; charset=utf-8";
// pieces waiting for the client: what the server holds of a streamed answer
constexpr std::size_t piecesInFlight = 4;

// An answer's pieces between the worker writing them and the event loop sending them. The event
// loop, with nothing to send, parks the connection until the next piece or the end arrives.
class StreamedBody final : public BodyStream {
public:
    StreamedBody(MHD_Connection* connection, std::chrono::seconds idle,
                 std::function<void()> onFirstPiece)
        : connection_(connection), idle_(idle), onFirstPiece_(std::move(onFirstPiece))
    {}

    // Runs on the worker and blocks while four pieces are queued, so a fifth waits until read()
    // takes one. The piece being copied out has already left the queue and does not count.
    void send(std::string piece) override
    {
        // An empty piece must not start the answer; this also lets run() send an empty last body
        // without a check.
        if (piece.empty())
            return;
        {
            std::unique_lock lock(mutex_);
            const bool room = room_.wait_for(
                lock, idle_, [&] { return gone_ || pieces_.size() < piecesInFlight; });
            if (gone_ || !room) {
                // After a timeout this makes the next send fail at once instead of waiting out
                // idle_ again.
                gone_ = true;
                throw platform::Error(
                    QStringLiteral("O cliente deixou de receber a resposta antes do fim."));
            }
            pieces_.push_back(std::move(piece));
            wakeReader();
        }
        // The piece is queued before the answer starts, so the first read finds data; the exchange
        // lets the callback run once.
        if (!started_.exchange(true))
            onFirstPiece_();
    }

    bool started() const override { return started_; }

    /// the last piece has gone to the queue, or the answer broke after its first
    void end(bool whole)
    {
        const std::lock_guard lock(mutex_);
        (whole ? finished_ : failed_) = true;
        wakeReader();
    }

    // Runs on the event loop. With a piece of 100000 bytes and a max of 60000, one call gives
    // 60000 and the next 40000; offset_ then equals the size, and the loop moves on to the next
    // piece.
    ssize_t read(char* buffer, size_t max)
    {
        const std::lock_guard lock(mutex_);
        while (offset_ == current_.size()) {
            // A failure is checked before the queue, so pieces still waiting are dropped; the
            // normal end is checked once the queue is empty, so a finished answer goes out
            // complete.
            if (failed_)
                return MHD_CONTENT_READER_END_WITH_ERROR;
            if (pieces_.empty()) {
                if (finished_)
                    return MHD_CONTENT_READER_END_OF_STREAM;
                // Suspending under the mutex keeps the order: a writer needs the same mutex to
                // resume, so its resume cannot come before this suspend.
                parked_ = true;
                MHD_suspend_connection(connection_);
                return 0;
            }
            current_ = std::move(pieces_.front());
            pieces_.pop_front();
            offset_ = 0;
            room_.notify_one();
        }
        const size_t count = std::min(max, current_.size() - offset_);
        std::memcpy(buffer, current_.data() + offset_, count);
        offset_ += count;
        return ssize_t(count);
    }

    /// the connection is done with the answer: the client got it whole or went away
    void released()
    {
        // Wakes a worker blocked in send(), which then throws rather than waiting out idle_ for a
        // client that has left.
        const std::lock_guard lock(mutex_);
        gone_ = true;
        room_.notify_one();
    }

private:
    // The caller holds mutex_. parked_ means that read() suspended the connection, so it still
    // exists and the resume has a suspend to match.
    void wakeReader()
    {
        if (!parked_)
            return;
        parked_ = false;
        MHD_resume_connection(connection_);
    }

    MHD_Connection* const connection_;
    const std::chrono::seconds idle_;
    const std::function<void()> onFirstPiece_;
    std::atomic<bool> started_{false};
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> pieces_;
    std::string current_;
    size_t offset_ = 0;
    bool parked_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool gone_ = false;
};

// what a request carries between the event loop's calls; a worker may outlive it once an answer
// is streaming (the client can leave), so what it uses is shared
struct Exchange {
    // run() takes its own reference to this and to the body, since the event loop deletes the
    // Exchange when the request completes.
    std::shared_ptr<HttpRequest> request = std::make_shared<HttpRequest>();
    std::optional<HttpResponse> answer;
    std::shared_ptr<StreamedBody> body;
    std::atomic<bool> streaming{false}; ///< the first piece is waiting to be queued
    bool queued = false;
    bool running = false;
};

struct LengthHeaders {
    int contentLengths = 0;
    bool transferEncoding = false;
};

// Called for each header, repeats included, where a lookup by name would give one value and hide a
// second Content-Length. Returning MHD_YES asks for the next header.
MHD_Result countLengthHeader(void* cls, MHD_ValueKind, const char* key, const char*)
{
    auto* seen = static_cast<LengthHeaders*>(cls);
    if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0)
        ++seen->contentLengths;
    else if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0)
        seen->transferEncoding = true;
    return MHD_YES;
}

QString peerAddress(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    return QString::fromLatin1(text);
}

void logLibraryMessage(void*, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qWarning("appserver: http: %s", text);
}

// Uses the first address found, copied before the list is freed; sockaddr_storage has room for
// IPv4 and IPv6 alike.
sockaddr_storage bindAddress(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.toStdString().c_str(), service.c_str(), &hints, &found) != 0 || !found)
        throw platform::Error(QStringLiteral("Endereço de escuta desconhecido: %1.").arg(host));
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    return address;
}

} // namespace

struct HttpServer::Impl {
    HttpServerOptions options;
    Handler handler;
    std::function<std::string(int)> errorBody;
    // joined whole on stop, so each worker's database connection closes before the server ends
    std::unique_ptr<WorkerPool> workers;
    std::mutex dispatching; // no request is handed to the workers once they are stopping
    bool stopping = false;
    MHD_Daemon* daemon = nullptr;
    int boundPort = 0;

    HttpResponse refusal(int status) const { return {status, errorBody(status), {}}; }

    // a request's headers are judged before its body is read
    std::optional<HttpResponse> refusedHeaders(MHD_Connection* connection) const
    {
        LengthHeaders seen;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, countLengthHeader, &seen);
        // two framings a proxy in front may read differently: the core of request smuggling
        if (seen.contentLengths > 1 || (seen.contentLengths > 0 && seen.transferEncoding))
            return refusal(400);
        if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                             MHD_HTTP_HEADER_CONTENT_LENGTH)) {
            // strtoull gives its largest value on overflow, so an absurd length is refused as
            // well. A chunked body announces no length and is measured in onRequest as it arrives.
            const unsigned long long bytes = std::strtoull(length, nullptr, 10);
            if (bytes > options.maxBodyBytes)
                return refusal(413);
        }
        return std::nullopt;
    }

    // Moves the body out of `answer`, so an answer can be queued once. The string lives on the
    // heap because the library sends from its buffer after this call returns; the callback deletes
    // it with the response.
    static MHD_Result queue(MHD_Connection* connection, HttpResponse& answer)
    {
        auto* body = new std::string(std::move(answer.body));
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            body->size(), body->data(), [](void* kept) { delete static_cast<std::string*>(kept); },
            body);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, jsonType);
        for (const auto& [name, value] : answer.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    // Called several times for a request: first with *state null and the headers read, then for
    // each stretch of body, then with no upload data once the body is complete, and again after a
    // resume. The upload size and the Exchange's flags tell these calls apart.
    MHD_Result onRequest(MHD_Connection* connection, const char* url, const char* method,
                         const char* upload, size_t* uploadSize, void** state)
    {
        auto* exchange = static_cast<Exchange*>(*state);
        if (!exchange) {
            exchange = new Exchange;
            *state = exchange;
            HttpRequest& request = *exchange->request;
            request.method = method;
            request.path = url;
            if (const char* authorization = MHD_lookup_connection_value(
                    connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION))
                request.authorization = authorization;
            request.clientAddress = peerAddress(connection);
            exchange->answer = refusedHeaders(connection);
            // a body of unknown framing cannot be read past; one too large is read and dropped,
            // so that the client, still writing it, gets to read the answer
            return exchange->answer && exchange->answer->status == 400
                       ? queue(connection, *exchange->answer)
                       : MHD_YES;
        }
        if (*uploadSize > 0) {
            std::string& body = exchange->request->body;
            // Counts what has really arrived: with a limit of 10, 8 bytes held and 3 arriving make
            // 11 and get 413.
            if (!exchange->answer && body.size() + *uploadSize > options.maxBodyBytes) {
                exchange->answer = refusal(413);
                std::string().swap(body);
            }
            if (!exchange->answer)
                body.append(upload, *uploadSize);
            *uploadSize = 0;
            // The zero above reports the bytes as consumed, dropped ones included; otherwise the
            // library would offer them again.
            return MHD_YES;
        }
        if (exchange->answer)
            return queue(connection, *exchange->answer);
        if (exchange->streaming && !exchange->queued)
            return queueStream(connection, *exchange);
        if (exchange->running)
            return MHD_YES;
        // Held until the request is in the pool, so stop() cannot shut the pool down between the
        // check and the enqueue.
        const std::lock_guard lock(dispatching);
        if (stopping) {
            exchange->answer = refusal(503);
            return queue(connection, *exchange->answer);
        }
        // the request is whole: a worker runs it while the event loop serves the others
        exchange->running = true;
        exchange->body = std::make_shared<StreamedBody>(
            connection, std::chrono::seconds(options.idleSeconds), [connection, exchange] {
                // The flag is set before the resume, because the loop may call onRequest at once
                // and looks at it there.
                exchange->streaming = true;
                MHD_resume_connection(connection);
            });
        exchange->request->stream = exchange->body.get();
        // Suspended before the enqueue: a fast worker could otherwise resume first, and the later
        // suspend would leave the connection parked for good.
        MHD_suspend_connection(connection);
        workers->enqueue([this, connection, exchange] { run(connection, exchange); });
        return MHD_YES;
    }

    // The status is fixed here, before the handler has ended. With an unknown size, HTTP/1.1 uses
    // chunked transfer, which lets the client tell a broken answer from a whole one.
    static MHD_Result queueStream(MHD_Connection* connection, Exchange& exchange)
    {
        exchange.queued = true;
        // The response owns a shared_ptr of its own, so the body outlives the Exchange and the
        // worker's reference. Its free callback also runs if queuing fails, and released() then
        // stops the writer.
        MHD_Response* response = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, 64 * 1024,
            [](void* cls, uint64_t, char* buffer, size_t max) {
                return (*static_cast<std::shared_ptr<StreamedBody>*>(cls))->read(buffer, max);
            },
            new std::shared_ptr<StreamedBody>(exchange.body),
            [](void* cls) {
                auto* body = static_cast<std::shared_ptr<StreamedBody>*>(cls);
                (*body)->released();
                delete body;
            });
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, jsonType);
        const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
        MHD_destroy_response(response);
        return queued;
    }

    // runs on a worker; the connection stays parked until the answer, or its first piece, is ready
    void run(MHD_Connection* connection, Exchange* exchange)
    {
        // Copied while the connection is still parked. Once a piece has been sent, the client may
        // leave and onCompleted deletes the Exchange, so the streaming paths below do not touch
        // `exchange`.
        const std::shared_ptr<HttpRequest> request = exchange->request;
        const std::shared_ptr<StreamedBody> body = exchange->body;
        std::optional<HttpResponse> answer;
        try {
            answer = handler(*request);
            if (body->started()) {
                // The handler's return value is now the last piece; its status and headers are
                // dropped, as the answer is already fixed.
                body->send(std::move(answer->body));
                body->end(true);
                return;
            }
        } catch (const std::exception& error) {
            qWarning("appserver: answer broken: %s", error.what());
        } catch (...) {
            qWarning("appserver: answer broken");
        }
        if (body->started()) {
            body->end(false);
            return;
        }
        // No piece has gone out, so a throw can still become a 500. The answer is stored before
        // the resume, which hands the Exchange back to the event loop.
        exchange->answer = answer ? std::move(*answer) : refusal(500);
        std::string().swap(request->body);
        MHD_resume_connection(connection);
    }

    static MHD_Result onRequestThunk(void* cls, MHD_Connection* connection, const char* url,
                                     const char* method, const char*, const char* upload,
                                     size_t* uploadSize, void** state)
    {
        return static_cast<Impl*>(cls)->onRequest(connection, url, method, upload, uploadSize,
                                                  state);
    }

    // Runs when a request ends, well or badly; *state may still be null, which delete accepts.
    static void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
    {
        delete static_cast<Exchange*>(*state);
        *state = nullptr;
    }
};

HttpServer::HttpServer(HttpServerOptions options, Handler handler,
                       std::function<std::string(int)> errorBody)
    : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
    impl_->handler = std::move(handler);
    impl_->errorBody = std::move(errorBody);
}

HttpServer::~HttpServer()
{
    stop();
}

void HttpServer::start()
{
    const HttpServerOptions& o = impl_->options;
    sockaddr_storage address = bindAddress(o.host, o.port);
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_INTERNAL_POLLING_THREAD |
                     MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (address.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    const bool tls = !o.tlsCertificate.empty() && !o.tlsKey.empty();
    if (tls)
        flags |= MHD_USE_TLS;
    // The logger comes first so that complaints about the options after it reach it. The socket
    // address takes precedence over the port argument of MHD_start_daemon.
    std::vector<MHD_OptionItem> items{
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&logLibraryMessage), nullptr},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_CONNECTION_LIMIT, o.connections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, o.connectionsPerAddress, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, o.idleSeconds, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(o.connectionMemoryBytes), nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, SOMAXCONN, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Impl::onCompleted), nullptr},
    };
    // These pointers lead into the stored options, so the strings stay alive while the daemon
    // runs.
    if (tls) {
        items.push_back(
            {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(o.tlsCertificate.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(o.tlsKey.c_str())});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    impl_->stopping = false;
    // The pool exists before the daemon, whose loop may deliver a request before MHD_start_daemon
    // returns.
    impl_->workers = std::make_unique<WorkerPool>(o.workers);
    impl_->daemon =
        MHD_start_daemon(flags, uint16_t(o.port), nullptr, nullptr, &Impl::onRequestThunk,
                         impl_.get(), MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!impl_->daemon) {
        // The pool is taken down again, and the null daemon makes a later stop() do nothing.
        impl_->workers->shutdown();
        impl_->workers.reset();
        throw platform::Error(
            QStringLiteral("Não foi possível escutar em %1:%2%3.")
                .arg(o.host)
                .arg(o.port)
                .arg(tls ? QStringLiteral(" (confira o certificado e a chave TLS)") : QString()));
    }
    // With port 0 the system picks one, so the real number is read back from the daemon.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    impl_->boundPort = info ? info->port : o.port;
}

int HttpServer::port() const
{
    return impl_->boundPort;
}

// The order matters: no new connections, no new work for the pool, the pool's end, then the
// daemon's. The loop must still run while the workers finish, because streamed pieces leave
// through it.
void HttpServer::stop()
{
    if (!impl_->daemon)
        return;
    // running requests resume their connections before the loop may end
    const MHD_socket listening = MHD_quiesce_daemon(impl_->daemon);
    {
        // Waits out a dispatch in progress; requests that become whole after this get 503.
        const std::lock_guard lock(impl_->dispatching);
        impl_->stopping = true;
    }
    impl_->workers->shutdown();
    impl_->workers.reset();
    MHD_stop_daemon(impl_->daemon);
    impl_->daemon = nullptr;
    // once quiesced, the listening socket is ours to close
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
}

} // namespace appserver
