#include "PostingAccess.h"

#include "PacketQuery.h"

#include <platform/data/Abort.h>

#include <QSqlQuery>

namespace appserver::PostingAccess {

void checkOperator(const QString& sessionOperator, const QString& namedOperator)
{
    if (namedOperator.trimmed().compare(sessionOperator, Qt::CaseInsensitive) != 0)
        throw platform::Error(QStringLiteral("Operador %1 difere do operador da sessão (%2): "
                                             "operação recusada.")
                                  .arg(namedOperator.trimmed(), sessionOperator));
}

void checkPlaces(QSqlDatabase& db, const QString& operatorCode, const QString& branch,
                 const QList<std::pair<QString, QString>>& places)
{
    SqlStatement operatorRow = runQuery(
        db, QStringLiteral("SELECT IDACESSOTOTAL, IDATIVO FROM OPERADOR WHERE CDOPERADOR = :op"),
        {{QStringLiteral(":op"), operatorCode}});
    if (!operatorRow.next() || operatorRow.value(1).toString() == QLatin1String("N"))
        throw platform::Error(QStringLiteral("Operador %1 sem acesso: operação recusada.").arg(operatorCode));
    if (operatorRow.value(0).toString() == QLatin1String("S"))
        return;

    SqlStatement branchRights = runQuery(
        db, QStringLiteral("SELECT 1 FROM OPERALMOX WHERE CDOPERADOR = :op AND CDFILIAL = :branch LIMIT 1"),
        {{QStringLiteral(":op"), operatorCode}, {QStringLiteral(":branch"), branch}});
    if (!branchRights.next())
        throw platform::Error(QStringLiteral("Operador %1 sem acesso à filial %2: operação recusada.")
                                  .arg(operatorCode, branch));
    for (const auto& [warehouse, location] : places) {
        SqlStatement granted = runQuery(
            db,
            QStringLiteral("SELECT 1 FROM OPERALMOX WHERE CDOPERADOR = :op AND CDFILIAL = :branch"
                           " AND CDALMOXARIFE = :warehouse AND CDLOCALESTOQ IN (:location, '*')"),
            {{QStringLiteral(":op"), operatorCode},
             {QStringLiteral(":branch"), branch},
             {QStringLiteral(":warehouse"), warehouse},
             {QStringLiteral(":location"), location}});
        if (!granted.next())
            throw platform::Error(QStringLiteral("Operador %1 sem acesso ao almoxarifado %2, "
                                                 "localização %3 da filial %4: operação recusada.")
                                      .arg(operatorCode, warehouse.trimmed(), location.trimmed(), branch));
    }
}

} // namespace appserver::PostingAccess
