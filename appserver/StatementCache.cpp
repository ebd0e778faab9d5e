#include "StatementCache.h"

#include "SqlStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace appserver {
namespace {

// texts that vary with a row count make distinct statements: past this many, start afresh
constexpr qsizetype mostStatements = 256;

// SQLite keeps its own copy of each bound value until the statement is bound again
void releaseSqliteValues(const QSqlQuery& query)
{
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return;
    if (sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData()))
        sqlite3_clear_bindings(statement);
}

} // namespace

StatementCache::StatementCache() = default;
StatementCache::~StatementCache() = default;

QSqlQuery* StatementCache::borrow(const QSqlDatabase& db, const QString& sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        if (statements_.size() >= mostStatements)
            std::erase_if(statements_, [](const auto& entry) { return !entry.second.busy; });
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!query->prepare(withNamedMarks(sql)))
            return nullptr;
        it = statements_.emplace(sql, Kept{std::move(query), false}).first;
    }
    Kept& kept = it->second;
    if (kept.busy)
        return nullptr;
    kept.busy = true;
    return kept.query.get();
}

void StatementCache::giveBack(const QString& sql)
{
    const auto it = statements_.find(sql);
    if (it == statements_.end())
        return;
    QSqlQuery& query = *it->second.query;
    query.finish();
    // a kept statement would otherwise hold its last values, a 10 MB text among them
    for (qsizetype i = 0; i < query.boundValues().size(); ++i)
        query.bindValue(int(i), QVariant());
    releaseSqliteValues(query);
    it->second.busy = false;
}

} // namespace appserver
