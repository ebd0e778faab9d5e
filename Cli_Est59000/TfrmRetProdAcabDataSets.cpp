/*
 * Gives the screen's record sets their columns, with the sizes, labels, formats and limits that go
 * with them. The component items and the finished-product line start from one shared list, which
 * each then adapts: the items gain a calculated field, the finished line loses its labels and
 * formats and takes the header's quantity limit. Several columns recur in different sets with the
 * same size, because rows are compared or values carried between them, so a size changed in one
 * place has to be checked in the others.
 */
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"

using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::RecordSet;

namespace {

// The header takes one more integer digit than an item. A quantity of 5000000000 is within the
// header's limit and beyond the item's, which is why the finished-product line, carrying the
// header's quantity, cannot keep the item limit.
constexpr double itemQuantityMaximum = 999999999.999;
constexpr double headerMaximum = 9999999999.999;

// Adds the fields in the order listed and removes nothing first, so a set is meant to be declared
// once.
void declare(RecordSet& rows, const QList<FieldDef>& fields)
{
    for (const FieldDef& field : fields)
        rows.addField(field);
}

// The 23 data fields shared by the component items and the finished-product line, as the
// items show them.
QList<FieldDef> postingLineFields()
{
    // CDFILIAL and NRLANCESTQ are hidden but essential: itemsBelongToCurrentWithdrawal compares
    // them with the header's CDFILIALSAID and NRLANESTSAID to tell whose lines are loaded. Of the
    // two quantities, QTLANCTOEST is the one shown, with two decimals, while QTTOTLANCTO is
    // hidden, has three decimals and carries the limit.
    return {
        {.name = column::CDPRODUTO, .size = 10, .visible = false},
        {.name = column::CDARVPROD, .size = 20, .label = QStringLiteral("Código")},
        {.name = column::NMPRODUTO, .size = 50, .label = QStringLiteral("Nome")},
        {.name = column::CDPRODESTO, .size = 10, .visible = false},
        {.name = column::CDFILIAL, .size = 4, .visible = false},
        {.name = column::NRLANCESTQ, .size = 10, .visible = false},
        {.name = column::SGUNIDADE, .size = 10, .label = QStringLiteral("UN")},
        {.name = column::QTLANCTOEST,
         .type = FieldType::Float,
         .label = QStringLiteral("Quantidade"),
         .displayFormat = QStringLiteral("#,##0.00")},
        {.name = column::QTTOTLANCTO,
         .type = FieldType::Float,
         .label = QStringLiteral("Qtde"),
         .displayFormat = QStringLiteral("#,##0.000"),
         .maximum = itemQuantityMaximum,
         .visible = false},
        {.name = column::CDFILIMOVI, .size = 4, .visible = false},
        {.name = column::NRSEQUITEM, .size = 4, .visible = false},
        {.name = column::IDTIPOMOVI, .size = 1, .visible = false},
        {.name = column::IDORDEMCLC, .size = 1, .visible = false},
        {.name = column::DTLANCMOVI, .type = FieldType::DateTime, .visible = false},
        {.name = column::CDALMOXARIFE, .size = 6, .visible = false},
        {.name = column::CDLOCALESTOQ, .size = 6, .visible = false},
        {.name = column::NRLOTEESTQ, .size = 20, .visible = false},
        {.name = column::NRSUBLOTE, .size = 4, .visible = false},
        {.name = column::VRTOTLANCTO,
         .type = FieldType::Float,
         .label = QStringLiteral("Valor Total"),
         .displayFormat = QStringLiteral("#,##0.00"),
         .visible = false},
        {.name = column::VRUNILANCTO,
         .type = FieldType::Float,
         .label = QStringLiteral("Valor Unitário"),
         .displayFormat = QStringLiteral("#,##0.00"),
         .visible = false},
        {.name = column::VRLANCTOBRUT, .type = FieldType::Float, .visible = false},
        {.name = column::VRLANCTOEST, .type = FieldType::Float, .visible = false},
        {.name = column::CDPRODMOVI, .size = 10, .visible = false},
    };
}

// The finished-product line has no labels or formats, and shows all but CDPRODMOVI. Its
// quantity is the header's, and takes what the header takes.
QList<FieldDef> finishedProductLineFields()
{
    // Each call builds a new list, so the changes below do not reach the component items.
    QList<FieldDef> fields = postingLineFields();
    for (FieldDef& field : fields) {
        field.label.clear();
        field.displayFormat.clear();
        // Assigned for each field rather than only cleared, because the shared list hides many of
        // them: CDFILIAL, hidden among the items, becomes visible here.
        field.visible = field.name != column::CDPRODMOVI;
        // The limit is the only thing about the quantity that differs from the other fields'
        // treatment; without this a header of 5000000000 would have a line unable to hold the same
        // figure.
        if (field.name == column::QTTOTLANCTO)
            field.maximum = headerMaximum;
    }
    return fields;
}

} // namespace

