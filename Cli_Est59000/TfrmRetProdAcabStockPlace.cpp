/*
 * Fills in where a finished product goes into stock, keeping the header record set cdsRetiProdAcab
 * and the posting line cdsItemAcabado in step. A warehouse or location code that is typed goes
 * through its Vd_ method, which looks it up, checks the operator and then writes both record sets;
 * one picked from a list is written to the header alone. Lots go to the posting line alone. The
 * Vd_ methods do nothing unless the header is being edited, and the warehouse has to be settled
 * before the location, because a changed warehouse clears the location.
 */
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"
#include "collaborators/RdmRetProdAcab.h"
#include "platform/data/Abort.h"

using erpclient::CheckResultServ;
using erpclient::EmptyString;
using erpclient::MensErro;
using erpclient::session;

// --- finished-product posting line -------------------------------------------------------------

void TfrmRetProdAcab::cdsItemAcabadoAfterInsert()
{
    // The insert of a line fills the header, not the line itself. startOfDay drops any time of
    // day, so the movement date is stored as the start of that day.
    cdsRetiProdAcab.fieldByName(column::DTMOVIESTQ).setDateTime(dbdDtMoviEstq->date().startOfDay());
    cdsRetiProdAcab.fieldByName(column::CDFILIMOVI).setString(medCdFilial->text());
}

void TfrmRetProdAcab::cdsItemAcabadoBeforeEdit()
{
    // a lot typed or picked on a browsed withdrawal, as an item edited
    openHeaderForLineChange();
}

void TfrmRetProdAcab::cdsItemAcabadoBeforePost()
{
    // what the branch does not use is stored as a single blank
    auto unused = [this](QLatin1StringView flag) {
        // Only an exact "S" counts as used, so an empty flag is treated like "N".
        return cdsParamFilial.fieldByName(flag).asString() != QLatin1String("S");
    };
    const QString blank = QStringLiteral(" ");
    if (unused(column::IDUTILALMOX))
        cdsItemAcabado.fieldByName(column::CDALMOXARIFE).setString(blank);
    if (unused(column::IDUTILLCESTQ))
        cdsItemAcabado.fieldByName(column::CDLOCALESTOQ).setString(blank);
    // Lot and sub-lot hang on one flag: with IDUTILLOTE at "N", NRLOTEESTQ and NRSUBLOTE both
    // become " ", whatever was typed or picked.
    if (unused(column::IDUTILLOTE)) {
        cdsItemAcabado.fieldByName(column::NRLOTEESTQ).setString(blank);
        cdsItemAcabado.fieldByName(column::NRSUBLOTE).setString(blank);
    }
}

// Opens the line for editing if needed, writes one field and posts at once.
// cdsItemAcabadoBeforePost has the last word on the value: a warehouse code written for a branch
// that does not use warehouses ends up as a single blank.
void TfrmRetProdAcab::writeFinishedProductLine(QLatin1StringView field, const QString& value)
{
    if (!cdsItemAcabado.editing())
        cdsItemAcabado.edit();
    cdsItemAcabado.fieldByName(field).setString(value);
    cdsItemAcabado.post();
}

void TfrmRetProdAcab::btnLoteBeforePesq()
{
    // The notice is a local object, so it lasts until the method returns and spans the server call
    // below.
    const erpclient::BusyNotice busy(this, erpclient::AviKind::Server,
                                     msgPadrao.Msg(QStringLiteral("get_lote")));
    // The lots asked for are those of the line's product in the branch shown. CheckResultServ
    // handles the answer before cdslote is loaded, so an exception there leaves cdslote as it was.
    cdslote.setData(CheckResultServ(collaborators::RdmRetProdAcab::Getlote(
        netRetProdAcab, medCdFilial->text(),
        cdsItemAcabado.fieldByName(column::CDPRODMOVI).asString())));
}

void TfrmRetProdAcab::btnLoteAfterPesq()
{
    // Lot and sub-lot are written under a single post. writeFinishedProductLine would post after
    // each field and so store the new lot beside the old sub-lot for a moment.
    if (!cdsItemAcabado.editing())
        cdsItemAcabado.edit();
    cdsItemAcabado.fieldByName(column::NRLOTEESTQ)
        .setString(cdslote.fieldByName(column::NRLOTEESTQ).asString());
    cdsItemAcabado.fieldByName(column::NRSUBLOTE)
        .setString(cdslote.fieldByName(column::NRSUBLOTE).asString());
    cdsItemAcabado.post();
}

// --- warehouse ---------------------------------------------------------------------------------

void TfrmRetProdAcab::dbeCdAlmoxExit()
{
    if (cdsRetiProdAcab.editing())
        Vd_Almoxarife(false);
}

// Whoever sets both code and description must therefore set the code first, or the description is
// lost.
void TfrmRetProdAcab::dbeCdAlmoxChange()
{
    // a new warehouse voids the location and the descriptions shown
    if (!cdsRetiProdAcab.editing())
        return;
    for (QLatin1StringView field :
         {column::CDLCESTENTR, column::DSLOCALESTOQ, column::DSALMOXARIFE})
        cdsRetiProdAcab.fieldByName(field).clear();
}

