#include "ThreadConnection.h"

#include <QHash>
#include <QThread>

namespace appserver {
namespace {

void closeConnection(const QString& name)
{
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

struct ThreadConnections {
    QHash<QString, QString> names; // owner id -> connection name

    ~ThreadConnections()
    {
        for (const QString& name : std::as_const(names))
            closeConnection(name);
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
        db = QSqlDatabase();
        closeConnection(it.value());
        connections.names.remove(ownerId);
    }
    const QString name = QStringLiteral("appserver-%1-%2")
                             .arg(ownerId)
                             .arg(quintptr(QThread::currentThreadId()), 0, 16);
    QSqlDatabase db = url.open(name);
    connections.names.insert(ownerId, name);
    return db;
}

} // namespace appserver

namespace appserver {

void releaseThreadConnection(const QString& ownerId)
{
    const QString name = connections.names.take(ownerId);
    if (!name.isEmpty())
        closeConnection(name);
}

} // namespace appserver
