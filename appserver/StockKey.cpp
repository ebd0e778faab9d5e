/*
 * Builds the SQL conditions, bound values and JSON rows that identify one stock position by its
 * six codes. The codes keep one order, from branch to sub-lot, in the condition text, the binding
 * loops and the row columns, because values are matched by place. Changing the order in one of
 * them alone would compare a code with the wrong column.
 */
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

QString numberedPositionMarks(int first)
{
    // With `first` 9 the marks run from ?9 to ?14, so the caller's next free mark is 15.
    return QStringLiteral("CDFILIAL = ?%1 AND CDPRODESTO = ?%2 AND CDALMOXARIFE = ?%3"
                          " AND CDLOCALESTOQ = ?%4 AND NRLOTEESTQ = ?%5 AND NRSUBLOTE = ?%6")
        .arg(first)
        .arg(first + 1)
        .arg(first + 2)
        .arg(first + 3)
        .arg(first + 4)
        .arg(first + 5);
}

void bindNumberedPosition(SqlStatement& statement, int first, const StockKey& position)
{
    for (const QString* value : {&position.branch, &position.stockProduct, &position.warehouse,
                                 &position.location, &position.lot, &position.subLot})
        statement.bindNumbered(first++, *value);
}

const QStringList positionRowColumns{QStringLiteral("b TEXT"), QStringLiteral("p TEXT"),
                                     QStringLiteral("w TEXT"), QStringLiteral("l TEXT"),
                                     QStringLiteral("t TEXT"), QStringLiteral("s TEXT")};

QJsonArray positionRow(const StockKey& position)
{
    return {position.branch,   position.stockProduct, position.warehouse,
            position.location, position.lot,          position.subLot};
}

QString positionOfRow(const QString& table, const QString& row)
{
    // Both aliases go in by one `arg` call, which fills every repeated %1 and %2.
    return QStringLiteral("%1.CDFILIAL = %2.b AND %1.CDPRODESTO = %2.p AND %1.CDALMOXARIFE = %2.w"
                          " AND %1.CDLOCALESTOQ = %2.l AND %1.NRLOTEESTQ = %2.t"
                          " AND %1.NRSUBLOTE = %2.s")
        .arg(table, row);
}

} // namespace appserver
