/*
 * Pins the fixed content of the withdrawal entry screen: its message texts, the SQL held for each
 * database dialect, the make-up and limits of its record sets, and the titles of its grid. Each
 * test opens a screen through the fixture and compares what it holds with literals written out
 * here, so an intended change of a text has to be made in both places. Only the warehouse and
 * location test opens queries, and it feeds a code found by the first into the second. The others
 * read properties or fill data sets they create themselves.
 */
#include "ModuleFixture.h"

namespace {

class EntryTextsTest : public ModuleTest {};

// Both pointers refer to UTF-8 literals, which is why the test converts them with fromUtf8; a
// Latin-1 conversion would spoil accented letters such as the one in "não".
struct Text {
    const char* key;
    const char* text;
};

// Comparison is exact, so double blanks, trailing blanks and final punctuation count: "Quant>Est"
// ends in a colon, while "Quant_Est" has nearly the same text ending in a full stop and a blank.
// Keys may share one text, as "Quant_inf" and "Qtd_Inf" do, and still need a row each.
const Text messages[] = {
    {"Filial_cad", "Filial não cadastrada."},
    {"Filial_inf", "Filial deve ser informada."},
    {"Filial_NEst", "Filial não controla estoque."},
    {"Canc_Lanc", "Cancela operação?"},
    {"Data_maior", "Data retirada deve ser menor ou igual à data de processamento."},
    {"Data_menor", "Data retirada deve ser maior ou igual à data de processamento."},
    {"Data_fora_per", "Data informada fora do período permitido."},
    {"DtLanc_Inf", "Data retirada deve ser informada."},
    {"Prod_Comp", "Produto informado não possui composição."},
    {"Prod_CInf", "Produto acabado deve ser informado."},
    {"Quant_inf", "Quantidade deve ser informada."},
    {"Quant_menor", "Quantidade deve ser maior que zero."},
    {"Confirma", "Confirma operação?"},
    {"Quant>Est", "Quantidade informada não disponível no estoque:"},
    {"Almox_NCad", "Almoxarifado não cadastrado para a filial informada."},
    {"Almox_inf", "Almoxarifado deve ser informado."},
    {"Loca_NCad", "Localização não cadastrada para o almoxarifado informado."},
    {"Excl_Item", "Confirma a exclusão do ítem?"},
    {"Prod_inf", "Retirada para produto acabado deve possuir ao menos um produto da composição."},
    {"Valor_Inf", "Valor unitário deve ser informado."},
    {"Qtd_Inf", "Quantidade deve ser informada."},
    {"get_ProdAcab", "Verificando produtos acabado ..."},
    {"get_lote", "Verificando lote  ..."},
    {"AtuaDados", "Carregando dados do servidor..."},
    {"Irr_Est", "A confirmação da operação fará com que a posição de estoque de alguns itens se "
                "torne irregular. Deseja confirmar a operação?"},
    {"Atua_EstN", "A confirmação da operação faria com que a posição de estoque de alguns itens se "
                  "tornasse irregular. Operação bloqueada."},
    {"ProdAcab_Est", "Produto acabado não controla estoque."},
    {"ProdAcab_Ina", "Produto acabado encontra-se inativo para a filial."},
    {"Loca_inf", "Localização deve ser informada."},
    {"Produto", "Produto"},
    {"Prod_NCad", "Não há produto cadastrado."},
    {"SetDados", "Atualizando dados no servidor..."},
    {"Prod_Ina", "Operação bloqueada! Existe(m) produto(s) inativo(s) para filial."},
    {"Prod_Est", "Operação bloqueada! Existem produtos sem controle de estoque."},
    {"Invent_Pendente", "Operação bloqueada! Inventário pendente para a filial."},
    {"ProdNaoCtrl", "Produto acabado não controla estoque. Deseja confirmar?"},
    {"Compos_NEst", "não controla estoque."},
    {"ValorInvalido", "Valor digitado não é um valor válido para o campo Quantidade."},
    {"VrUni_Invalido", "Valor digitado não é um valor válido para o campo Valor Unitário."},
    {"Quant_Est", "Quantidade informada não disponível no estoque. "},
    {"TipoReti_Deve", "Tipo de Retirada deve ser informado."},
    {"TipoReti_NCad", "Tipo de Retirada não cadastrada."},
    {"Prod_NRelacReti",
     "Operação bloqueada! Existe(m) produto(s) não relacionado(s) ao tipo de retirada informado."},
};

TEST_F(EntryTextsTest, EveryMessageKeyGivesItsExactText)
{
    TfrmRetProdAcab& screen = openScreen();
    // Catches a message that the screen has and the table lacks; the loop below walks only the
    // table and would pass without noticing it.
    EXPECT_EQ(screen.msgPadrao.Messages.size(), int(std::size(messages)));
    for (const Text& message : messages) {
        // The loop reports the same source position for every row, so the trace is what tells
        // which key failed.
        SCOPED_TRACE(message.key);
        EXPECT_EQ(screen.msgPadrao.Msg(QString::fromUtf8(message.key)),
                  QString::fromUtf8(message.text));
    }
    // Keys are found whatever their letter case: the table spells these two "DtLanc_Inf" and
    // "Quant_menor".
    EXPECT_EQ(screen.msgPadrao.Msg("DtLanc_inf"), "Data retirada deve ser informada.");
    EXPECT_EQ(screen.msgPadrao.Msg("QUANT_MENOR"), "Quantidade deve ser maior que zero.");
}

TEST_F(EntryTextsTest, QueryTextsAreHeldLineByLinePerDialect)
{
    TfrmRetProdAcab& screen = openScreen();
    // When P_TCDFILIAL is 'T' the second condition holds for every row and all branches are
    // returned; with another value only the branch equal to P_CDFILIAL is. No dialect function
    // occurs in the text, so one list serves all four properties.
    const QStringList filial = {"SELECT",
                                "   CDFILIAL,   NMFILIAL,   CDEMPRESA,",
                                "   CDINSCMUNI, CDINSCESTA, CDSERIE,",
                                "   CDSEGMER",
                                "FROM",
                                "   FILIAL",
                                "WHERE",
                                "   ((CDFILIAL = :P_CDFILIAL) OR (:P_TCDFILIAL = 'T'))",
                                "ORDER BY",
                                "   CDFILIAL"};
    for (const QStringList* text : {&screen.qryFilial.SQL, &screen.qryFilial.SQL_ORACLE,
                                    &screen.qryFilial.SQL_MSSQL, &screen.qryFilial.SQL_IB})
        EXPECT_EQ(*text, filial);

    QStringList almox = {"SELECT CDALMOXARIFE, DSALMOXARIFE",
                         "FROM ALMOXARIFADO",
                         "WHERE (CDFILIAL     = :P_CDFILIAL) AND",
                         "      (CDALMOXARIFE <> ' ')                  AND ",
                         "      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))",
                         "ORDER BY CDALMOXARIFE"};
    EXPECT_EQ(screen.qryAlmoxarifado.SQL, almox);
    EXPECT_EQ(screen.qryAlmoxarifado.SQL_ORACLE, almox);
    QStringList almoxMssql = almox;
    // ISNULL does on SQL Server what NVL does on Oracle, so this single line differs.
    almoxMssql[4] = "      (CDALMOXARIFE = ISNULL(:P_CDALMOXARIFE, CDALMOXARIFE))";
    EXPECT_EQ(screen.qryAlmoxarifado.SQL_MSSQL, almoxMssql);
    QStringList almoxIb = almox;
    // Two lines differ in this dialect: the parameter enters through PARAM in the FROM clause, and
    // NVLSTR then reads it from the PARAM column under the alias P_CDALMOXARIFE.
    almoxIb[1] = "FROM ALMOXARIFADO, PARAM(:P_CDALMOXARIFE) P_CDALMOXARIFE";
    almoxIb[4] = "      (CDALMOXARIFE = NVLSTR(P_CDALMOXARIFE.PARAM, CDALMOXARIFE))";
    EXPECT_EQ(screen.qryAlmoxarifado.SQL_IB, almoxIb);

    // The location query also filters by warehouse, which puts its optional filter at index 5
    // instead of 4.
    QStringList local = {"SELECT CDLOCALESTOQ, DSLOCALESTOQ",
                         "FROM LOCALESTOQUE",
                         "WHERE (CDFILIAL     = :P_CDFILIAL)     AND",
                         "      (CDALMOXARIFE = :P_CDALMOXARIFE) AND",
                         "      (CDLOCALESTOQ <>' ')                              AND",
                         "      (CDLOCALESTOQ = NVL(:P_CDLOCALESTOQ, CDLOCALESTOQ))",
                         "ORDER BY CDLOCALESTOQ"};
    EXPECT_EQ(screen.qryLocalizacao.SQL, local);
    EXPECT_EQ(screen.qryLocalizacao.SQL_ORACLE, local);
    QStringList localMssql = local;
    localMssql[5] = "      (CDLOCALESTOQ = ISNULL(:P_CDLOCALESTOQ, CDLOCALESTOQ))";
    EXPECT_EQ(screen.qryLocalizacao.SQL_MSSQL, localMssql);
    QStringList localIb = local;
    localIb[1] = "FROM LOCALESTOQUE, PARAM(:P_CDLOCALESTOQ) P_CDLOCALESTOQ";
    localIb[5] = "      (CDLOCALESTOQ = NVLSTR(P_CDLOCALESTOQ.PARAM, CDLOCALESTOQ))";
    EXPECT_EQ(screen.qryLocalizacao.SQL_IB, localIb);

    const QStringList produto = {"SELECT CDPRODESTO, VRFATOCONV", "FROM PRODUTO",
                                 "WHERE CDPRODUTO = :P_CDPRODUTO"};
    EXPECT_EQ(screen.qryProduto.SQL, produto);
    // Unlike the three queries above, this one has no SQL Server text of its own.
    EXPECT_TRUE(screen.qryProduto.SQL_MSSQL.isEmpty());
}

// The data must hold branch 0001 with at least one warehouse, and the first warehouse by code must
// have at least one location. No particular warehouse code is assumed.
TEST_F(EntryTextsTest, WarehouseAndLocationQueriesRunOnTheSharedDatabase)
{
    TfrmRetProdAcab& screen = openScreen();
    screen.qryAlmoxarifado.ParamByName("P_CDFILIAL").setAsString("0001");
    // A cleared parameter is null, which turns the optional filter off and asks for all warehouses
    // of the branch.
    screen.qryAlmoxarifado.ParamByName("P_CDALMOXARIFE").Clear();
    screen.qryAlmoxarifado.Open();
    auto& warehouses = screen.qryAlmoxarifado.recordSet();
    // An assertion that stops the test, because with no rows the loop would check nothing and
    // there would be no code to read after it.
    ASSERT_FALSE(warehouses.isEmpty());
    for (warehouses.first(); !warehouses.eof(); warehouses.next())
        EXPECT_NE(warehouses.fieldByName("CDALMOXARIFE").asString(), " ");
    // The loop leaves the set past its last record, so it has to go back before a warehouse code
    // is read.
    warehouses.first();
    const QString warehouse = warehouses.fieldByName("CDALMOXARIFE").asString();

    screen.qryLocalizacao.ParamByName("P_CDFILIAL").setAsString("0001");
    screen.qryLocalizacao.ParamByName("P_CDALMOXARIFE").setAsString(warehouse);
    screen.qryLocalizacao.ParamByName("P_CDLOCALESTOQ").Clear();
    screen.qryLocalizacao.Open();
    auto& locations = screen.qryLocalizacao.recordSet();
    ASSERT_FALSE(locations.isEmpty());
    for (locations.first(); !locations.eof(); locations.next())
        EXPECT_NE(locations.fieldByName("CDLOCALESTOQ").asString(), " ");
}

TEST_F(EntryTextsTest, RecordSetsHoldTheirFieldsSizesAndLimits)
{
    TfrmRetProdAcab& screen = openScreen();
    EXPECT_EQ(screen.cdsRetiProdAcab.fieldCount(), 22);
    EXPECT_EQ(screen.cdsItemRetAcab.fieldCount(), 24);
    EXPECT_EQ(screen.cdsItemAcabado.fieldCount(), 23);
    EXPECT_EQ(screen.cdsParamFilial.fieldCount(), 15);
    EXPECT_EQ(screen.cdsParamEstoque.fieldCount(), 6);

    screen.cdsItemRetAcab.createDataSet();
    // items are inserted only while the composition is exploded
    retProdAcabUnit().boInsere = true;
    screen.cdsItemRetAcab.insert();
    auto& items = screen.cdsItemRetAcab;
    // Limits are tried from both sides: five characters are too many for NRSEQUITEM, 999999999.999
    // is the accepted top of QTTOTLANCTO and 1000000000.0 is already refused, as is a negative
    // quantity. A refused value leaves the record in insertion, so the next assignment still
    // works.
    EXPECT_THROW(items.fieldByName("NRSEQUITEM").setString("00001"), platform::Error);
    EXPECT_NO_THROW(items.fieldByName("QTTOTLANCTO").setFloat(999999999.999));
    EXPECT_THROW(items.fieldByName("QTTOTLANCTO").setFloat(1000000000.0), platform::Error);
    EXPECT_THROW(items.fieldByName("QTTOTLANCTO").setFloat(-1), platform::Error);
    // The display text always carries three decimals, with a point between thousands and a comma
    // before the decimals.
    items.fieldByName("QTTOTLANCTO").setFloat(1234.5);
    EXPECT_EQ(items.fieldByName("QTTOTLANCTO").displayText(), "1.234,500");

    screen.cdsRetiProdAcab.createDataSet();
    screen.cdsRetiProdAcab.insert();
    auto& header = screen.cdsRetiProdAcab;
    // The header's QTTOTLANCTO takes one more whole digit than the item's field of the same name:
    // ten nines before the decimals pass here, where the item refuses 1000000000.0.
    EXPECT_NO_THROW(header.fieldByName("QTTOTLANCTO").setFloat(9999999999.999));
    EXPECT_THROW(header.fieldByName("VRUNILANCTO").setFloat(-0.01), platform::Error);
    EXPECT_THROW(header.fieldByName("CDTIPORETI").setString("123"), platform::Error);
    EXPECT_THROW(header.fieldByName("CDFILIAL").setString("00001"), platform::Error);

    QStringList titles;
    // Gathering the titles by column index lets one comparison cover their number and order as
    // well as their wording.
    for (int i = 0; i < screen.dbgPadrao->columnCount(); ++i)
        titles << screen.dbgPadrao->columnTitle(i);
    EXPECT_EQ(titles, (QStringList{"Nº Retirada", "Nº Lanc.Entrada", "Nº Lanc.Saida",
                                   "Data Retirada", "Código", "Nome"}));
}

} // namespace
