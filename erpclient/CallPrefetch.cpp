#include "erpclient/CallPrefetch.h"

#include "erpclient/TNetConnection.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

namespace erpclient {

namespace {
CallPrefetch* activeCallPrefetch = nullptr;
} // namespace

QVariant callAsPlanned(const PlannedCall& call)
{
    QList<CallArg> args;
    args.reserve(call.args.size());
    for (const QVariant& value : call.args)
        args.append(byValue(value));
    return call.net->call(call.method, args);
}

CallPrefetch::CallPrefetch(const QList<PlannedCall>& calls) : previous_(activeCallPrefetch)
{
    activeCallPrefetch = this;
    if (calls.size() < 2)
        return;
    QList<QByteArray> requests;
    QByteArray batch("{\"calls\":[");
    for (const PlannedCall& call : calls) {
        call.net->Connect(); // runs OnBeforeConnect, which names the server
        if (call.net->Host != calls.front().net->Host || call.net->Port != calls.front().net->Port)
            return;
        requests.append(call.net->requestBody(call.method, call.args));
        if (requests.size() > 1)
            batch += ',';
        batch += requests.back();
    }
    batch += "]}";
    TNetConnection& net = *calls.front().net;
    try {
        const TransportReply reply = net.post(QStringLiteral("/v1/calls"), batch);
        const auto answers = platform::data::batchAnswersFromJsonBytes(reply.body);
        if (reply.status != 200 || !answers || qsizetype(answers->size()) != requests.size())
            return;
        host_ = net.Host;
        port_ = net.Port;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const platform::data::BatchAnswer& answer = answers->at(size_t(i));
            kept_.append({requests[i], {answer.status, answer.body.toByteArray()}});
        }
    } catch (const platform::Error&) {
        // each call asks again on its own and reports what went wrong at its place
    }
}

CallPrefetch::~CallPrefetch()
{
    activeCallPrefetch = previous_;
}

std::optional<TransportReply> CallPrefetch::take(const TNetConnection& net, const QByteArray& body)
{
    CallPrefetch* prefetch = activeCallPrefetch;
    if (!prefetch || prefetch->kept_.isEmpty())
        return std::nullopt;
    if (net.Host != prefetch->host_ || net.Port != prefetch->port_ ||
        prefetch->kept_.front().request != body) {
        prefetch->kept_.clear();
        return std::nullopt;
    }
    return prefetch->kept_.takeFirst().reply;
}

void CallPrefetch::forgetKept()
{
    if (activeCallPrefetch)
        activeCallPrefetch->kept_.clear();
}

} // namespace erpclient
