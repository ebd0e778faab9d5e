#include "WriteTransaction.h"

#include "SqlStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <platform/data/Abort.h>

namespace appserver {

WriteTransaction::WriteTransaction(QSqlDatabase& db) : db_(db)
{
    const bool started = sqlite() ? run(QStringLiteral("BEGIN IMMEDIATE")) : db_.transaction();
    if (!started)
        throw platform::Error(
            QStringLiteral("Não foi possível iniciar a transação: %1").arg(db_.lastError().text()));
}

WriteTransaction::~WriteTransaction()
{
    if (open_)
        sqlite() ? void(run(QStringLiteral("ROLLBACK"))) : void(db_.rollback());
}

void WriteTransaction::commit()
{
    const bool done = sqlite() ? run(QStringLiteral("COMMIT")) : db_.commit();
    if (!done)
        throw platform::Error(
            QStringLiteral("Falha ao gravar a transação: %1").arg(db_.lastError().text()));
    open_ = false;
}

bool WriteTransaction::sqlite() const
{
    return db_.driverName() == QLatin1String("QSQLITE");
}

bool WriteTransaction::run(const QString& sql)
{
    SqlStatement statement(db_, sql);
    return statement.query().exec();
}

} // namespace appserver
