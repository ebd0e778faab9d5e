/*
 * Runs an HTTP server on a free loopback port in a thread of its own, so that a test can drive a
 * real client against it. For each POST or GET, whatever the path, it stores the body,
 * Authorization header and path under a mutex, then lets the test's callable fill the response.
 * The stored values hold the latest request alone, so a test reads them before it sends the next
 * one.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>

// A tiny HTTP server answering what a test scripts, and keeping the last request it got.
class StubServer {
public:
    using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit StubServer(Answer answer) : answer_(std::move(answer))
    {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            {
                // Released before answer_ runs, so an answer may itself call lastRequest() or
                // lastPath() without a deadlock.
                std::lock_guard lock(mutex_);
                lastBody_ = QByteArray::fromStdString(request.body);
                lastAuthorization_ = request.get_header_value("Authorization");
                lastPath_ = request.path;
            }
            answer_(request, response);
        };
        server_.Post(".*", handler);
        server_.Get(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StubServer()
    {
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    QJsonObject lastRequest() const
    {
        std::lock_guard lock(mutex_);
        // A body that is not a JSON object, or no request so far, gives an empty object.
        return QJsonDocument::fromJson(lastBody_).object();
    }
    std::string lastAuthorization() const
    {
        std::lock_guard lock(mutex_);
        return lastAuthorization_;
    }
    std::string lastPath() const
    {
        std::lock_guard lock(mutex_);
        return lastPath_;
    }

    static void reply(httplib::Response& response, const QByteArray& json, int status = 200)
    {
        response.status = status;
        response.set_content(json.toStdString(), "application/json");
    }

private:
    Answer answer_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    QByteArray lastBody_;
    std::string lastAuthorization_, lastPath_;
};
