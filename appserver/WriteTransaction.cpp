#include "WriteTransaction.h"

#include "DatabaseFault.h"
#include "SqlStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <map>
#include <memory>

namespace appserver {
namespace {

// as long as a connection's busy handler waits (DatabaseUrl)
constexpr std::chrono::seconds turnWait{10};

// the writers' turn on a database file, one for each file the process writes
std::timed_mutex& turnOf(const QString& file)
{
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<std::timed_mutex>> turns;
    const std::lock_guard lock(guard);
    std::unique_ptr<std::timed_mutex>& turn = turns[file];
    if (!turn)
        turn = std::make_unique<std::timed_mutex>();
    return *turn;
}

} // namespace

WriteTransaction::WriteTransaction(QSqlDatabase& db) : db_(db)
{
    if (sqlite()) {
        turn_ = std::unique_lock(turnOf(db_.databaseName()), turnWait);
        if (!turn_.owns_lock())
            throw DatabaseFault(QSqlError(QStringLiteral("writers' turn not reached"), {},
                                          QSqlError::TransactionError, QStringLiteral("5")),
                                QStringLiteral("início da transação"));
        run(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("início da transação"));
    } else if (!db_.transaction())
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
    if (sqlite()) {
        run(QStringLiteral("COMMIT"), QStringLiteral("gravação da transação"));
        // what the caller does after the commit may write again
        turn_.unlock();
    } else if (!db_.commit()) {
        throw DatabaseFault(db_.lastError(), QStringLiteral("gravação da transação"));
    }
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
