#pragma once

#include <QString>

namespace appserver {

/// What the checks of a posting need to know of its withdrawal type, its operator and its
/// branch on the posting's last day (PostingBranch::factsOn).
struct PostingFacts {
    bool typeExists = false;
    bool operatorFound = false;
    bool operatorActive = false;     ///< OPERADOR.IDATIVO other than 'N'
    bool operatorFullAccess = false; ///< OPERADOR.IDACESSOTOTAL 'S'
    bool inventoryPending = false;   ///< the branch has an inventory pending on or before the day
    QString branchName;              ///< when an inventory is pending
};

} // namespace appserver
