#pragma once

#include <QDate>
#include <QString>
#include <stockrules/WithdrawalDate.h>

class QSqlDatabase;

namespace appserver {

/// What the posting rules need to know of the withdrawal's branch and of the session's branch,
/// read by one query.
struct PostingBranch {
    bool exists = false;
    bool active = false;          ///< FILIAL.IDATIVO other than 'N'
    QDate processingDate;         ///< FILIAL.DTPROCESSA
    bool controlsStock = false;   ///< PARAMFILIAL.IDCTRLESTQ other than 'N'
    bool allowsNegative = false;  ///< PARAMFILIAL.IDPERMESTNEG 'S'
    bool usesWarehouses = false;  ///< IDUTILALMOX 'S'
    bool usesLocations = false;   ///< IDUTILLCESTQ 'S'
    bool usesLots = false;        ///< IDUTILLOTE 'S'
    bool hasCompanyRules = false; ///< the company's PARAMESTOQUE row exists
    WithdrawalDateRules dateRules;
    QDate lastClosedInventory; ///< null when none

    bool sessionBranchExists = false;
    bool sessionBranchActive = false;
    bool operatorHoldsSessionBranch = false; ///< full access, or a grant in that branch

    static PostingBranch load(QSqlDatabase& db, const QString& branch, const QString& sessionBranch,
                              const QString& operatorCode);
};

} // namespace appserver
