#pragma once

#include "CallError.h"

class QSqlError;

namespace appserver {

/// A statement the database did not run: answered 500 with a generic text (503 when the database
/// was busy, so the client may retry); the driver's text goes only to the server's log.
class DatabaseFault : public CallError {
public:
    DatabaseFault(const QSqlError& error, const QString& context);

    static bool isBusy(const QSqlError& error);
};

} // namespace appserver
