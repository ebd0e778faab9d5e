#pragma once

#include <QSqlDatabase>

namespace appserver {

/// A write transaction that rolls back unless committed. SQLite takes its write lock at the
/// start, so two writers wait for each other instead of failing half-way. A transaction that
/// does not start or commit raises DatabaseFault (503 when the database is busy).
class WriteTransaction {
public:
    explicit WriteTransaction(QSqlDatabase& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();

private:
    bool sqlite() const;
    void run(const QString& sql, const QString& context);

    QSqlDatabase& db_;
    bool open_ = true;
};

} // namespace appserver
