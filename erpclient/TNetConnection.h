#pragma once

#include "erpclient/CallArg.h"
#include "erpclient/ServerTransport.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace erpclient {

/// Connection to one remote data module of the application server, whose methods are called
/// late-bound by name.
///
///     TNetConnection net;
///     net.ServerName = "Est59000.rdmRetProdAcab";
///     net.ThrowException = false;
///     net.OnBeforeConnect = [](TNetConnection& c) { c.Host = session().WebURL; ... };
///     net.Connect();
///     QVariant answer = net.call("GetRetiProdAcab",
///                                {byRef(stProduto), byValue(dtIni), ..., byValue(levels)});
///
/// An error answer of the server comes back as a ServerError value (see CheckResultServ),
/// or, with ThrowException, is raised as platform::Error with the server's text. A server that
/// cannot be reached or stops answering raises platform::Error naming its address.
class TNetConnection {
public:
    QString ServerName; ///< remote data module, e.g. "Est59000.rdmRetProdAcab"
    QString Host;
    int Port = 0;
    bool ThrowException = true;
    TransportTimeouts Timeouts;
    /// Runs just before connecting; the place to set Host and Port.
    std::function<void(TNetConnection&)> OnBeforeConnect;

    TNetConnection();
    ~TNetConnection();
    TNetConnection(const TNetConnection&) = delete;
    TNetConnection& operator=(const TNetConnection&) = delete;

    /// Opens the way to the server with the session's token (runs OnBeforeConnect first).
    void Connect();
    void Disconnect();
    bool Connected() const { return bool(transport_); }

    /// Calls a method of the remote data module; connects first when not connected.
    /// An idempotency key makes a retry of a posting safe after a lost answer.
    QVariant call(const QString& method, const QList<CallArg>& args = {},
                  const QString& idempotencyKey = {});
    /// The request body `call` sends for these argument values.
    QByteArray requestBody(const QString& method, const QVariantList& args,
                           const QString& idempotencyKey = {}) const;
    /// Sends a body to a path of the server; connects first. No answer raises platform::Error.
    TransportReply post(const QString& path, const QByteArray& body);

    /// Calls made through every connection so far: an answer kept from one call holds only
    /// while no other call came after it, since that one may have changed what it describes.
    static quint64 callsMade() { return callsMade_; }

private:
    /// Sends on the connection; a session the server no longer knows is renewed once and the
    /// request sent again (refused unread, it did nothing).
    TransportReply send(const QString& path, const QByteArray& body);

    std::unique_ptr<ServerTransport> transport_;
    QString token_; ///< the one the transport carries
    static inline quint64 callsMade_ = 0;
};

} // namespace erpclient
