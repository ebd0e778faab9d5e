#include "Cli_Est59200/TfrmRelRetProdAcab.h"

using platform::data::FieldDef;
using platform::data::FieldType;
using platform::ui::addLabel;
using platform::ui::Color;

namespace {

// Each text line by line, blanks included.

const QStringList filialText = {
    QStringLiteral("SELECT CDFILIAL, NMFILIAL"), QStringLiteral("  FROM FILIAL"),
    QStringLiteral(" WHERE ((CDFILIAL = :P_CDFILIAL) OR (:P_TCDFILIAL = 'T'))"),
    QStringLiteral(" ORDER BY CDFILIAL")};

const QStringList produtoText = {
    QStringLiteral("SELECT CDARVPROD, NMPRODUTO"), QStringLiteral("  FROM PRODUTO"),
    QStringLiteral(" WHERE ((CDARVPROD = :P_CDPRODUTO) OR (:P_TCDPRODUTO = 'T'))"),
    QStringLiteral(" ORDER BY CDARVPROD")};

const QStringList tipoRetiText = {QStringLiteral("SELECT CDTIPORETI, NMTIPORETI"),
                                  QStringLiteral("  FROM TIPORETI"),
                                  QStringLiteral(" ORDER BY CDTIPORETI"), QStringLiteral(" ")};

// the same texts as the entry screen's warehouse and location queries
const QStringList almoxarifadoText = {
    QStringLiteral("SELECT CDALMOXARIFE, DSALMOXARIFE"),
    QStringLiteral("FROM ALMOXARIFADO"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL) AND"),
    QStringLiteral("      (CDALMOXARIFE <> ' ')                  AND "),
    QStringLiteral("      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))"),
    QStringLiteral("ORDER BY CDALMOXARIFE")};

const QStringList almoxarifadoTextMssql = {
    QStringLiteral("SELECT CDALMOXARIFE, DSALMOXARIFE"),
    QStringLiteral("FROM ALMOXARIFADO"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL) AND"),
    QStringLiteral("      (CDALMOXARIFE <> ' ')                  AND "),
    QStringLiteral("      (CDALMOXARIFE = ISNULL(:P_CDALMOXARIFE, CDALMOXARIFE))"),
    QStringLiteral("ORDER BY CDALMOXARIFE")};

const QStringList almoxarifadoTextIb = {
    QStringLiteral("SELECT CDALMOXARIFE, DSALMOXARIFE"),
    QStringLiteral("FROM ALMOXARIFADO, PARAM(:P_CDALMOXARIFE) P_CDALMOXARIFE"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL) AND"),
    QStringLiteral("      (CDALMOXARIFE <> ' ')                  AND "),
    QStringLiteral("      (CDALMOXARIFE = NVLSTR(P_CDALMOXARIFE.PARAM, CDALMOXARIFE))"),
    QStringLiteral("ORDER BY CDALMOXARIFE")};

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

const QStringList localizacaoTextIb = {
    QStringLiteral("SELECT CDLOCALESTOQ, DSLOCALESTOQ"),
    QStringLiteral("FROM LOCALESTOQUE, PARAM(:P_CDLOCALESTOQ) P_CDLOCALESTOQ"),
    QStringLiteral("WHERE (CDFILIAL     = :P_CDFILIAL)     AND"),
    QStringLiteral("      (CDALMOXARIFE = :P_CDALMOXARIFE) AND"),
    QStringLiteral("      (CDLOCALESTOQ <>' ')                              AND"),
    QStringLiteral("      (CDLOCALESTOQ = NVLSTR(P_CDLOCALESTOQ.PARAM, CDLOCALESTOQ))"),
    QStringLiteral("ORDER BY CDLOCALESTOQ")};

FieldDef text(const char* name, int size, const QString& label = {})
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.size = size;
    def.label = label;
    return def;
}

FieldDef real(const char* name, const QString& format)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = FieldType::Float;
    def.displayFormat = format;
    return def;
}

FieldDef dateTime(const char* name, const QString& label)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = FieldType::DateTime;
    def.label = label;
    return def;
}

template <class Input>
Input* addInput(platform::ui::Control& parent, const char* name, int tabOrder)
{
    Input* input = parent.add<Input>(QString::fromLatin1(name));
    input->setTabOrder(tabOrder);
    return input;
}

