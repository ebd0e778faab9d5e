/*
 * Only posts leave a record: each body is parsed as JSON into a ServerCall before it goes on to
 * the wrapped transport, while gets pass through unrecorded.
 */
#pragma once

#include "erpclient/ServerTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

struct ServerCall {
    QString method;
    QJsonArray args;
};

// Passes every call on and keeps what was asked, so a test sees the requests a screen sent.
class RecordingTransport : public erpclient::ServerTransport {
public:
    RecordingTransport(std::unique_ptr<ServerTransport> inner,
                       std::shared_ptr<QList<ServerCall>> calls)
        : inner_(std::move(inner)), calls_(std::move(calls))
    {}

    erpclient::TransportReply get(const QString& path) override { return inner_->get(path); }
    erpclient::TransportReply post(const QString& path, const QByteArray& body) override
    {
        // A body that is not a JSON object still leaves an entry, with an empty method and no
        // arguments.
        const QJsonObject call = QJsonDocument::fromJson(body).object();
        calls_->append({call.value(QStringLiteral("method")).toString(),
                        call.value(QStringLiteral("args")).toArray()});
        return inner_->post(path, body);
    }

private:
    std::unique_ptr<ServerTransport> inner_;
    // Shared, so the list can be read by its other holder after this transport is gone.
    std::shared_ptr<QList<ServerCall>> calls_;
};
