#pragma once

#include "erpclient/ServerTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace erpclient {

class TNetConnection;

/// A read a screen is about to make: its connection, method and arguments as they will be sent.
struct PlannedCall {
    TNetConnection* net = nullptr;
    QString method;
    QVariantList args;
};

/// Makes the planned call on its connection, each argument by value.
QVariant callAsPlanned(const PlannedCall& call);

/// Reads a screen makes one after the other, asked of the server in one request (POST
/// /v1/calls) to spare a round trip each. While it lives, a call made exactly as planned, in the
/// planned order, is answered with what came back for it; any other call drops what is left, since
/// it may change what the rest describe. When the request fails, each call goes out on its own and
/// reports its own failure.
class CallPrefetch {
public:
    /// The calls must go to one server; a plan of fewer than two sends nothing.
    explicit CallPrefetch(const QList<PlannedCall>& calls);
    ~CallPrefetch();
    CallPrefetch(const CallPrefetch&) = delete;
    CallPrefetch& operator=(const CallPrefetch&) = delete;

    /// The kept reply when `body` is the next planned request to `net`'s server; any other
    /// request drops every kept reply.
    static std::optional<TransportReply> take(const TNetConnection& net, const QByteArray& body);
    /// Drops every kept reply.
    static void forgetKept();

private:
    struct Kept {
        QByteArray request;
        TransportReply reply;
    };
    QString host_;
    int port_ = 0;
    QList<Kept> kept_; ///< the next planned first
    CallPrefetch* previous_ = nullptr;
};

} // namespace erpclient
