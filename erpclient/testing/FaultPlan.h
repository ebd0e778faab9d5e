#pragma once

#include <QString>
#include <deque>
#include <mutex>
#include <optional>

namespace erpclient::testing {

/// Faults a test wants on the next server calls, taken in order, one per call.
class FaultPlan {
public:
    enum class Kind {
        LostConnection, ///< the request never reaches the server
        LostAnswer,     ///< the server runs the call, its answer is lost
        ServerException ///< the server answers an error (HTTP 500) with the given text
    };
    struct Fault {
        Kind kind;
        QString message;
    };

    void loseConnection(int calls = 1) { add({Kind::LostConnection, {}}, calls); }
    void loseAnswer(int calls = 1) { add({Kind::LostAnswer, {}}, calls); }
    void serverException(const QString& message, int calls = 1)
    {
        add({Kind::ServerException, message}, calls);
    }
    /// The fault for the call being made now, if any.
    std::optional<Fault> takeNext();
    int pending() const;

private:
    void add(const Fault& fault, int calls);

    mutable std::mutex mutex_;
    std::deque<Fault> faults_;
};

} // namespace erpclient::testing