// a name edit only shows the name of the code beside it
platform::ui::Edit* addNameEdit(platform::ui::Control& parent, const char* name)
{
    auto* edit = parent.add<platform::ui::Edit>(QString::fromLatin1(name));
    edit->setEnabled(false);
    edit->setTabStop(false);
    edit->setColor(Color::BtnFace);
    return edit;
}

void setTexts(erpclient::TADOIBQuery& query, const QStringList& general, const QStringList& mssql,
              const QStringList& ib)
{
    query.SQL = general;
    query.SQL_ORACLE = general;
    query.SQL_MSSQL = mssql;
    query.SQL_IB = ib;
}

} // namespace

void TfrmRelRetProdAcab::declareControls()
{
    platform::ui::GroupBox& box = *grbDadosRel;
    lblFilial = addLabel(box, QStringLiteral("lblFilial"), QStringLiteral("Filial"));
    medCdFilial = addInput<platform::ui::MaskEdit>(box, "medCdFilial", 0);
    medCdFilial->setEditMask(QStringLiteral("9999;0; "));
    medCdFilial->setMaxLength(4);
    btpFilial = addInput<erpclient::TBtnPesquisa>(box, "btpFilial", 1);
    edtNmFilial = addNameEdit(box, "edtNmFilial");

    lblProdIni = addLabel(box, QStringLiteral("lblProdIni"), QStringLiteral("Produto Inicial"));
    medProdIni = addInput<platform::ui::MaskEdit>(box, "medProdIni", 2);
    btnPesqProdIni = addInput<erpclient::TBtnPesquisa>(box, "btnPesqProdIni", 3);
    edtNmProdIni = addNameEdit(box, "edtNmProdIni");

    lblProdFin = addLabel(box, QStringLiteral("lblProdFin"), QStringLiteral("Produto Final"));
    medProdFin = addInput<platform::ui::MaskEdit>(box, "medProdFin", 4);
    btnPesqProdFin = addInput<erpclient::TBtnPesquisa>(box, "btnPesqProdFin", 5);
    edtNmProdFin = addNameEdit(box, "edtNmProdFin");

    lblAlmox = addLabel(box, QStringLiteral("lblAlmox"), QStringLiteral("Almoxarifado"));
    medAlmox = addInput<platform::ui::MaskEdit>(box, "medAlmox", 6);
    medAlmox->setEditMask(QStringLiteral("999999;0; "));
    medAlmox->setMaxLength(6);
    btnPesqAlmox = addInput<erpclient::TBtnPesquisa>(box, "btnPesqAlmox", 7);
    edtNmAlmox = addNameEdit(box, "edtNmAlmox");

    lblLocalizacao = addLabel(box, QStringLiteral("lblLocalizacao"), QStringLiteral("Localização"));
    medLocalizacao = addInput<platform::ui::MaskEdit>(box, "medLocalizacao", 8);
    medLocalizacao->setEditMask(QStringLiteral("999999;0; "));
    medLocalizacao->setMaxLength(6);
    btnPesqLocal = addInput<erpclient::TBtnPesquisa>(box, "btnPesqLocal", 9);
    edtNmLocalizacao = addNameEdit(box, "edtNmLocalizacao");

    grbData = addInput<platform::ui::GroupBox>(box, "grbData", 10);
    grbData->setCaption(QStringLiteral("Data Retirada"));
    lblDtRetIni = addLabel(*grbData, QStringLiteral("lblDtRetIni"), QStringLiteral("Inicial"));
    depDtRetIni = addInput<erpclient::TDateEditPlus>(*grbData, "depDtRetIni", 0);
    lblDtRetFin = addLabel(*grbData, QStringLiteral("lblDtRetFin"), QStringLiteral("Final"));
    depDtRetFin = addInput<erpclient::TDateEditPlus>(*grbData, "depDtRetFin", 1);

    grbTipoReti = addInput<platform::ui::GroupBox>(box, "grbTipoReti", 11);
    grbTipoReti->setCaption(QStringLiteral("Tipo de Retirada"));
    rdbTodosReti = addInput<platform::ui::RadioButton>(*grbTipoReti, "rdbTodosReti", 0);
    rdbTodosReti->setCaption(QStringLiteral("Todos"));
    rdbListaReti = addInput<platform::ui::RadioButton>(*grbTipoReti, "rdbListaReti", 1);
    rdbListaReti->setCaption(QStringLiteral("Lista"));
    btnPesqTipoReti = addInput<erpclient::TButtonFlat>(*grbTipoReti, "btnPesqTipoReti", 2);
    btnPesqTipoReti->setHint(QStringLiteral("Tipo de Retirada"));
    btnPesqTipoReti->iconName = QStringLiteral("pesquisa");
    rdbTodosReti->setChecked(true);
    btnPesqTipoReti->setEnabled(false);

    struct Lookup {
        erpclient::TBtnPesquisa* button;
        platform::ui::Control* input;
        QString title;
        platform::data::DataSource* source;
        QString emptyError;
    };
    const Lookup lookups[] = {
        {btpFilial, medCdFilial, QStringLiteral("Filial"), &dtsFilial,
         QStringLiteral("Não há filial cadastrada.")},
        {btnPesqProdIni, medProdIni, {}, &dtsProduto, {}},
        {btnPesqProdFin, medProdFin, {}, &dtsProduto, {}},
        {btnPesqAlmox, medAlmox, QStringLiteral("Almoxarifado"), &dtsAlmoxarifado, {}},
        {btnPesqLocal, medLocalizacao, QStringLiteral("Localização"), &dtsLocalizacao,
         QStringLiteral("Não há localização cadastrada")},
    };
    for (const Lookup& lookup : lookups) {
        lookup.button->Associate = lookup.input;
        lookup.button->Title = lookup.title;
        lookup.button->DataSource = lookup.source;
        lookup.button->EmptyError = lookup.emptyError;
    }
}

