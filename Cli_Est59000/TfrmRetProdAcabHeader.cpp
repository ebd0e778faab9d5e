#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"

void TfrmRetProdAcab::Vd_DtLancamento(bool /*final*/)
{
    // the date is not checked against the branch's window yet: every date is accepted
}

void TfrmRetProdAcab::Vd_TipoReti(bool /*final*/)
{
    // no check of the type yet: only its name is shown
    const bool known = cdsTipoReti.active() && !medCdTipoReti->text().isEmpty() &&
                       cdsTipoReti.locate(column::CDTIPORETI, medCdTipoReti->text());
    edtNmTipoReti->setText(known ? cdsTipoReti.fieldByName(column::NMTIPORETI).asString()
                                 : QString());
}
