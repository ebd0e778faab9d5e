#pragma once

#include <QSqlDatabase>
#include <mutex>

namespace appserver {

/// A write transaction that rolls back unless committed. SQLite takes its write lock at the
/// start, so two writers wait for each other instead of failing half-way; the writers of one
/// process take turns on the file before that, so a waiting one starts the moment the other
/// ends, not when SQLite's busy handler next wakes it (it sleeps for milliseconds). A
/// transaction that does not start or commit raises DatabaseFault (503 when the database is
/// busy).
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
    std::unique_lock<std::timed_mutex> turn_; ///< SQLite's, of its file
    bool open_ = true;
};

} // namespace appserver