// Leaving the input passes final as false, and a blank code is then accepted silently; with final
// true a blank code is an error. Header and line are written only after the lookup and the
// operator check have passed, so a refused code reaches neither.
void TfrmRetProdAcab::Vd_Almoxarife(bool final)
{
    if (!cdsRetiProdAcab.editing())
        return;
    const QString code = dbeCdAlmox->text();
    try {
        if (EmptyString(code)) {
            if (final)
                MensErro(msgPadrao.Msg(QStringLiteral("Almox_inf")), true);
            return;
        }
        // In the final check a code is looked up again only while its input still has the focus.
        // Once the input has been left, dbeCdAlmoxExit has already checked it.
        if (final && !dbeCdAlmox->focused())
            return;
        openWarehouseQuery(code);
        if (qryAlmoxarifado.IsEmpty())
            MensErro(msgPadrao.Msg(QStringLiteral("Almox_NCad")), true);
        erpclient::HabilitaOperador(netEstoque, medCdFilial->text(), session().Operador, code,
                                    dbeCdLocal->text());
        // The code stored is the one the query returned, not the text typed.
        const QString found = qryAlmoxarifado.FieldByName(column::CDALMOXARIFE).asString();
        cdsRetiProdAcab.fieldByName(column::CDALMOXENTR).setString(found);
        cdsRetiProdAcab.fieldByName(column::DSALMOXARIFE)
            .setString(qryAlmoxarifado.FieldByName(column::DSALMOXARIFE).asString());
        writeFinishedProductLine(column::CDALMOXARIFE, found);
    } catch (...) {
        // Any exception, the operator check's included, puts the clerk back in the input before it
        // travels on.
        dbeCdAlmox->setFocus();
        throw;
    }
}

// A null string clears the warehouse parameter, which is how the pick list is opened; a code such
// as "01" is set as it stands. The test is isNull, so an empty string that is not null would be
// sent as a value.
void TfrmRetProdAcab::openWarehouseQuery(const QString& code)
{
    qryAlmoxarifado.Close();
    qryAlmoxarifado.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(medCdFilial->text());
    erpclient::QueryParam& warehouse =
        qryAlmoxarifado.ParamByName(QStringLiteral("P_CDALMOXARIFE"));
    if (code.isNull())
        warehouse.Clear();
    else
        warehouse.setAsString(code);
    qryAlmoxarifado.Open();
}

void TfrmRetProdAcab::btpAlmoxBeforePesq()
{
    // Comes before the query because it throws when the header cannot be edited, and
    // btpAlmoxAfterPesq writes header fields.
    openHeaderForList();
    openWarehouseQuery(QString());
}

void TfrmRetProdAcab::btpAlmoxAfterPesq()
{
    // the code first: its change clears the description written after it
    cdsRetiProdAcab.fieldByName(column::CDALMOXENTR)
        .setString(qryAlmoxarifado.FieldByName(column::CDALMOXARIFE).asString());
    cdsRetiProdAcab.fieldByName(column::DSALMOXARIFE)
        .setString(qryAlmoxarifado.FieldByName(column::DSALMOXARIFE).asString());
}

// --- storage location --------------------------------------------------------------------------

void TfrmRetProdAcab::dbeCdLocalExit()
{
    // Needs no editing test of its own, as Vd_Localizacao returns at once when the header is not
    // being edited.
    Vd_Localizacao(false);
}

// Follows the same steps as Vd_Almoxarife, but the code is looked up inside the warehouse now in
// dbeCdAlmox, so one location code can pass in one warehouse and fail in another.
void TfrmRetProdAcab::Vd_Localizacao(bool final)
{
    if (!cdsRetiProdAcab.editing())
        return;
    const QString code = dbeCdLocal->text();
    try {
        if (EmptyString(code)) {
            if (final)
                MensErro(msgPadrao.Msg(QStringLiteral("Loca_inf")), true);
            return;
        }
        if (final && !dbeCdLocal->focused())
            return;
        openLocationQuery(code);
        if (qryLocalizacao.IsEmpty())
            MensErro(msgPadrao.Msg(QStringLiteral("Loca_NCad")), true);
        // the server refuses a location the operator lacks only at confirmation
        erpclient::HabilitaOperador(netEstoque, medCdFilial->text(), session().Operador,
                                    dbeCdAlmox->text(), code);
        const QString found = qryLocalizacao.FieldByName(column::CDLOCALESTOQ).asString();
        cdsRetiProdAcab.fieldByName(column::CDLCESTENTR).setString(found);
        cdsRetiProdAcab.fieldByName(column::DSLOCALESTOQ)
            .setString(qryLocalizacao.FieldByName(column::DSLOCALESTOQ).asString());
        writeFinishedProductLine(column::CDLOCALESTOQ, found);
    } catch (...) {
        dbeCdLocal->setFocus();
        throw;
    }
}

void TfrmRetProdAcab::openLocationQuery(const QString& code)
{
    qryLocalizacao.Close();
    qryLocalizacao.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(medCdFilial->text());
    qryLocalizacao.ParamByName(QStringLiteral("P_CDALMOXARIFE")).setAsString(dbeCdAlmox->text());
    erpclient::QueryParam& location = qryLocalizacao.ParamByName(QStringLiteral("P_CDLOCALESTOQ"));
    if (code.isNull())
        location.Clear();
    else
        location.setAsString(code);
    qryLocalizacao.Open();
}

void TfrmRetProdAcab::btpLocalBeforePesq()
{
    openHeaderForList();
    openLocationQuery(QString());
}

void TfrmRetProdAcab::btpLocalAfterPesq()
{
    cdsRetiProdAcab.fieldByName(column::CDLCESTENTR)
        .setString(qryLocalizacao.FieldByName(column::CDLOCALESTOQ).asString());
    cdsRetiProdAcab.fieldByName(column::DSLOCALESTOQ)
        .setString(qryLocalizacao.FieldByName(column::DSLOCALESTOQ).asString());
}

// Turns a refusal into an Abort, so the query that follows in each BeforePesq method is never
// opened.
void TfrmRetProdAcab::openHeaderForList()
{
    // a withdrawal the window forbids altering is not opened: its list is not shown
    if (!editHeaderImplicitly())
        throw platform::Abort();
}
