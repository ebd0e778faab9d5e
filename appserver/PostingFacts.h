#pragma once

#include <QDate>
#include <QString>

class QSqlDatabase;

namespace appserver {

/// What the checks of a posting need to know of its withdrawal type, its operator and its
/// branch, read by one query.
struct PostingFacts {
    bool typeExists = false;
    bool operatorFound = false;
    bool operatorActive = false;     ///< OPERADOR.IDATIVO other than 'N'
    bool operatorFullAccess = false; ///< OPERADOR.IDACESSOTOTAL 'S'
    bool inventoryPending = false;   ///< the branch has an inventory pending on or before the day
    QString branchName;              ///< when an inventory is pending

    static PostingFacts load(QSqlDatabase& db, const QString& withdrawalType,
                             const QString& operatorCode, const QString& branch, const QDate& day);
};

} // namespace appserver
