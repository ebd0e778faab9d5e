/*
 * Builds report rows in memory, one flat row per item, with the withdrawal's own values repeated
 * on each row of its group. Values are placed by position and found by name through columnOf, so
 * the list of columns and the list of values must keep the same order and length.
 */
#pragma once

#include "reports/Report.h"

#include <QDate>

/// Rows as the EST592 query gives them: `withdrawals` groups of `items` lines each, every item
/// worth 1.234,50.
inline reports::ReportRows syntheticRows(int withdrawals, int items)
{
    reports::ReportRows rows;
    const QStringList columns = {"NRCTRLMOVEST", "DTMOVIESTQ",  "NMFILIAL",     "CDARVPRODACAB",
                                 "NMPRODACAB",   "QTRETIRADA",  "VRRETIRADA",   "CDALMOXENTR",
                                 "DSALMOXARIFE", "CDLCESTENTR", "DSLOCALESTOQ", "CDTIPORETI",
                                 "NMTIPORETI",   "NRSEQUITEM",  "CDARVPROD",    "NMPRODUTO",
                                 "SGUNIDADE",    "QTTOTLANCTO", "VRUNILANCTO",  "VRTOTLANCTO"};
    for (int c = 0; c < columns.size(); ++c)
        rows.columnOf.insert(columns[c], c);
    const QDate day(2026, 5, 4);
    // A count of zero on either side gives no rows, though the columns stay mapped. For 1
    // withdrawal of 2 items there are two rows numbered 0000000001, with items 0001 and 0002,
    // components 010000001 and 010000002, and VRRETIRADA at 2469 on both, the sum of their
    // VRTOTLANCTO.
    for (int w = 1; w <= withdrawals; ++w)
        for (int i = 1; i <= items; ++i)
            rows.rows.append({QStringLiteral("%1").arg(w, 10, 10, QLatin1Char('0')),
                              day,
                              "Matriz São Paulo",
                              "030010001",
                              "Mesa de escritório 120 cm",
                              2.0,
                              1234.5 * items,
                              "02",
                              "Almoxarifado de Produção",
                              "0201",
                              "Produção 1",
                              "01",
                              "Produção normal",
                              QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                              QStringLiteral("0100%1").arg(i, 5, 10, QLatin1Char('0')),
                              QStringLiteral("Componente número %1").arg(i),
                              "UN",
                              1.0,
                              1234.5,
                              1234.5});
    return rows;
}
