/*
 * Makes chosen server calls fail on demand. FaultPlan is a mutex-guarded queue that is filled
 * beforehand and from which each post takes at most one entry; the transport then passes the call
 * on, throws, or builds an error reply. The transports made by one factory share one plan, so the
 * queue runs on across connections.
 */
#include "erpclient/testing/FaultInjectingTransport.h"

#include "erpclient/HttpTransport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace erpclient::testing {

std::optional<FaultPlan::Fault> FaultPlan::takeNext()
{
    // Testing for empty and popping happen under one lock, so two threads cannot take the same
    // fault.
    std::lock_guard lock(mutex_);
    if (faults_.empty())
        return std::nullopt;
    Fault fault = faults_.front();
    faults_.pop_front();
    return fault;
}

int FaultPlan::pending() const
{
    std::lock_guard lock(mutex_);
    return int(faults_.size());
}

void FaultPlan::add(const Fault& fault, int calls)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < calls; ++i)
        faults_.push_back(fault);
}

FaultInjectingTransport::FaultInjectingTransport(std::unique_ptr<ServerTransport> inner,
                                                 std::shared_ptr<FaultPlan> plan)
    : inner_(std::move(inner)), plan_(std::move(plan))
{}

TransportReply FaultInjectingTransport::get(const QString& path)
{
    return inner_->get(path);
}

TransportReply FaultInjectingTransport::post(const QString& path, const QByteArray& jsonBody)
{
    const std::optional<FaultPlan::Fault> fault = plan_->takeNext();
    if (!fault)
        return inner_->post(path, jsonBody);
    switch (fault->kind) {
    case FaultPlan::Kind::LostConnection:
        throw TransportFailure("a conexão foi perdida");
    case FaultPlan::Kind::LostAnswer:
        // The call runs and may change data before the failure, and its reply is dropped. If the
        // inner post itself throws, that exception goes out instead.
        inner_->post(path, jsonBody);
        throw TransportFailure("a conexão foi perdida");
    case FaultPlan::Kind::ServerException:
        break;
    }
    // A message of "x" gives the body {"error":{"message":"x"}}.
    const QJsonObject error{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), fault->message}}}};
    return {500, QJsonDocument(error).toJson(QJsonDocument::Compact)};
}

// Passes without consuming a fault, as get does.
TransportReply FaultInjectingTransport::remove(const QString& path)
{
    return inner_->remove(path);
}

TransportFactory FaultInjectingTransport::factory(std::shared_ptr<FaultPlan> plan)
{
    return [plan](const QString& host, int port, const QString& token,
                  const TransportTimeouts& timeouts) -> std::unique_ptr<ServerTransport> {
        return std::make_unique<FaultInjectingTransport>(
            std::make_unique<HttpTransport>(host, port, token, timeouts), plan);
    };
}

} // namespace erpclient::testing