void TfrmRetProdAcab::declareDataSets()
{
    // A withdrawal joins two postings, each known by branch and number together: CDFILIALSAID with
    // NRLANESTSAID leads to the component items, CDFILIALENTR with NRLANESTENTR to the
    // finished-product line. NRCTRLMOVEST identifies the withdrawal itself and is what the list is
    // searched by after a refresh. The maximum on QTTOTLANCTO bounds it from above only; null and
    // zero are refused in cdsRetiProdAcabBeforePost.
    declare(
        cdsRetiProdAcab,
        {
            {.name = column::CDFILIAL, .size = 4, .visible = false},
            {.name = column::NRCTRLMOVEST, .size = 10, .label = QStringLiteral("Nº Retirada")},
            {.name = column::NRLANESTENTR, .size = 10, .label = QStringLiteral("Nº Lanc.Entrada")},
            {.name = column::CDFILIALSAID, .size = 4, .visible = false},
            {.name = column::NRLANESTSAID, .size = 10, .label = QStringLiteral("Nº Lanc.Saida")},
            {.name = column::DTMOVIESTQ,
             .type = FieldType::DateTime,
             .label = QStringLiteral("Data Retirada"),
             .visible = false},
            {.name = column::CDALMOXENTR, .size = 6, .visible = false},
            {.name = column::CDLCESTENTR, .size = 6, .visible = false},
            {.name = column::CDPRODUTO, .size = 10, .visible = false},
            {.name = column::CDARVPROD, .size = 20, .label = QStringLiteral("Código")},
            {.name = column::NMPRODUTO, .size = 50, .label = QStringLiteral("Nome")},
            {.name = column::CDFILIALENTR, .size = 4, .visible = false},
            {.name = column::CDALMOXSAID, .size = 6, .visible = false},
            {.name = column::CDLCESTSAID, .size = 6, .visible = false},
            {.name = column::DSALMOXARIFE, .size = 30, .visible = false},
            {.name = column::DSLOCALESTOQ, .size = 30, .visible = false},
            {.name = column::QTTOTLANCTO,
             .type = FieldType::Float,
             .label = QStringLiteral("Quantidade"),
             .displayFormat = QStringLiteral("#,##0.000"),
             .maximum = headerMaximum,
             .visible = false},
            {.name = column::CDPRODMOVI, .size = 10, .visible = false},
            {.name = column::VRTOTLANCTO,
             .type = FieldType::Float,
             .displayFormat = QStringLiteral("#,##0.00"),
             .visible = false},
            {.name = column::VRUNILANCTO,
             .type = FieldType::Float,
             .label = QStringLiteral("Valor Unit."),
             .displayFormat = QStringLiteral("#,##0.00"),
             .maximum = headerMaximum,
             .visible = false},
            {.name = column::CDFILIMOVI, .size = 4, .visible = false},
            {.name = column::CDTIPORETI, .size = 2, .visible = false},
        });

    // STATUS is appended to this copy and not to the shared list, since the finished-product line
    // has no such field. It must be in the list before declare runs.
    QList<FieldDef> items = postingLineFields();
    items.append({.name = QStringLiteral("STATUS"),
                  .type = FieldType::Boolean,
                  .calculated = true,
                  .label = QStringLiteral("OK")});
    declare(cdsItemRetAcab, items);
    declare(cdsItemAcabado, finishedProductLineFields());

    // Code, name and unit are for display; the hidden fields keep the product's key, conversion
    // factor and CDPRODESTO readable on the same row.
    declare(cdsProdAcabado,
            {
                {.name = column::CDARVPROD, .size = 20, .label = QStringLiteral("Código")},
                {.name = column::NMPRODUTO, .size = 50, .label = QStringLiteral("Nome")},
                {.name = column::CDPRODUTO, .size = 10, .visible = false},
                {.name = column::SGUNIDADE, .size = 10, .label = QStringLiteral("UN")},
                {.name = column::VRFATOCONV, .type = FieldType::Float, .visible = false},
                {.name = column::CDPRODESTO, .size = 10, .visible = false},
            });

    // Lot and sub-lot have the sizes of NRLOTEESTQ and NRSUBLOTE on the posting lines, so a lot
    // from here fits a line uncut. DTVALILOTE is declared with a size and not as DateTime, unlike
    // DTMOVIESTQ and DTLANCMOVI, so do not count on date ordering or date formats for it.
    declare(cdslote,
            {
                {.name = column::NRLOTEESTQ, .size = 20, .label = QStringLiteral("Nº Lote")},
                {.name = column::NRSUBLOTE, .size = 4, .label = QStringLiteral("Sub-Lote")},
                {.name = column::CDFILIAL, .size = 4, .visible = false},
                {.name = column::CDPRODUTO, .size = 10, .visible = false},
                {.name = column::DTVALILOTE, .size = 20, .label = QStringLiteral("Validade")},
            });

    // Filled from packet 0 of GetParamFilial when the filter panel is left. The one-character
    // flags are compared as text: "N" in IDCTRLESTQ refuses the branch, "S" in IDUTILALMOX,
    // IDUTILLCESTQ or IDUTILLOTE opens the matching header inputs.
    declare(cdsParamFilial, {
                                {.name = column::CDFILIAL, .size = 4},
                                {.name = column::IDESTONLINE, .size = 1},
                                {.name = column::IDPERMESTNEG, .size = 1},
                                {.name = column::IDORDIMPLANT, .size = 1},
                                {.name = column::IDCTRLESTQ, .size = 1},
                                {.name = column::IDUTILLCESTQ, .size = 1},
                                {.name = column::IDUTILLOTE, .size = 1},
                                {.name = column::IDUTCODBARFI, .size = 1},
                                {.name = column::IDUTILALMOX, .size = 1},
                                {.name = column::CDTIPCUSTEST, .size = 2},
                                {.name = column::NRDIASSAIDPDFIL, .type = FieldType::Float},
                                {.name = column::IDLANCDTMAIFIL, .size = 1},
                                {.name = column::NRDIASSAIDFIL, .type = FieldType::Float},
                                {.name = column::IDLANCDTMENFIL, .size = 1},
                                {.name = column::IDPERMVISPOSEST, .size = 1},
                            });

    // Filled from packet 1 of the same answer. Some names differ from the branch's own only by the
    // ending FIL, as NRDIASSAID here and NRDIASSAIDFIL there, so take care which set a rule reads.
    declare(cdsParamEstoque, {
                                 {.name = column::IDLANCDTMEN, .size = 1},
                                 {.name = column::NRDIASAJUS, .type = FieldType::Float},
                                 {.name = column::IDLANCDTMAI, .size = 1},
                                 {.name = column::NRDIASAJUSPD, .type = FieldType::Float},
                                 {.name = column::NRDIASSAID, .type = FieldType::Float},
                                 {.name = column::NRDIASSAIDPD, .type = FieldType::Float},
                             });

    // No limits are declared on these figures; the maximums stand on the quantities of the header
    // and the posting lines.
    declare(cdsPosEstdia, {
                              {.name = column::CDPRODUTO, .size = 10},
                              {.name = column::NMPRODUTO, .size = 50},
                              {.name = column::SGUNIDADE, .size = 10},
                              {.name = column::IDCNTRESTOQ, .size = 1},
                              {.name = column::VRFATOCONV, .type = FieldType::Float},
                              {.name = column::QTESTOQDIA, .type = FieldType::Float},
                              {.name = column::CDPRODESTO, .size = 10},
                              {.name = column::VRCUSTOPROD, .type = FieldType::Float},
                              {.name = column::VRCUSTOBRUT, .type = FieldType::Float},
                          });

    // Product key, code, name and unit have the same sizes as on the posting lines, so a
    // component's values fit an item row without being cut.
    declare(cdsItemCompos, {
                               {.name = column::CDPRODUTO, .size = 10},
                               {.name = column::CDARVPROD, .size = 20},
                               {.name = column::QTITEMCOMPOS, .type = FieldType::Float},
                               {.name = column::NRHRFABPROD, .size = 6},
                               {.name = column::NRSEQUE, .size = 4},
                               {.name = column::IDIMPPRODROT, .size = 1},
                               {.name = column::NMPRODUTO, .size = 50},
                               {.name = column::SGUNIDADE, .size = 10},
                               {.name = column::VRFATOCONV, .type = FieldType::Float},
                               {.name = column::IDCNTRESTOQ, .size = 1, .visible = false},
                           });

    // The code's size of 2 matches CDTIPORETI in the header and the width showWithdrawalType
    // passes to Ajusta; the three have to change together.
    declare(cdsTipoReti,
            {
                {.name = column::CDTIPORETI, .size = 2, .label = QStringLiteral("Código")},
                {.name = column::NMTIPORETI, .size = 40, .label = QStringLiteral("Nome")},
            });
}
