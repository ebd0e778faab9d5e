/*
 * Fills a query object with everything a warehouse or location lookup needs: the SQL text for each
 * database dialect and the fields to list. The texts are constant lists built at program start,
 * and the two functions only assign them and add the fields; neither opens the query or sets a
 * parameter. The caller does that afterwards, giving values for the :P_ names in the text. The
 * variants of one lookup must keep selecting the same columns in the same order, since one field
 * list serves them all.
 */
#include "collaborators/PlaceLookups.h"

#include "collaborators/ColumnNames.h"
#include "erpclient/TADOIBQuery.h"

namespace collaborators {

namespace {

// Each text line by line, blanks included.

const QStringList almoxarifadoText = {
    QStringLiteral("SELECT CDALMOXARIFE, DSALMOXARIFE"),
    QStringLiteral("FROM ALMOXARIFADO"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL) AND"),
    QStringLiteral("      (CDALMOXARIFE <> ' ')                  AND "),
    QStringLiteral("      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))"),
    QStringLiteral("ORDER BY CDALMOXARIFE")};

// Differs from the text above only in ISNULL for NVL. With a null parameter the condition compares
// the column with itself, which holds for every row that has a code.
const QStringList almoxarifadoTextMssql = {
    QStringLiteral("SELECT CDALMOXARIFE, DSALMOXARIFE"),
    QStringLiteral("FROM ALMOXARIFADO"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL) AND"),
    QStringLiteral("      (CDALMOXARIFE <> ' ')                  AND "),
    QStringLiteral("      (CDALMOXARIFE = ISNULL(:P_CDALMOXARIFE, CDALMOXARIFE))"),
    QStringLiteral("ORDER BY CDALMOXARIFE")};

// Here the optional parameter enters through PARAM in the FROM list, under an alias of the same
// name, and the condition reads the alias's PARAM column. This puts :P_CDALMOXARIFE ahead of
// :P_CDFILIAL, the reverse of the other texts, so values must be bound by name, not by position.
const QStringList almoxarifadoTextIb = {
    QStringLiteral("SELECT CDALMOXARIFE, DSALMOXARIFE"),
    QStringLiteral("FROM ALMOXARIFADO, PARAM(:P_CDALMOXARIFE) P_CDALMOXARIFE"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL) AND"),
    QStringLiteral("      (CDALMOXARIFE <> ' ')                  AND "),
    QStringLiteral("      (CDALMOXARIFE = NVLSTR(P_CDALMOXARIFE.PARAM, CDALMOXARIFE))"),
    QStringLiteral("ORDER BY CDALMOXARIFE")};

// Only the location is optional. Branch and warehouse are compared directly, so a null in either
// matches no row.
const QStringList localizacaoText = {
    QStringLiteral("SELECT CDLOCALESTOQ, DSLOCALESTOQ"),
    QStringLiteral("FROM LOCALESTOQUE"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL)     AND"),
    QStringLiteral("      (CDALMOXARIFE = :P_CDALMOXARIFE) AND"),
    QStringLiteral("      (CDLOCALESTOQ <>' ')                              AND"),
    QStringLiteral("      (CDLOCALESTOQ = NVL(:P_CDLOCALESTOQ, CDLOCALESTOQ))"),
    QStringLiteral("ORDER BY CDLOCALESTOQ")};

const QStringList localizacaoTextMssql = {
    QStringLiteral("SELECT CDLOCALESTOQ, DSLOCALESTOQ"),
    QStringLiteral("FROM LOCALESTOQUE"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL)     AND"),
    QStringLiteral("      (CDALMOXARIFE = :P_CDALMOXARIFE) AND"),
    QStringLiteral("      (CDLOCALESTOQ <>' ')                              AND"),
    QStringLiteral("      (CDLOCALESTOQ = ISNULL(:P_CDLOCALESTOQ, CDLOCALESTOQ))"),
    QStringLiteral("ORDER BY CDLOCALESTOQ")};

// The location parameter comes first in this text and last in the other two.
const QStringList localizacaoTextIb = {
    QStringLiteral("SELECT CDLOCALESTOQ, DSLOCALESTOQ"),
    QStringLiteral("FROM LOCALESTOQUE, PARAM(:P_CDLOCALESTOQ) P_CDLOCALESTOQ"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL)     AND"),
    QStringLiteral("      (CDALMOXARIFE = :P_CDALMOXARIFE) AND"),
    QStringLiteral("      (CDLOCALESTOQ <>' ')                              AND"),
    QStringLiteral("      (CDLOCALESTOQ = NVLSTR(P_CDLOCALESTOQ.PARAM, CDLOCALESTOQ))"),
    QStringLiteral("ORDER BY CDLOCALESTOQ")};

} // namespace

// The general text and the Oracle one are the same list. The field names must match the selected
// columns.
void declareWarehouseLookup(erpclient::TADOIBQuery& query)
{
    query.SQL = almoxarifadoText;
    query.SQL_ORACLE = almoxarifadoText;
    query.SQL_MSSQL = almoxarifadoTextMssql;
    query.SQL_IB = almoxarifadoTextIb;
    query.addField({.name = column::CDALMOXARIFE, .size = 6, .label = QStringLiteral("Código")});
    query.addField(
        {.name = column::DSALMOXARIFE, .size = 30, .label = QStringLiteral("Descrição")});
}

void declareLocationLookup(erpclient::TADOIBQuery& query)
{
    query.SQL = localizacaoText;
    query.SQL_ORACLE = localizacaoText;
    query.SQL_MSSQL = localizacaoTextMssql;
    query.SQL_IB = localizacaoTextIb;
    query.addField({.name = column::CDLOCALESTOQ, .size = 6, .label = QStringLiteral("Código")});
    query.addField(
        {.name = column::DSLOCALESTOQ, .size = 30, .label = QStringLiteral("Descrição")});
}

} // namespace collaborators
