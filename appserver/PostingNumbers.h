#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QSqlDatabase;

namespace appserver {

/// Numbering (SEQUENCIA) and the serialising of the calls on one withdrawal. Both run inside
/// the call's write transaction.
namespace PostingNumbers {

inline const QString withdrawal = QStringLiteral("RETIRADA"); ///< NRCTRLMOVEST
inline const QString posting = QStringLiteral("LANCTOEST");   ///< NRLANCESTQ

/// Holds the other calls on the branch's withdrawal off until this transaction ends, so two
/// never alter or reverse it from the same posted lines. The balances are held by position
/// (StockLedger::lockPositions). SQLite already writes one transaction at a time
/// (BEGIN IMMEDIATE); PostgreSQL takes a transaction-level advisory lock.
void lockWithdrawal(QSqlDatabase& db, const QString& branch, const QString& number);

/// The next number of the kind in the branch, ten digits with leading zeros; the sequence row
/// stays locked until the transaction ends, so concurrent postings get distinct numbers.
QString next(QSqlDatabase& db, const QString& branch, const QString& kind);

/// One number for each (branch, kind) asked, in the order asked, as `next` would give them one
/// after the other; the sequences move by one statement.
QStringList take(QSqlDatabase& db, const QList<std::pair<QString, QString>>& wanted);

} // namespace PostingNumbers
} // namespace appserver
