/*
 * Hands each thread its own open connection per owner, and keeps the connection's name and
 * prepared statements in one thread-local record, so lookups need no lock. A connection found
 * closed is dropped with its statements and opened again under the same name; release and the
 * thread's end take the same closing path.
 */
#include "ThreadConnection.h"

#include "StatementCache.h"

#include <QHash>
#include <QThread>
#include <memory>

namespace appserver {
namespace {

struct ThreadConnections {
    QHash<QString, QString> names;                              // owner id -> connection name
    QHash<QString, std::shared_ptr<StatementCache>> statements; // connection name -> its statements

    void close(const QString& name)
    {
        statements.remove(name); // its statements go before the connection
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }

    ~ThreadConnections()
    {
        for (const QString& name : std::as_const(names))
            close(name);
    }
};

thread_local ThreadConnections connections;

} // namespace

QSqlDatabase threadConnection(const DatabaseUrl& url, const QString& ownerId)
{
    const auto it = connections.names.constFind(ownerId);
    if (it != connections.names.cend()) {
        QSqlDatabase db = QSqlDatabase::database(it.value(), false);
        if (db.isOpen())
            return db;
        // The handle must let go before the removal, as Qt counts a connection as in use while a
        // copy of it lives.
        db = QSqlDatabase();
        connections.close(it.value());
        // Erased last, because `close` reads the name through the iterator.
        connections.names.remove(ownerId);
    }
    const QString name = QStringLiteral("appserver-%1-%2")
                             .arg(ownerId)
                             .arg(quintptr(QThread::currentThreadId()), 0, 16);
    QSqlDatabase db = url.open(name);
    connections.names.insert(ownerId, name);
    connections.statements.insert(name, std::make_shared<StatementCache>());
    return db;
}

void releaseThreadConnection(const QString& ownerId)
{
    const QString name = connections.names.take(ownerId);
    // An owner without a connection on this thread gives an empty name.
    if (!name.isEmpty())
        connections.close(name);
}

StatementCache* threadStatementCache(const QSqlDatabase& db)
{
    const auto it = connections.statements.constFind(db.connectionName());
    return it == connections.statements.cend() ? nullptr : it->get();
}

} // namespace appserver
