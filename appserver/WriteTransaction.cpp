#include "WriteTransaction.h"

#include "DatabaseFault.h"
#include "SqlStatement.h"

#include <QSqlError>
#include <QSqlQuery>

namespace appserver {

WriteTransaction::WriteTransaction(QSqlDatabase& db) : db_(db)
{
    if (sqlite())
        run(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("início da transação"));
    else if (!db_.transaction())
        throw DatabaseFault(db_.lastError(), QStringLiteral("início da transação"));
}

WriteTransaction::~WriteTransaction()
{
    if (!open_)
        return;
    if (sqlite()) {
        SqlStatement statement(db_, QStringLiteral("ROLLBACK"));
        statement.tryExec();
    } else {
        db_.rollback();
    }
}

void WriteTransaction::commit()
{
    if (sqlite())
        run(QStringLiteral("COMMIT"), QStringLiteral("gravação da transação"));
    else if (!db_.commit())
        throw DatabaseFault(db_.lastError(), QStringLiteral("gravação da transação"));
    open_ = false;
}

bool WriteTransaction::sqlite() const
{
    return db_.driverName() == QLatin1String("QSQLITE");
}

// the failed statement's own error: the connection's last error is empty for a busy BEGIN
void WriteTransaction::run(const QString& sql, const QString& context)
{
    SqlStatement statement(db_, sql);
    statement.exec(context);
}

} // namespace appserver
