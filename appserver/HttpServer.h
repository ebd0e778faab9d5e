#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace appserver {

/// Lets a handler send a long answer's body while still writing it: the answer goes out as 200
/// with a JSON body of unannounced length, so the body is never held whole. The writer waits
/// while a few pieces are on their way to a slow client.
class BodyStream {
public:
    virtual ~BodyStream() = default;
    /// The next piece of the body; the first fixes the answer as 200. Raises platform::Error once
    /// the client is gone or has read nothing for the server's idle time.
    virtual void send(std::string piece) = 0;
    virtual bool started() const = 0;
};

struct HttpRequest {
    std::string method;
    std::string path;
    std::string authorization; ///< the Authorization header, empty when absent
    std::string body;
    QString clientAddress; ///< the peer's IP address
    /// where the answer may be sent in pieces. Once a piece has gone, the handler's answer is
    /// the body's last piece, and a handler that throws leaves the client with a broken answer
    /// (never a short one taken as whole).
    BodyStream* stream = nullptr;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpServerOptions {
    QString host;
    int port = 0;            ///< 0 picks a free port
    int workers = 48;        ///< threads running requests; connections wait for I/O without one
    size_t maxBodyBytes = 0; ///< larger bodies get 413; their bytes are read and dropped
    int connectionsPerAddress = 64;
    int connections = 1000;
    int idleSeconds = 30;             ///< a connection silent this long is closed
    size_t connectionMemoryBytes = 0; ///< bounds a request's line and headers (431 beyond)
    std::string tlsCertificate;       ///< PEM; TLS when given together with the key
    std::string tlsKey;
};

/// An event-driven HTTP/1.1 server: connections wait for their bytes in an event loop, and a
/// request whose headers and body have arrived runs on one of a fixed set of worker threads.
/// Slow, idle or oversized clients therefore hold no worker.
class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    /// `errorBody` words the answers the server gives by itself (400, 413, 503 while stopping).
    HttpServer(HttpServerOptions options, Handler handler,
               std::function<std::string(int status)> errorBody);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Raises platform::Error when the address cannot be bound or the TLS files are unusable.
    void start();
    int port() const;
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace appserver