void TfrmRelRetProdAcab::declareDataSets()
{
    const QString quantity = QStringLiteral("#,##0.000");
    const QString value = QStringLiteral("#,##0.00");
    for (const FieldDef& def : {
             text("CDFILIAL", 4),
             text("NRCTRLMOVEST", 10, QStringLiteral("Nº Retirada")),
             text("NRLANESTENTR", 10, QStringLiteral("Nº Lanc.Entrada")),
             text("CDFILIALSAID", 4),
             text("NRLANESTSAID", 10, QStringLiteral("Nº Lanc.Saida")),
             dateTime("DTMOVIESTQ", QStringLiteral("Data Retirada")),
             text("CDPRODUTO", 10),
             text("CDARVPROD", 20, QStringLiteral("Código")),
             text("NMPRODUTO", 50, QStringLiteral("Nome")),
             text("CDFILIALENTR", 4),
             text("CDALMOXENTR", 6),
             text("CDLCESTENTR", 6),
             text("DSALMOXARIFE", 30),
             text("DSLOCALESTOQ", 30),
             real("QTTOTLANCTO", quantity),
             text("CDPRODMOVI", 10),
             real("VRTOTLANCTO", value),
             real("VRUNILANCTO", value),
         })
        cdsDadosRel.addField(def);
}

void TfrmRelRetProdAcab::declareQueries()
{
    qryFilial.SQL = filialText;
    qryFilial.addField(text("CDFILIAL", 4, QStringLiteral("Código")));
    qryFilial.addField(text("NMFILIAL", 30, QStringLiteral("Nome")));

    qryProduto.SQL = produtoText;
    qryProduto.addField(text("CDARVPROD", 20, QStringLiteral("Código")));
    qryProduto.addField(text("NMPRODUTO", 50, QStringLiteral("Nome")));

    setTexts(qryAlmoxarifado, almoxarifadoText, almoxarifadoTextMssql, almoxarifadoTextIb);
    qryAlmoxarifado.addField(text("CDALMOXARIFE", 6, QStringLiteral("Código")));
    qryAlmoxarifado.addField(text("DSALMOXARIFE", 30, QStringLiteral("Descrição")));

    setTexts(qryLocalizacao, localizacaoText, localizacaoTextMssql, localizacaoTextIb);
    qryLocalizacao.addField(text("CDLOCALESTOQ", 6, QStringLiteral("Código")));
    qryLocalizacao.addField(text("DSLOCALESTOQ", 30, QStringLiteral("Descrição")));

    qryTipoReti.SQL = tipoRetiText;
    qryTipoReti.addField(text("CDTIPORETI", 2, QStringLiteral("Código")));
    qryTipoReti.addField(text("NMTIPORETI", 40, QStringLiteral("Nome")));
}

