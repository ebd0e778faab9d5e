#include "StatementCache.h"

#include "SqlStatement.h"
#include "SqliteStatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace appserver {
namespace {

// past either bound the cache starts afresh: texts that vary with a row count or a list's length
// make distinct statements, and a statement's memory grows with its text
constexpr size_t mostStatements = 64;
constexpr qsizetype mostTextBytes = 256 * 1024;

// enough of each end to tell apart the texts one statement builder makes for different lists
constexpr qsizetype hashedEndChars = 96;

} // namespace

size_t StatementCache::TextHash::operator()(const QString& sql) const
{
    const QStringView text(sql);
    if (text.size() <= 2 * hashedEndChars)
        return qHash(text);
    return qHashMulti(0, text.size(), text.first(hashedEndChars), text.last(hashedEndChars));
}

StatementCache::StatementCache() = default;
StatementCache::~StatementCache() = default;

template <class Prepare>
StatementCache::Kept* StatementCache::borrowKept(const QString& sql, Prepare prepare)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        const qsizetype bytes = sql.size() * qsizetype(sizeof(QChar));
        if (bytes > mostTextBytes)
            return nullptr;
        if (statements_.size() >= mostStatements || textBytes_ + bytes > mostTextBytes)
            dropIdle();
        Kept kept;
        if (!prepare(kept))
            return nullptr;
        it = statements_.emplace(sql, std::move(kept)).first;
        textBytes_ += bytes;
    }
    Kept& kept = it->second;
    if (kept.busy)
        return nullptr;
    kept.busy = true;
    return &kept;
}

QSqlQuery* StatementCache::borrow(const QSqlDatabase& db, const QString& sql)
{
    Kept* kept = borrowKept(sql, [&](Kept& fresh) {
        fresh.query = std::make_unique<QSqlQuery>(db);
        fresh.query->setForwardOnly(true);
        return fresh.query->prepare(withNamedMarks(sql));
    });
    return kept ? kept->query.get() : nullptr;
}

SqliteStatement* StatementCache::borrowSqlite(sqlite3* db, const QString& sql)
{
    Kept* kept = borrowKept(sql, [&](Kept& fresh) {
        QSqlError error;
        fresh.sqlite = SqliteStatement::prepare(db, sql, error);
        return fresh.sqlite != nullptr;
    });
    return kept ? kept->sqlite.get() : nullptr;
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
    if (it->second.sqlite) {
        it->second.sqlite->reset();
        it->second.busy = false;
        return;
    }
    QSqlQuery& query = *it->second.query;
    query.finish();
    // a kept statement would otherwise hold its last values, a 10 MB text among them
    for (qsizetype i = 0; i < query.boundValues().size(); ++i)
        query.bindValue(int(i), QVariant());
    it->second.busy = false;
}

} // namespace appserver
