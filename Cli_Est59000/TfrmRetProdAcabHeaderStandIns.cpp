// Stand-ins for the header checks built elsewhere: just enough for a withdrawal to be posted.
// This file and the call of bindHeaderStandIns go when the real checks arrive.
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/RdmRetProdAcab.h"

using platform::data::RecordState;

namespace {

// Writes one value to the posting line and posts it at once, so two values in a row mean two
// posts, each running the set's beforePost handler.
void setLineValue(platform::data::RecordSet& line, const char* name, const QVariant& value)
{
    // A line already being inserted or edited is used as it is, so a pending insert is completed
    // by the post below.
    if (line.state() != RecordState::Insert && line.state() != RecordState::Edit)
        line.edit();
    line.fieldByName(QString::fromLatin1(name)).setValue(value);
    line.post();
}

} // namespace

void TfrmRetProdAcab::bindHeaderStandIns()
{
    // Replaces the handler that bindEvents sets on the same control, so the later of the two calls
    // wins.
    dbeProdAcab->onExit = [this] { standInProductCheck(); };
}

void TfrmRetProdAcab::standInProductCheck()
{
    // The product of an existing withdrawal is left alone, and so is a blank code.
    if (cdsRetiProdAcab.state() != RecordState::Insert || dbeProdAcab->text().isEmpty())
        return;
    cdsProdAcabado.setData(erpclient::CheckResultServ(
        collaborators::RdmRetProdAcab::GetProdAcab(
            netRetProdAcab, dbeProdAcab->text(),
            QString::number(erpclient::session().DBPictObj(0).GetTtNiveis()), medCdFilial->text(),
            QStringLiteral("T")),
        true, 0));
    // An unknown code returns without a message and leaves header and line as they were.
    if (cdsProdAcabado.isEmpty())
        return;
    auto found = [this](const char* name) {
        return cdsProdAcabado.fieldByName(QString::fromLatin1(name)).value();
    };
    retProdAcabUnit().vrFatoConv = found("VRFATOCONV").toDouble();
    header(QStringLiteral("CDPRODUTO")).setValue(found("CDPRODUTO"));
    header(QStringLiteral("NMPRODUTO")).setValue(found("NMPRODUTO"));
    header(QStringLiteral("CDPRODMOVI")).setValue(found("CDPRODESTO"));
    setLineValue(cdsItemAcabado, "CDPRODUTO", found("CDPRODUTO"));
    setLineValue(cdsItemAcabado, "CDPRODMOVI", found("CDPRODESTO"));
}

void TfrmRetProdAcab::Vd_Almoxarife(bool /*final*/)
{
    // Takes the text as typed, with no lookup, even when it is blank.
    setLineValue(cdsItemAcabado, "CDALMOXARIFE", dbeCdAlmox->text());
}

void TfrmRetProdAcab::Vd_Localizacao(bool /*final*/)
{
    setLineValue(cdsItemAcabado, "CDLOCALESTOQ", dbeCdLocal->text());
}
