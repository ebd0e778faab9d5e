/*
 * Sends one list request, adding the owner's connection and branch and the picture's level count
 * as text to the filter values given.
 */
#include "Cli_Est59100/WithdrawalListRequest.h"

#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59100/WithdrawalListOwner.h"
#include "collaborators/RdmRetProdAcab.h"

QVariant requestWithdrawalList(WithdrawalListOwner& owner, const QString& produto,
                               QDateTime& dtInicial, QDateTime& dtFinal, QString& todasDatas,
                               QString& segmento)
{
    QString& stProduto = filtroProdAcabUnit().stProduto;
    // Copied because the parameter is const while the call needs a product it can write to.
    stProduto = produto;
    return collaborators::RdmRetProdAcab::GetRetiProdAcab(
        owner.listConnection(), stProduto, dtInicial, dtFinal, todasDatas, owner.branchCode(),
        segmento, QString::number(erpclient::session().DBPictObj(0).GetTtNiveis()));
}
