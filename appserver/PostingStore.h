#pragma once

#include "PostingWithdrawal.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class QSqlDatabase;

namespace appserver {

class WriteBatch;

/// Reads and writes withdrawals with their two postings (RETIPRODACAB, LANCTOEST,
/// ITLANCTOEST), inside the caller's transaction. The stock balances are StockLedger's.
namespace PostingStore {

std::optional<PostingWithdrawal> findByNumber(QSqlDatabase& db, const QString& branch,
                                              const QString& number);
/// The withdrawal whose header holds these values (column → value), with its lines; none when
/// no withdrawal or more than one does.
std::optional<PostingWithdrawal> findWhere(QSqlDatabase& db, const QVariantMap& header);

/// Writes a withdrawal whose numbers are all given, with its two posting headers.
void insert(WriteBatch& batch, const PostingWithdrawal& withdrawal, const QString& operatorCode);

/// Replaces a posted withdrawal's header and lines; its numbers stay.
void replace(WriteBatch& batch, const PostingWithdrawal& withdrawal);

void remove(QSqlDatabase& db, const PostingWithdrawal& withdrawal);

} // namespace PostingStore
} // namespace appserver
