/*
 * Defines the lookup queries and connects the search buttons to them. declareQueries sets the SQL
 * and describes the fields that come back, while declareLookupButtons gives a button its input,
 * title, data source and the message for an empty list. Field names have to match the selected
 * columns.
 */
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"
#include "collaborators/PlaceLookups.h"

using platform::data::FieldType;

namespace {

// Each text line by line, blanks included.

const QStringList filialText = {
    QStringLiteral("SELECT"),
    QStringLiteral("   CDFILIAL,   NMFILIAL,   CDEMPRESA,"),
    QStringLiteral("   CDINSCMUNI, CDINSCESTA, CDSERIE,"),
    QStringLiteral("   CDSEGMER"),
    QStringLiteral("FROM"),
    QStringLiteral("   FILIAL"),
    QStringLiteral("WHERE"),
    QStringLiteral("   ((CDFILIAL = :P_CDFILIAL) OR (:P_TCDFILIAL = 'T'))"),
    QStringLiteral("ORDER BY"),
    QStringLiteral("   CDFILIAL")};

// Finds one product by its code. Vd_Quantidade takes the stock product and the conversion factor
// from this row.
const QStringList produtoText = {QStringLiteral("SELECT CDPRODESTO, VRFATOCONV"),
                                 QStringLiteral("FROM PRODUTO"),
                                 QStringLiteral("WHERE CDPRODUTO = :P_CDPRODUTO")};

} // namespace

void TfrmRetProdAcab::declareQueries()
{
    // One text serves all four variants, so a change to it must stay valid on each database. Both
    // parameters need a value before opening: P_TCDFILIAL set to T lists all branches, while
    // another value limits the result to P_CDFILIAL.
    qryFilial.SQL = filialText;
    qryFilial.SQL_ORACLE = filialText;
    qryFilial.SQL_MSSQL = filialText;
    qryFilial.SQL_IB = filialText;
    qryFilial.addField({.name = column::CDFILIAL, .size = 4, .label = QStringLiteral("Código")});
    qryFilial.addField({.name = column::NMFILIAL, .size = 30, .label = QStringLiteral("Nome")});
    // Selected for the form's own use; being invisible, these fields leave only code and name in
    // the search list.
    qryFilial.addField({.name = column::CDEMPRESA, .size = 2, .visible = false});
    qryFilial.addField({.name = column::CDINSCMUNI, .size = 16, .visible = false});
    qryFilial.addField({.name = column::CDINSCESTA, .size = 16, .visible = false});
    qryFilial.addField({.name = column::CDSERIE, .size = 5, .visible = false});
    qryFilial.addField({.name = column::CDSEGMER, .size = 5, .visible = false});

    collaborators::declareWarehouseLookup(qryAlmoxarifado);
    collaborators::declareLocationLookup(qryLocalizacao);

    qryProduto.SQL = produtoText;
    // Declared as Float because it is a multiplier: Vd_Quantidade turns the typed quantity into
    // the stock quantity with it.
    qryProduto.addField({.name = column::VRFATOCONV, .type = FieldType::Float});
    qryProduto.addField({.name = column::CDPRODESTO, .size = 10});
}

// The buttons and inputs are used through their pointers, so declareBranchPanel and
// declareHeaderGroup must have run before.
void TfrmRetProdAcab::declareLookupButtons()
{
    btpFilial->serve(medCdFilial, QStringLiteral("Filial"), &dtsfilial,
                     QStringLiteral("Não há filial cadastrada."));
    btnProdAcab->serve(dbeProdAcab, QStringLiteral("Produto Acabado"), &dtsProdAcabado,
                       QStringLiteral("Não há produto com composição cadastrado."));
    btpAlmox->serve(dbeCdAlmox, QStringLiteral("Almoxarifado"), &dtsAlmoxarifado,
                    QStringLiteral("Não há almoxarifado cadastrado."));
    btpLocal->serve(dbeCdLocal, QStringLiteral("Localização"), &dtsLocalizacao,
                    QStringLiteral("Não há localização cadastrada."));
    // Only the lot has a button; the sub-lot beside it is typed by hand.
    btnLote->serve(dbeNrLote, QStringLiteral("Lote"), &dtsLote,
                   QStringLiteral("Não há lote cadastrado."));
    btpTipoReti->serve(medCdTipoReti, QStringLiteral("Tipo de Retirada"), &dtsTipoReti,
                       QStringLiteral("Não há Tipo de Retirada cadastrado."));
}
