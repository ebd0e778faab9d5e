#include "StockKey.h"

#include "SqlStatement.h"

namespace appserver {

const QString positionMarks = QStringLiteral(
    "CDFILIAL = ? AND CDPRODESTO = ? AND CDALMOXARIFE = ? AND CDLOCALESTOQ = ? AND NRLOTEESTQ = ?"
    " AND NRSUBLOTE = ?");

void bindPosition(SqlStatement& statement, const StockKey& position)
{
    for (const QString* value : {&position.branch, &position.stockProduct, &position.warehouse,
                                 &position.location, &position.lot, &position.subLot})
        statement.add(*value);
}

const QString positionRowColumns = QStringLiteral("b TEXT, p TEXT, w TEXT, l TEXT, t TEXT, s TEXT");

void addPositionTo(QJsonObject& row, const StockKey& position)
{
    row.insert(QLatin1String("b"), position.branch);
    row.insert(QLatin1String("p"), position.stockProduct);
    row.insert(QLatin1String("w"), position.warehouse);
    row.insert(QLatin1String("l"), position.location);
    row.insert(QLatin1String("t"), position.lot);
    row.insert(QLatin1String("s"), position.subLot);
}

QString positionOfRow(const QString& table, const QString& row)
{
    return QStringLiteral("%1.CDFILIAL = %2.b AND %1.CDPRODESTO = %2.p AND %1.CDALMOXARIFE = %2.w"
                          " AND %1.CDLOCALESTOQ = %2.l AND %1.NRLOTEESTQ = %2.t"
                          " AND %1.NRSUBLOTE = %2.s")
        .arg(table, row);
}

} // namespace appserver
