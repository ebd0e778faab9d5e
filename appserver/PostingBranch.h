#pragma once

#include "PostingFacts.h"

#include <QDate>
#include <QString>
#include <stockrules/WithdrawalDate.h>

class QSqlDatabase;

namespace appserver {

/// What the posting rules need to know of the withdrawal's branch and of the session's branch,
/// and what its checks need to know of the withdrawal type and the operator, read by one query.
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
    QDate firstPendingInventory;             ///< null when none

    static PostingBranch load(QSqlDatabase& db, const QString& branch, const QString& sessionBranch,
                              const QString& operatorCode, const QString& withdrawalType);

    /// The checks' facts for a posting whose last day is `day`.
    PostingFacts factsOn(const QDate& day) const;

private:
    PostingFacts facts_; ///< but the pending inventory
};

} // namespace appserver
