#pragma once

#include <QDate>
#include <QString>

/// The branch's and the company's limits on how far a withdrawal's date may lie before and
/// after the processing date. A flag other than "N" allows that side with its day count.
struct DateWindowRules {
    QString branchBeforeFlag;  ///< IDLANCDTMENFIL
    int branchDaysBefore = 0;  ///< NRDIASSAIDFIL
    QString companyBeforeFlag; ///< IDLANCDTMEN
    int companyDaysBefore = 0; ///< NRDIASSAID
    QString branchAfterFlag;   ///< IDLANCDTMAIFIL
    int branchDaysAfter = 0;   ///< NRDIASSAIDPDFIL
    QString companyAfterFlag;  ///< IDLANCDTMAI
    int companyDaysAfter = 0;  ///< NRDIASSAIDPD
};

/// True when a withdrawal dated `date` may still be altered or deleted on a branch whose
/// processing date is `processing`. The branch's flag wins over the company's; "N" on both
/// sides leaves only the processing date itself. A missing date lies in no window.
bool liesInDateWindow(const QDate& processing, const QDate& date, const DateWindowRules& rules);
