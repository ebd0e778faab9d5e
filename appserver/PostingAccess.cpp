/*
 * Refuses a posting or a read by throwing and allows it by returning, so callers have no result to
 * test. checkOperator ties the operator named in a call to the session, checkPlaces tests a
 * posting's warehouses and locations, and checkBranchRead asks for some right in a branch. Rights
 * come from OPERADOR's full access flag, which is enough for any place, or else from the rows of
 * OPERALMOX.
 */
#include "PostingAccess.h"

#include "PacketQuery.h"
#include "PostingFacts.h"

#include <QSqlQuery>
#include <algorithm>
#include <platform/data/Abort.h>

namespace appserver::PostingAccess {

void checkOperator(const QString& sessionOperator, const QString& namedOperator)
{
    // Only the named code is trimmed, and case is ignored: " ana" passes for the session operator
    // "ANA".
    if (namedOperator.trimmed().compare(sessionOperator, Qt::CaseInsensitive) != 0)
        throw platform::Error(QStringLiteral("Operador %1 difere do operador da sessão (%2): "
                                             "operação recusada.")
                                  .arg(namedOperator.trimmed(), sessionOperator));
}

void checkPlaces(QSqlDatabase& db, const PostingFacts& facts, const QString& operatorCode,
                 const QString& branch, const QList<std::pair<QString, QString>>& places)
{
    if (!facts.operatorFound || !facts.operatorActive)
        throw platform::Error(
            QStringLiteral("Operador %1 sem acesso: operação recusada.").arg(operatorCode));
    // Comes after the active test, so full access does not help an inactive operator.
    if (facts.operatorFullAccess)
        return;

    // the operator's grants in the branch are few: read once, matched here
    SqlStatement grants = runQuery(
        db,
        QStringLiteral("SELECT CDALMOXARIFE, CDLOCALESTOQ FROM OPERALMOX WHERE CDOPERADOR = :op"
                       " AND CDFILIAL = :branch"),
        {{QStringLiteral(":op"), operatorCode}, {QStringLiteral(":branch"), branch}});
    QList<std::pair<QString, QString>> granted;
    while (grants.next())
        granted.append({grants.value(0).toString(), grants.value(1).toString()});
    // Without a single grant the branch itself is refused, even when places is empty.
    if (granted.isEmpty())
        throw platform::Error(
            QStringLiteral("Operador %1 sem acesso à filial %2: operação recusada.")
                .arg(operatorCode, branch));
    for (const auto& [warehouse, location] : places) {
        // Codes are compared as given, blanks included; only the message trims them. A grant of
        // ("A1", "*") covers each location of A1, while ("A1", "B2") covers B2 alone.
        const bool allowed = std::any_of(granted.cbegin(), granted.cend(), [&](const auto& grant) {
            return grant.first == warehouse &&
                   (grant.second == location || grant.second == QLatin1String("*"));
        });
        if (!allowed)
            throw platform::Error(
                QStringLiteral("Operador %1 sem acesso ao almoxarifado %2, "
                               "localização %3 da filial %4: operação recusada.")
                    .arg(operatorCode, warehouse.trimmed(), location.trimmed(), branch));
    }
}

void checkBranchRead(QSqlDatabase& db, const QString& operatorCode, const QString& branch)
{
    SqlStatement query(db, QStringLiteral("SELECT 1 FROM OPERADOR O WHERE O.CDOPERADOR = ?"
                                          " AND (O.IDACESSOTOTAL = 'S' OR EXISTS (SELECT 1 FROM"
                                          " OPERALMOX A WHERE A.CDOPERADOR = O.CDOPERADOR"
                                          " AND A.CDFILIAL = ?))"));
    query.add(operatorCode);
    query.add(branch);
    query.exec();
    // A row comes back when either right holds; an unknown operator yields none and gets the same
    // refusal.
    if (!query.next())
        throw platform::Error(
            QStringLiteral("Operador %1 sem acesso à filial %2: consulta recusada.")
                .arg(operatorCode, branch));
}

} // namespace appserver::PostingAccess
