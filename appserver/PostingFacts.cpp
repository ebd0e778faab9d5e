/*
 * Reads what the checks need in one round trip, as a single row of independent scalar subqueries.
 * The outer SELECT has no FROM, so a row comes back even when nothing matches; absence then shows
 * as a count of 0 or as NULL.
 */
#include "PostingFacts.h"

#include "SqlStatement.h"

#include <QSqlQuery>

namespace appserver {

PostingFacts PostingFacts::load(QSqlDatabase& db, const QString& withdrawalType,
                                const QString& operatorCode, const QString& branch,
                                const QDate& day)
{
    SqlStatement query(
        db, QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM TIPORETI WHERE CDTIPORETI = ?),"
                " (SELECT IDATIVO FROM OPERADOR WHERE CDOPERADOR = ?),"
                " (SELECT IDACESSOTOTAL FROM OPERADOR WHERE CDOPERADOR = ?),"
                " (SELECT F.NMFILIAL FROM INVENTARIO I JOIN FILIAL F ON F.CDFILIAL = I.CDFILIAL"
                " WHERE I.CDFILIAL = ? AND I.IDSITUACAO = 'P' AND I.DTINVENTARIO <= ? LIMIT 1)"));
    // The placeholders are positional: this list must keep the order of the SQL text, with the
    // operator code bound twice for its two subqueries.
    for (const QVariant& value : {QVariant(withdrawalType), QVariant(operatorCode),
                                  QVariant(operatorCode), QVariant(branch), QVariant(day)})
        query.add(value);
    query.exec();
    query.next();
    PostingFacts facts;
    facts.typeExists = query.value(0).toInt() > 0;
    facts.operatorFound = !query.value(1).isNull();
    // An unknown operator gives NULL here, which is not 'N', so this flag means something only
    // together with operatorFound.
    facts.operatorActive = query.value(1).toString() != QLatin1String("N");
    facts.operatorFullAccess = query.value(2).toString() == QLatin1String("S");
    facts.inventoryPending = !query.value(3).isNull();
    facts.branchName = query.value(3).toString();
    return facts;
}

} // namespace appserver
