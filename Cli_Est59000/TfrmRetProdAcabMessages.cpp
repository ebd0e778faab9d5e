/*
 * Supplies the texts that the form shows in errors, questions and progress notes, filed under
 * short keys so that the handlers name a key and not a sentence. reportKey shows one text as an
 * error, and applyStockRule joins several into one message.
 */
#include "Cli_Est59000/TfrmRetProdAcab.h"

// Assigns the whole list at once, replacing whatever msgPadrao held, so it has to run before the
// first message is asked for. The part before the bar is the key and the part after it is the
// text. A key is spelled out again wherever it is used, and the compiler does not connect the two,
// so renaming one means searching for its callers.
void TfrmRetProdAcab::declareMessages()
{
    // Endings matter where texts are joined. The text of Quant>Est stops at a colon because the
    // stock follows at once: 1234.5 in KG reads "estoque:1.234,500 KG", with the confirmation
    // after a carriage return. Quant_Est ends in a blank because Confirma follows on the same
    // line. Produto is a bare word, completed with a blank and the product code.
    msgPadrao.Messages = {
        QStringLiteral("Filial_cad|Filial não cadastrada."),
        QStringLiteral("Filial_inf|Filial deve ser informada."),
        QStringLiteral("Filial_NEst|Filial não controla estoque."),
        QStringLiteral("Canc_Lanc|Cancela operação?"),
        QStringLiteral("Data_maior|Data retirada deve ser menor ou igual à data de processamento."),
        QStringLiteral("Data_menor|Data retirada deve ser maior ou igual à data de processamento."),
        QStringLiteral("Data_fora_per|Data informada fora do período permitido."),
        QStringLiteral("DtLanc_Inf|Data retirada deve ser informada."),
        QStringLiteral("Prod_Comp|Produto informado não possui composição."),
        QStringLiteral("Prod_CInf|Produto acabado deve ser informado."),
        QStringLiteral("Quant_inf|Quantidade deve ser informada."),
        QStringLiteral("Quant_menor|Quantidade deve ser maior que zero."),
        QStringLiteral("Confirma|Confirma operação?"),
        QStringLiteral("Quant>Est|Quantidade informada não disponível no estoque:"),
        QStringLiteral("Almox_NCad|Almoxarifado não cadastrado para a filial informada."),
        QStringLiteral("Almox_inf|Almoxarifado deve ser informado."),
        QStringLiteral("Loca_NCad|Localização não cadastrada para o almoxarifado informado."),
        QStringLiteral("Excl_Item|Confirma a exclusão do ítem?"),
        QStringLiteral("Prod_inf|Retirada para produto acabado deve possuir ao menos um produto da "
                       "composição."),
        QStringLiteral("Valor_Inf|Valor unitário deve ser informado."),
        QStringLiteral("Qtd_Inf|Quantidade deve ser informada."),
        QStringLiteral("get_ProdAcab|Verificando produtos acabado ..."),
        QStringLiteral("get_lote|Verificando lote  ..."),
        QStringLiteral("AtuaDados|Carregando dados do servidor..."),
        QStringLiteral("Irr_Est|A confirmação da operação fará com que a posição de estoque de "
                       "alguns itens se torne irregular. Deseja confirmar a operação?"),
        QStringLiteral("Atua_EstN|A confirmação da operação faria com que a posição de estoque de "
                       "alguns itens se tornasse irregular. Operação bloqueada."),
        QStringLiteral("ProdAcab_Est|Produto acabado não controla estoque."),
        QStringLiteral("ProdAcab_Ina|Produto acabado encontra-se inativo para a filial."),
        QStringLiteral("Loca_inf|Localização deve ser informada."),
        QStringLiteral("Produto|Produto"),
        QStringLiteral("Prod_NCad|Não há produto cadastrado."),
        QStringLiteral("SetDados|Atualizando dados no servidor..."),
        QStringLiteral("Prod_Ina|Operação bloqueada! Existe(m) produto(s) inativo(s) para filial."),
        QStringLiteral("Prod_Est|Operação bloqueada! Existem produtos sem controle de estoque."),
        QStringLiteral("Invent_Pendente|Operação bloqueada! Inventário pendente para a filial."),
        QStringLiteral("ProdNaoCtrl|Produto acabado não controla estoque. Deseja confirmar?"),
        QStringLiteral("Compos_NEst|não controla estoque."),
        QStringLiteral(
            "ValorInvalido|Valor digitado não é um valor válido para o campo Quantidade."),
        QStringLiteral("VrUni_Invalido|Valor digitado não é um valor válido para o campo Valor "
                       "Unitário."),
        QStringLiteral("Quant_Est|Quantidade informada não disponível no estoque. "),
        QStringLiteral("TipoReti_Deve|Tipo de Retirada deve ser informado."),
        QStringLiteral("TipoReti_NCad|Tipo de Retirada não cadastrada."),
        QStringLiteral("Prod_NRelacReti|Operação bloqueada! Existe(m) produto(s) não "
                       "relacionado(s) ao tipo de retirada informado.")};
}
