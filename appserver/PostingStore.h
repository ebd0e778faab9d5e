#pragma once

#include "PostingWithdrawal.h"

#include <QString>
#include <optional>

class QSqlDatabase;

namespace appserver {

class WriteBatch;

/// Reads and writes withdrawals with their two postings (RETIPRODACAB, LANCTOEST,
/// ITLANCTOEST), inside the caller's transaction. The stock balances are StockLedger's.
namespace PostingStore {

std::optional<PostingWithdrawal> findByNumber(QSqlDatabase& db, const QString& branch,
                                              const QString& number);
std::optional<PostingWithdrawal> findByPostings(QSqlDatabase& db, const QString& branch,
                                                const QString& exitPosting,
                                                const QString& entryPosting);

/// Writes a withdrawal whose numbers are all given, with its two posting headers.
void insert(WriteBatch& batch, const PostingWithdrawal& withdrawal, const QString& operatorCode);

/// Replaces a posted withdrawal's header and lines; its numbers stay.
void replace(WriteBatch& batch, const PostingWithdrawal& withdrawal);

void remove(QSqlDatabase& db, const PostingWithdrawal& withdrawal);

} // namespace PostingStore
} // namespace appserver
