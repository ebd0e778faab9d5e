#pragma once

#include <QString>
#include <stdexcept>

namespace appserver {

/// A refused request: HTTP status and the Portuguese text of the error answer.
/// (A method's business refusal is a platform::Error instead, answered with status 200.)
class CallError : public std::runtime_error {
public:
    CallError(int status, const QString& message)
        : std::runtime_error(message.toStdString()), status_(status), message_(message)
    {}
    int status() const { return status_; }
    const QString& message() const { return message_; }

private:
    int status_;
    QString message_;
};

} // namespace appserver
