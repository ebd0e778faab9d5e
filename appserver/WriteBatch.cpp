/*
 * Runs writes at once, or on PostgreSQL holds them and joins them into one statement: with a, b
 * and c held, send makes WITH W0 AS (a), W1 AS (b) c. The values are bound in the order of adding,
 * which is also the order of the parts in the text.
 */
#include "WriteBatch.h"

#include "SqlStatement.h"

#include <QStringList>

namespace appserver {

WriteBatch::WriteBatch(QSqlDatabase& db) : db_(db), hold_(isPostgresql(db)) {}

void WriteBatch::add(const QString& sql, const QVariantList& values, const QString& failure)
{
    if (hold_)
        held_.append({sql, values, failure});
    else
        run(db_, sql, values, failure);
}

void WriteBatch::send()
{
    if (held_.isEmpty())
        return;
    // the parts run on one snapshot, and the foreign keys are checked once all have run
    QStringList parts;
    QStringList failures;
    QVariantList values;
    for (qsizetype i = 0; i + 1 < held_.size(); ++i)
        parts << QStringLiteral("W%1 AS (%2)").arg(i).arg(held_[i].sql);
    for (const Held& held : std::as_const(held_)) {
        values += held.values;
        failures << held.failure;
    }
    const QString sql =
        parts.isEmpty()
            ? held_.last().sql
            : QStringLiteral("WITH %1 %2").arg(parts.join(QStringLiteral(", ")), held_.last().sql);
    // Emptied before the run, so that a statement that raises leaves nothing behind for a later
    // send to repeat.
    held_.clear();
    run(db_, sql, values, failures.join(QStringLiteral("; ")));
}

void WriteBatch::run(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                     const QString& failure)
{
    SqlStatement statement(db, sql);
    for (const QVariant& value : values)
        statement.add(value);
    statement.exec(failure);
}

} // namespace appserver