void TfrmRelRetProdAcab::declareMessages()
{
    msgPadrao.Messages = {
        QStringLiteral("Arq_Rel_Err|O arquivo contendo a definição do relatório de código '%s' "
                       "não foi encontrado no diretório '%s'."),
        QStringLiteral("NovoCaption|Título do relatório"),
        QStringLiteral("NovoPrompt|Informe o título do relatório:"),
        QStringLiteral("Prod_Comp|Produto não possui composição."),
        QStringLiteral("Filial_inv|Filial não cadastrada"),
        QStringLiteral("Prod_inv|Produto não cadastrado"),
        QStringLiteral("Almox_inv|Almoxarifado não cadastrado para a filial"),
        QStringLiteral("Filial_dev|Filial deve ser informada"),
        QStringLiteral("Local_inv|Localização não cadastrada"),
        QStringLiteral("DataIni_Inf|Data inicial deve ser informada"),
        QStringLiteral("DataFin_Inf|Data final deve ser informada"),
        QStringLiteral("ProdIni_dev|Produto inicial deve ser informado"),
        QStringLiteral("ProdFin_dev|Produto final deve ser informado"),
        QStringLiteral("Setor_dev|Setor deve ser informado"),
        QStringLiteral("TipoReti_dev|Tipo de Retirada deve ser informado"),
        QStringLiteral("DtFin_Maior|Data final deve ser maior ou igual a Data inicial"),
        QStringLiteral("Prod_Maior|Produto inicial deve ser menor ou igual ao produto final"),
        QStringLiteral("Almox_deve|Almoxarifado deve ser informado"),
    };
}

void TfrmRelRetProdAcab::bindEvents()
{
    medCdFilial->onChange = [this] { medCdFilialChange(); };
    medCdFilial->onExit = [this] { medCdFilialExit(); };
    btpFilial->OnBeforePesq = [this] { btpFilialBeforePesq(); };
    btpFilial->OnAfterPesq = [this] { btpFilialAfterPesq(); };
    medProdIni->onChange = [this] { medProdIniChange(); };
    medProdIni->onExit = [this] { medProdIniExit(); };
    btnPesqProdIni->OnBeforePesq = [this] { btnPesqProdIniBeforePesq(); };
    btnPesqProdIni->OnAfterPesq = [this] { btnPesqProdIniAfterPesq(); };
    medProdFin->onChange = [this] { medProdFinChange(); };
    medProdFin->onExit = [this] { medProdFinExit(); };
    btnPesqProdFin->OnBeforePesq = [this] { btnPesqProdFinBeforePesq(); };
    btnPesqProdFin->OnAfterPesq = [this] { btnPesqProdFinAfterPesq(); };
    medAlmox->onChange = [this] { medAlmoxChange(); };
    medAlmox->onExit = [this] { medAlmoxExit(); };
    btnPesqAlmox->OnBeforePesq = [this] { btnPesqAlmoxBeforePesq(); };
    btnPesqAlmox->OnAfterPesq = [this] { btnPesqAlmoxAfterPesq(); };
    medLocalizacao->onChange = [this] { medLocalizacaoChange(); };
    medLocalizacao->onExit = [this] { medLocalizacaoExit(); };
    btnPesqLocal->OnBeforePesq = [this] { btnPesqLocalBeforePesq(); };
    btnPesqLocal->OnAfterPesq = [this] { btnPesqLocalAfterPesq(); };
    rdbTodosReti->onClick = [this] { rdbTodosRetiClick(); };
    rdbListaReti->onClick = [this] { rdbListaRetiClick(); };
    btnPesqTipoReti->onClick = [this] { btnPesqTipoRetiClick(); };
    depDtRetIni->onExit = [this] { depDtRetIniExit(); };
    depDtRetFin->onExit = [this] { depDtRetFinExit(); };
    rpddPadrao.BeforeGetQueryParams = [this](erpclient::ReportParamList& params) {
        rpddPadraoBeforeGetQueryParams(params);
    };
}
