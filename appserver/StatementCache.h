#pragma once

#include <QHashFunctions>
#include <QString>
#include <memory>
#include <unordered_map>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3;

namespace appserver {

class SqliteStatement;

/// The prepared statements of one connection, kept from call to call: preparing costs more than
/// running (SQLite parses and plans the text anew, PostgreSQL spends a round trip to prepare and
/// one to release). Destroy it before its connection closes.
class StatementCache {
public:
    StatementCache();
    ~StatementCache();

    /// A prepared statement for the text, not in use elsewhere; nullptr when the text does not
    /// prepare (the caller prepares its own and reports why), is too long to keep, or its
    /// statement is in use. Keeps at most 64 statements and 256 KiB of their texts.
    /// Hand it back with `giveBack` once its rows are read.
    QSqlQuery* borrow(const QSqlDatabase& db, const QString& sql);
    /// The same on SQLite, through its own interface (see SqliteStatement).
    SqliteStatement* borrowSqlite(sqlite3* db, const QString& sql);
    void giveBack(const QString& sql);

    qsizetype size() const;      ///< statements kept
    qsizetype textBytes() const; ///< of their texts

private:
    struct Kept {
        std::unique_ptr<QSqlQuery> query;
        std::unique_ptr<SqliteStatement> sqlite;
        bool busy = false;
    };
    /// The kept statement of the text, `prepare` filling a new one; nullptr as for `borrow`.
    template <class Prepare> Kept* borrowKept(const QString& sql, Prepare prepare);
    void dropIdle();
    /// Hashes a text's length and ends only: kept texts are long, so hashing them whole cost
    /// more than the lookup, and texts that differ in the middle alone still compare unequal.
    struct TextHash {
        size_t operator()(const QString& sql) const;
    };

    std::unordered_map<QString, Kept, TextHash> statements_;
    qsizetype textBytes_ = 0;
};

} // namespace appserver
