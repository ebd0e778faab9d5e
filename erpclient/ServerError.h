#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace erpclient {

/// The error answer of a server call, returned as a value when the connection's
/// ThrowException is off; CheckResultServ recognises it.
struct ServerError {
    QString message;
};

} // namespace erpclient

Q_DECLARE_METATYPE(erpclient::ServerError)

namespace erpclient {

inline bool isServerError(const QVariant& answer)
{
    return answer.metaType() == QMetaType::fromType<ServerError>();
}

} // namespace erpclient
