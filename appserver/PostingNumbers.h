#pragma once

#include <QString>

class QSqlDatabase;

namespace appserver {

/// Numbering (SEQUENCIA) and the serialising of postings per branch. Both run inside the
/// call's write transaction.
namespace PostingNumbers {

inline const QString withdrawal = QStringLiteral("RETIRADA"); ///< NRCTRLMOVEST
inline const QString posting = QStringLiteral("LANCTOEST");   ///< NRLANCESTQ

/// Holds the branch's postings off until this transaction ends, so two postings never work
/// out the same balances at once. SQLite already writes one transaction at a time
/// (BEGIN IMMEDIATE); PostgreSQL takes a transaction-level advisory lock.
void lockBranch(QSqlDatabase& db, const QString& branch);

/// The next number of the kind in the branch, ten digits with leading zeros; the sequence row
/// stays locked until the transaction ends, so concurrent postings get distinct numbers.
QString next(QSqlDatabase& db, const QString& branch, const QString& kind);

} // namespace PostingNumbers
} // namespace appserver
