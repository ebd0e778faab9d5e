#pragma once

#include <QString>

/// The upper bound of a product range: the final code typed, trimmed, filled with "z" up to the
/// full code length, so that every code under a code given only to a higher level of the code
/// tree lies at or below it ("03001" at length 9 gives "03001zzzz").
QString filledFinalBound(const QString& finalCode, int fullLength);

/// Whether the initial code lies above the range's upper bound (compared by character code).
bool rangeReversed(const QString& initialCode, const QString& filledFinal);
