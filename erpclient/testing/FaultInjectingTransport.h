#pragma once

#include "erpclient/ServerTransport.h"
#include "erpclient/testing/FaultPlan.h"

#include <memory>

namespace erpclient::testing {

/// Sends server calls through another transport, failing them as a FaultPlan says.
/// Session requests (GET) always pass.
class FaultInjectingTransport : public ServerTransport {
public:
    FaultInjectingTransport(std::unique_ptr<ServerTransport> inner,
                            std::shared_ptr<FaultPlan> plan);

    TransportReply get(const QString& path) override;
    TransportReply post(const QString& path, const QByteArray& jsonBody) override;
    TransportReply remove(const QString& path) override;

    /// Every connection made from now on goes over HTTP through the plan:
    ///     auto plan = std::make_shared<FaultPlan>();
    ///     setTransportFactory(FaultInjectingTransport::factory(plan));
    ///     plan->loseConnection();
    static TransportFactory factory(std::shared_ptr<FaultPlan> plan);

private:
    std::unique_ptr<ServerTransport> inner_;
    std::shared_ptr<FaultPlan> plan_;
};

} // namespace erpclient::testing
