#include "StatementCache.h"

#include "SqlStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace appserver {
namespace {

// texts that vary with a row count make distinct statements: past this many, start afresh
constexpr qsizetype mostStatements = 256;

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
    it->second.query->finish();
    it->second.busy = false;
}

} // namespace appserver
