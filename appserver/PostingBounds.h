#pragma once

#include "PostingRecord.h"
#include "PostingRequest.h"

namespace appserver {

/// What any posting must hold before a rule reads it: texts within their columns' sizes and
/// valid, quantities above zero and values from zero, both small enough that every cost computed
/// from them stays finite, dates within a sane range. Raises CallError 422 naming the value.
namespace PostingBounds {

/// The by-value arguments of ConfirmaProdAcab.
void checkArguments(const PostingRequest& request);

/// A withdrawal header or a posting line as it would be stored.
void checkRecord(const PostingRecord& record, const QString& what);

/// Quantities this small vanish in the ledger's sums: below it a posting moves no balance.
inline constexpr double smallestQuantity = 1e-6;
inline constexpr double largestQuantity = 1e9;
inline constexpr double largestValue = 1e12;
inline const QDate earliestDate{1700, 1, 1};
inline const QDate latestDate{2199, 12, 31};

} // namespace PostingBounds
} // namespace appserver
