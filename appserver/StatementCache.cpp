#include "StatementCache.h"

#include "SqlStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace appserver {
namespace {

// past either bound the cache starts afresh: texts that vary with a row count or a list's length
// make distinct statements, and a statement's memory grows with its text
constexpr size_t mostStatements = 64;
constexpr qsizetype mostTextBytes = 256 * 1024;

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
        const qsizetype bytes = sql.size() * qsizetype(sizeof(QChar));
        if (bytes > mostTextBytes)
            return nullptr;
        if (statements_.size() >= mostStatements || textBytes_ + bytes > mostTextBytes)
            dropIdle();
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!query->prepare(withNamedMarks(sql)))
            return nullptr;
        it = statements_.emplace(sql, Kept{std::move(query), false}).first;
        textBytes_ += bytes;
    }
    Kept& kept = it->second;
    if (kept.busy)
        return nullptr;
    kept.busy = true;
    return kept.query.get();
}

qsizetype StatementCache::size() const
{
    return qsizetype(statements_.size());
}

qsizetype StatementCache::textBytes() const
{
    return textBytes_;
}

void StatementCache::dropIdle()
{
    std::erase_if(statements_, [this](const auto& entry) {
        if (entry.second.busy)
            return false;
        textBytes_ -= entry.first.size() * qsizetype(sizeof(QChar));
        return true;
    });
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
