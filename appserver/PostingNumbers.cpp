#include "PostingNumbers.h"

#include "PacketQuery.h"

#include <platform/data/Abort.h>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace appserver::PostingNumbers {
namespace {

// a number already taken by a row the sequence does not know of (older data) is skipped
bool isTaken(QSqlDatabase& db, const QString& branch, const QString& kind, const QString& number)
{
    const QString sql = kind == withdrawal
        ? QStringLiteral("SELECT 1 FROM RETIPRODACAB WHERE CDFILIAL = :branch AND NRCTRLMOVEST = :nr")
        : QStringLiteral("SELECT 1 FROM LANCTOEST WHERE CDFILIAL = :branch AND NRLANCESTQ = :nr");
    return runQuery(db, sql, {{QStringLiteral(":branch"), branch}, {QStringLiteral(":nr"), number}})
        .next();
}

} // namespace

void lockBranch(QSqlDatabase& db, const QString& branch)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return;
    runQuery(db, QStringLiteral("SELECT pg_advisory_xact_lock(5959001, hashtext(:branch))"),
             {{QStringLiteral(":branch"), branch}});
}

QString next(QSqlDatabase& db, const QString& branch, const QString& kind)
{
    const QVariantMap key{{QStringLiteral(":branch"), branch}, {QStringLiteral(":kind"), kind}};
    for (;;) {
        // one statement takes the number: the first of a branch starts the sequence at 1
        SqlStatement last = runQuery(
            db, QStringLiteral("INSERT INTO SEQUENCIA (CDFILIAL, CDSEQUENCIA, NRULTIMO) VALUES (:branch, :kind, 1)"
                               " ON CONFLICT (CDFILIAL, CDSEQUENCIA) DO UPDATE SET NRULTIMO = SEQUENCIA.NRULTIMO + 1"
                               " RETURNING NRULTIMO"),
            key);
        if (!last.next())
            throw platform::Error(QStringLiteral("Sequência %1 da filial %2 indisponível.").arg(kind, branch));
        const QString number = QStringLiteral("%1").arg(last.value(0).toLongLong(), 10, 10, QLatin1Char('0'));
        if (!isTaken(db, branch, kind, number))
            return number;
    }
}

} // namespace appserver::PostingNumbers
