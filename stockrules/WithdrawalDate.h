#pragma once

#include <QDate>
#include <QString>

/// The branch's and the company's rules for a withdrawal dated before or after the processing
/// date. Flags are compared exactly with "S" and "N"; day counts are whole days, an empty count
/// reads as 0.
struct WithdrawalDateRules {
    QString branchBeforeFlag;  ///< IDLANCDTMENFIL
    int branchDaysBefore = 0;  ///< NRDIASSAIDFIL
    QString companyBeforeFlag; ///< IDLANCDTMEN
    int companyDaysBefore = 0; ///< NRDIASSAID
    QString branchAfterFlag;   ///< IDLANCDTMAIFIL
    int branchDaysAfter = 0;   ///< NRDIASSAIDPDFIL
    QString companyAfterFlag;  ///< IDLANCDTMAI
    int companyDaysAfter = 0;  ///< NRDIASSAIDPD
};

/// The message key of the first rule a withdrawal dated `date` breaks on a branch whose
/// processing day is `processing` ("Data_maior", "Data_menor" or "Data_fora_per"), or an empty
/// text when the date is accepted. The processing day itself passes every rule; a missing date
/// on either side gives "Data_fora_per".
QString withdrawalDateFailure(const QDate& processing, const QDate& date,
                              const WithdrawalDateRules& rules);
