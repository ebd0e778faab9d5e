#include "Cli_Est59000/TfrmRetProdAcab.h"

void TfrmRetProdAcab::Vd_DtLancamento(bool /*final*/)
{
    // the date is not checked against the branch's window yet: every date is accepted
}

void TfrmRetProdAcab::Vd_TipoReti(bool /*final*/)
{
    // no check of the type yet: only its name is shown
    const bool known = cdsTipoReti.active() && !medCdTipoReti->text().isEmpty() &&
                       cdsTipoReti.locate(QStringLiteral("CDTIPORETI"), medCdTipoReti->text());
    edtNmTipoReti->setText(known ? cdsTipoReti.fieldByName(QStringLiteral("NMTIPORETI")).asString()
                                 : QString());
}
