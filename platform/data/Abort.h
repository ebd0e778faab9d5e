#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

/// The silent abort: ends the running command with no further message.
/// The event loop (`Application`) swallows it; record-set operations undo themselves on it.
struct Abort {};

/// An error whose text is shown to the user as it stands (Portuguese).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace platform
