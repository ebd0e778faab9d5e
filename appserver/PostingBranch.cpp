/*
 * Gathers in one round trip the settings of a branch, the session's branch, the operator and the
 * withdrawal type, then answers the checks' facts for a given day. Loading fills the public fields
 * and a private set of facts that lacks only the pending inventory, because that depends on the
 * posting's last day. factsOn() completes a copy, so one loaded object can serve several days.
 */
#include "PostingBranch.h"

#include "PostingRecord.h"
#include "SqlStatement.h"

namespace appserver {
namespace {

// day counts are kept as floats: a whole number of days is meant, and empty reads as 0
int wholeDays(const QVariant& value)
{
    // The fraction is cut, not rounded: 2.9 reads as 2.
    return value.isNull() ? 0 : int(value.toDouble());
}

bool is(const QVariant& value, const char* flag)
{
    return value.toString() == QLatin1String(flag);
}

} // namespace

PostingBranch PostingBranch::load(QSqlDatabase& db, const QString& branch,
                                  const QString& sessionBranch, const QString& operatorCode,
                                  const QString& withdrawalType)
{
    // the type and the operator are read whether or not the branch exists
    SqlStatement query(
        db,
        QStringLiteral(
            "SELECT F.IDATIVO, F.DTPROCESSA, P.IDCTRLESTQ, P.IDPERMESTNEG, P.IDUTILALMOX,"
            " P.IDUTILLCESTQ, P.IDUTILLOTE, P.IDLANCDTMENFIL, P.NRDIASSAIDFIL, P.IDLANCDTMAIFIL,"
            " P.NRDIASSAIDPDFIL, E.CDEMPRESA, E.IDLANCDTMEN, E.NRDIASSAID, E.IDLANCDTMAI,"
            " E.NRDIASSAIDPD,"
            " (SELECT MAX(I.DTINVENTARIO) FROM INVENTARIO I WHERE I.CDFILIAL = F.CDFILIAL"
            " AND I.IDSITUACAO = 'F'),"
            " (SELECT S.IDATIVO FROM FILIAL S WHERE S.CDFILIAL = ?),"
            " (SELECT COUNT(*) FROM OPERADOR O WHERE O.CDOPERADOR = ? AND (O.IDACESSOTOTAL = 'S'"
            " OR EXISTS (SELECT 1 FROM OPERALMOX A WHERE A.CDOPERADOR = O.CDOPERADOR"
            " AND A.CDFILIAL = ?))),"
            " (SELECT MIN(I.DTINVENTARIO) FROM INVENTARIO I WHERE I.CDFILIAL = F.CDFILIAL"
            " AND I.IDSITUACAO = 'P'),"
            " F.NMFILIAL, T.N, O.IDATIVO, O.IDACESSOTOTAL, F.CDFILIAL"
            " FROM (SELECT COUNT(*) AS N FROM TIPORETI WHERE CDTIPORETI = ?) T"
            " LEFT JOIN OPERADOR O ON O.CDOPERADOR = ?"
            " LEFT JOIN FILIAL F ON F.CDFILIAL = ?"
            " LEFT JOIN PARAMFILIAL P ON P.CDFILIAL = F.CDFILIAL"
            " LEFT JOIN PARAMESTOQUE E ON E.CDEMPRESA = F.CDEMPRESA"));
    // The placeholders are positional, so this order must follow the SQL text: the session
    // branch's state, the operator and the branch of the grant in the COUNT, then the type, the
    // operator and the branch of the joins.
    for (const QString& value :
         {sessionBranch, operatorCode, sessionBranch, withdrawalType, operatorCode, branch})
        query.add(value);
    query.exec();
    PostingBranch facts;
    // The COUNT subquery gives a row even when it counts 0, and the rest is left-joined to it, so
    // an unknown branch or operator shows up as null columns and not as a missing row.
    if (!query.next())
        return facts;
    facts.facts_.typeExists = query.value(21).toInt() > 0;
    facts.facts_.operatorFound = !query.value(22).isNull();
    // Null is not 'N', so an operator that was not found also reads as active; operatorFound has
    // to be tested with it.
    facts.facts_.operatorActive = !is(query.value(22), "N");
    facts.facts_.operatorFullAccess = is(query.value(23), "S");
    facts.facts_.branchName = query.value(20).toString();
    // For an unknown branch the facts on type and operator are already set, while exists and the
    // other public fields keep their defaults.
    if (query.value(24).isNull())
        return facts;
    facts.exists = true;
    facts.active = !is(query.value(0), "N");
    facts.processingDate = databaseDate(query.value(1));
    facts.controlsStock = !query.value(2).isNull() && !is(query.value(2), "N");
    facts.allowsNegative = is(query.value(3), "S");
    facts.usesWarehouses = is(query.value(4), "S");
    facts.usesLocations = is(query.value(5), "S");
    facts.usesLots = is(query.value(6), "S");
    facts.hasCompanyRules = !query.value(11).isNull();
    // Each branch setting and its days come just before the company's matching pair, so the column
    // numbers do not run in sequence.
    facts.dateRules = {query.value(7).toString(),  wholeDays(query.value(8)),
                       query.value(12).toString(), wholeDays(query.value(13)),
                       query.value(9).toString(),  wholeDays(query.value(10)),
                       query.value(14).toString(), wholeDays(query.value(15))};
    facts.lastClosedInventory = databaseDate(query.value(16));
    facts.sessionBranchExists = !query.value(17).isNull();
    facts.sessionBranchActive = facts.sessionBranchExists && !is(query.value(17), "N");
    facts.operatorHoldsSessionBranch = query.value(18).toInt() > 0;
    facts.firstPendingInventory = databaseDate(query.value(19));
    return facts;
}

PostingFacts PostingBranch::factsOn(const QDate& day) const
{
    PostingFacts facts = facts_;
    // The earliest pending date is enough for the comparison: pending from the 10th, a posting
    // ending on the 9th passes and one ending on the 10th does not. A null date sorts before valid
    // ones, hence the isValid() test.
    facts.inventoryPending = firstPendingInventory.isValid() && firstPendingInventory <= day;
    return facts;
}

} // namespace appserver
