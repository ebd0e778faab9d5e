/*
 * Turns a driver error into a CallError, choosing status and client text from whether the error is
 * a passing lock conflict, and logs the driver's own text.
 */
#include "DatabaseFault.h"

#include <QSqlError>

namespace appserver {
namespace {

int statusOf(const QSqlError& error)
{
    return DatabaseFault::isBusy(error) ? 503 : 500;
}

QString messageOf(const QSqlError& error)
{
    return DatabaseFault::isBusy(error)
               ? QStringLiteral("Banco de dados ocupado; tente novamente em instantes.")
               : QStringLiteral("Erro interno do servidor.");
}

} // namespace

DatabaseFault::DatabaseFault(const QSqlError& error, const QString& context)
    : CallError(statusOf(error), messageOf(error))
{
    qWarning("appserver: database fault (%s): %s", qPrintable(context), qPrintable(error.text()));
}

bool DatabaseFault::isBusy(const QSqlError& error)
{
    // SQLITE_BUSY and SQLITE_LOCKED; PostgreSQL's serialization failure and deadlock
    const QString code = error.nativeErrorCode();
    // Compared as text because PostgreSQL's codes contain letters; 55P03 is its "lock not
    // available". Adding a code here changes both the status and the message.
    return code == QLatin1String("5") || code == QLatin1String("6") ||
           code == QLatin1String("40001") || code == QLatin1String("40P01") ||
           code == QLatin1String("55P03");
}

} // namespace appserver
