/*
 * Holds the six-column position condition and binds its marks; both follow one column order, and
 * changing only one would compare codes with the wrong columns.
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

} // namespace appserver
