#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

namespace appserver {

/// Writes whose rows nobody reads back in the same call. On PostgreSQL they are held and sent by
/// `send` as one statement (each a data-modifying WITH part), in one round trip instead of one
/// each; on SQLite, whose statements cost no round trip, each runs when added. Each statement's
/// `?` marks are bound from its own values; none may write a row another of the batch writes.
class WriteBatch {
public:
    explicit WriteBatch(QSqlDatabase& db);

    QSqlDatabase& db() { return db_; }

    /// Raises DatabaseFault on SQLite when the statement fails, logged with `failure`.
    void add(const QString& sql, const QVariantList& values, const QString& failure);

    /// Runs what is held; raises DatabaseFault, logged with the failures of every statement.
    void send();

private:
    struct Held {
        QString sql;
        QVariantList values;
        QString failure;
    };
    static void run(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                    const QString& failure);

    QSqlDatabase& db_;
    bool hold_ = false;
    QList<Held> held_;
};

} // namespace appserver
