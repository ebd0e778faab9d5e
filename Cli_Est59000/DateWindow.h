#pragma once

#include "stockrules/WithdrawalDate.h"

#include <QDate>

/// True when a withdrawal dated `date` may still be altered or deleted on a branch whose
/// processing date is `processing`. The branch's flag wins over the company's; "N" on both
/// sides leaves only the processing date itself. A missing date lies in no window.
bool liesInDateWindow(const QDate& processing, const QDate& date, const WithdrawalDateRules& rules);
