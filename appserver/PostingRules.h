#pragma once

#include "PostingBranch.h"
#include "PostingRequest.h"
#include "PostingWithdrawal.h"

class QSqlDatabase;

namespace appserver {

/// The rules of the entry screen that the server holds too, so that no client can post what the
/// desk would refuse. Each raises platform::Error with the refusal's text.
namespace PostingRules {

/// The withdrawal's branch exists, is active and controls stock; the session's branch exists,
/// is active and the operator holds it; the processing date sent is the branch's.
void checkBranches(const PostingBranch& facts, const PostingRequest& request);

/// The withdrawal date against the branch's and the company's date window.
void checkDate(const PostingBranch& facts, const QDate& date);

/// A posted withdrawal may be altered or deleted only while its own date is within that window.
void checkPostedDate(const PostingBranch& facts, const PostingWithdrawal& posted);

/// Nothing may move on or before the day of a closed inventory.
void checkClosedInventory(const PostingBranch& facts, const QString& branch, const QDate& firstDay);

/// Every component line is of a product of the finished product's composition, and the
/// header's quantity is the finished line's.
void checkComposition(const PostingWithdrawal& withdrawal, const QSet<QString>& composition);

/// Every place exists for the dimensions the branch uses and is " " for the others.
void checkPlacesExist(QSqlDatabase& db, const PostingBranch& facts, const QString& branch,
                      const PostingWithdrawal& withdrawal);

/// Irregular stock may be accepted only where the branch allows negative stock.
inline bool acceptsIrregularStock(const PostingBranch& facts, bool asked)
{
    return asked && facts.allowsNegative;
}

} // namespace PostingRules
} // namespace appserver
