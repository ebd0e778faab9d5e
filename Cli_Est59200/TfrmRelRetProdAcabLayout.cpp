/*
 * Sets up what is fixed in advance about the report dialog: controls, record fields, lookup SQL,
 * message texts and event wiring. The declare methods only store definitions; they open no query.
 * Lookup rows travel from a query through its data source to the search button, which serves the
 * code input it is tied to. declareControls has to run before bindEvents, because the header gives
 * the control pointers no initial value and bindEvents goes through them. Field names, parameter
 * names and message keys are plain strings, so a misspelt one still compiles.
 */
#include "Cli_Est59200/TfrmRelRetProdAcab.h"
#include "collaborators/PlaceLookups.h"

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

// The second parameter switches the filter off: with P_TCDPRODUTO = 'T' every product comes back,
// with any other value only the one whose code equals P_CDPRODUTO. The comparison is on CDARVPROD,
// so that is the code to bind, although the parameter is named after CDPRODUTO.
const QStringList produtoText = {
    QStringLiteral("SELECT CDARVPROD, NMPRODUTO"), QStringLiteral("  FROM PRODUTO"),
    QStringLiteral(" WHERE ((CDARVPROD = :P_CDPRODUTO) OR (:P_TCDPRODUTO = 'T'))"),
    QStringLiteral(" ORDER BY CDARVPROD")};

// Takes no parameters, so opening it always gives the whole table in code order.
const QStringList tipoRetiText = {QStringLiteral("SELECT CDTIPORETI, NMTIPORETI"),
                                  QStringLiteral("  FROM TIPORETI"),
                                  QStringLiteral(" ORDER BY CDTIPORETI"), QStringLiteral(" ")};

// Creates a control of the given type under the parent and gives it its tab position. Positions
// count within one parent, so the controls inside a group box start again at 0. The name is read
// as Latin-1, so keep it plain ASCII.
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
    // The user can neither type here nor reach it with Tab. That matters beyond looks: the preview
    // takes an empty name as a sign that the code beside it has not been looked up, so only the
    // program may fill it.
    edit->setEnabled(false);
    edit->setTabStop(false);
    edit->setColor(Color::BtnFace);
    return edit;
}

} // namespace

// Fills the control pointers of the class. The group box grbDadosRel comes from the base class and
// must already exist. Tab positions 0 to 9 alternate between a code input and its search button,
// and the two group boxes follow as 10 and 11; a new input in between means renumbering those
// after it.
void TfrmRelRetProdAcab::declareControls()
{
    platform::ui::GroupBox& box = *grbDadosRel;
    lblFilial = addLabel(box, QStringLiteral("lblFilial"), QStringLiteral("Filial"));
    medCdFilial = addInput<platform::ui::MaskEdit>(box, "medCdFilial", 0);
    // Four mask positions, a length limit of 4 and the field size 4 of CDFILIAL belong together;
    // change one and the others must follow.
    medCdFilial->setEditMask(QStringLiteral("9999;0; "));
    medCdFilial->setMaxLength(4);
    btpFilial = addInput<erpclient::TBtnPesquisa>(box, "btpFilial", 1);
    edtNmFilial = addNameEdit(box, "edtNmFilial");

    lblProdIni = addLabel(box, QStringLiteral("lblProdIni"), QStringLiteral("Produto Inicial"));
    // Neither product input gets a mask or a length limit here, unlike the branch, warehouse and
    // location codes.
    medProdIni = addInput<platform::ui::MaskEdit>(box, "medProdIni", 2);
    btnPesqProdIni = addInput<erpclient::TBtnPesquisa>(box, "btnPesqProdIni", 3);
    edtNmProdIni = addNameEdit(box, "edtNmProdIni");

    lblProdFin = addLabel(box, QStringLiteral("lblProdFin"), QStringLiteral("Produto Final"));
    medProdFin = addInput<platform::ui::MaskEdit>(box, "medProdFin", 4);
    btnPesqProdFin = addInput<erpclient::TBtnPesquisa>(box, "btnPesqProdFin", 5);
    edtNmProdFin = addNameEdit(box, "edtNmProdFin");

    lblAlmox = addLabel(box, QStringLiteral("lblAlmox"), QStringLiteral("Almoxarifado"));
    medAlmox = addInput<platform::ui::MaskEdit>(box, "medAlmox", 6);
    // Six positions, matching the size 6 of CDALMOXENTR in the list; the location code below does
    // the same for CDLCESTENTR.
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

    // Takes position 10 in the outer box, while the two dates inside it are numbered 0 and 1 on
    // their own.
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
    // The dialog starts with all types chosen, so the button that picks a list starts disabled.
    // Both states are set by hand here and must agree. The preview demands a list of types only
    // while rdbListaReti is checked, so this start state asks for none.
    rdbTodosReti->setChecked(true);
    btnPesqTipoReti->setEnabled(false);

    // Ties each button to the input it serves and to the data source it searches. The optional
    // last text, given for branch and location, is the message for a lookup without any rows.
    btpFilial->serve(medCdFilial, QStringLiteral("Filial"), &dtsFilial,
                     QStringLiteral("Não há filial cadastrada."));
    // Both product buttons share dtsProduto and therefore the single query behind it, so rows
    // loaded for one of them replace those loaded for the other.
    btnPesqProdIni->serve(medProdIni, QString(), &dtsProduto);
    btnPesqProdFin->serve(medProdFin, QString(), &dtsProduto);
    btnPesqAlmox->serve(medAlmox, QStringLiteral("Almoxarifado"), &dtsAlmoxarifado);
    btnPesqLocal->serve(medLocalizacao, QStringLiteral("Localização"), &dtsLocalizacao,
                        QStringLiteral("Não há localização cadastrada"));
}

// Gives cdsDadosRel its eighteen fields. Names and sizes agree with the server's retiProdAcab
// layout, which has four more columns: CDALMOXSAID, CDLCESTSAID, CDFILIMOVI and CDTIPORETI. A size
// changed in one place has to be changed in the other, or longer values no longer fit.
void TfrmRelRetProdAcab::declareDataSets()
{
    // Quantities carry three decimals and money values two, with at least one digit before the
    // point: 0.5 becomes 0.500 as a quantity and 0.50 as a value.
    const QString quantity = QStringLiteral("#,##0.000");
    const QString value = QStringLiteral("#,##0.00");
    // The element type is spelled out because a bare list of designated initialisers gives the
    // compiler no type to deduce. Entries that name no type keep the default of FieldDef.
    for (const FieldDef& def : std::initializer_list<FieldDef>{
             {.name = QStringLiteral("CDFILIAL"), .size = 4},
             {.name = QStringLiteral("NRCTRLMOVEST"),
             .size = 10,
             .label = QStringLiteral("Nº Retirada")},
             {.name = QStringLiteral("NRLANESTENTR"),
             .size = 10,
             .label = QStringLiteral("Nº Lanc.Entrada")},
             {.name = QStringLiteral("CDFILIALSAID"), .size = 4},
             {.name = QStringLiteral("NRLANESTSAID"),
             .size = 10,
             .label = QStringLiteral("Nº Lanc.Saida")},
             {.name = QStringLiteral("DTMOVIESTQ"),
             .type = FieldType::DateTime,
             .label = QStringLiteral("Data Retirada")},
             {.name = QStringLiteral("CDPRODUTO"), .size = 10},
             {.name = QStringLiteral("CDARVPROD"), .size = 20, .label = QStringLiteral("Código")},
             {.name = QStringLiteral("NMPRODUTO"), .size = 50, .label = QStringLiteral("Nome")},
             {.name = QStringLiteral("CDFILIALENTR"), .size = 4},
             {.name = QStringLiteral("CDALMOXENTR"), .size = 6},
             {.name = QStringLiteral("CDLCESTENTR"), .size = 6},
             {.name = QStringLiteral("DSALMOXARIFE"), .size = 30},
             {.name = QStringLiteral("DSLOCALESTOQ"), .size = 30},
             {.name = QStringLiteral("QTTOTLANCTO"),
             .type = FieldType::Float,
             .displayFormat = quantity},
             {.name = QStringLiteral("CDPRODMOVI"), .size = 10},
             {.name = QStringLiteral("VRTOTLANCTO"),
             .type = FieldType::Float,
             .displayFormat = value},
             {.name = QStringLiteral("VRUNILANCTO"),
             .type = FieldType::Float,
             .displayFormat = value},
         })
        cdsDadosRel.addField(def);
}

// Gives each lookup its SQL and its result fields. A declared field must carry the name of a
// column in the SELECT, since the two are matched by name. Parameter values are not set here and
// have to be bound before a query that uses them is opened.
void TfrmRelRetProdAcab::declareQueries()
{
    // Works like the product text: P_TCDFILIAL = 'T' lists every branch, any other value just the
    // branch in P_CDFILIAL.
    qryFilial.SQL = filialText;
    qryFilial.addField(
        {.name = QStringLiteral("CDFILIAL"), .size = 4, .label = QStringLiteral("Código")});
    qryFilial.addField(
        {.name = QStringLiteral("NMFILIAL"), .size = 30, .label = QStringLiteral("Nome")});

    qryProduto.SQL = produtoText;
    qryProduto.addField(
        {.name = QStringLiteral("CDARVPROD"), .size = 20, .label = QStringLiteral("Código")});
    qryProduto.addField(
        {.name = QStringLiteral("NMPRODUTO"), .size = 50, .label = QStringLiteral("Nome")});

    // Text and fields of the warehouse and location lookups come from shared helpers, so a change
    // to them reaches any other user of those helpers too.
    collaborators::declareWarehouseLookup(qryAlmoxarifado);
    collaborators::declareLocationLookup(qryLocalizacao);

    qryTipoReti.SQL = tipoRetiText;
    qryTipoReti.addField(
        {.name = QStringLiteral("CDTIPORETI"), .size = 2, .label = QStringLiteral("Código")});
    qryTipoReti.addField(
        {.name = QStringLiteral("NMTIPORETI"), .size = 40, .label = QStringLiteral("Nome")});
}

// Each entry is a key, a bar and the sentence shown. Code passes the key alone: report() called
// with "Filial_dev" shows "Filial deve ser informada". Renaming a key therefore means changing its
// callers as well.
void TfrmRelRetProdAcab::declareMessages()
{
    // In Arq_Rel_Err the first %s stands for the report code and the second for the directory, so
    // a reworded sentence must keep that order.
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

// Connects control events to the handler methods. The lambdas hold a bare this, so they must not
// be called once the dialog is gone. FormCreate, FormActivate, FormClose and sbtPreviewClick are
// missing from the list because they are overrides of base class methods.
void TfrmRelRetProdAcab::bindEvents()
{
    // Each of the five code inputs gets the same set of four: change and exit on the input, before
    // and after the search on its button.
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
    // The dates have an exit handler only; no change flag is kept for them.
    depDtRetIni->onExit = [this] { depDtRetIniExit(); };
    depDtRetFin->onExit = [this] { depDtRetFinExit(); };
    // The list is passed on by reference, so values the handler sets land in the report's own
    // parameters.
    rpddPadrao.BeforeGetQueryParams = [this](erpclient::ReportParamList& params) {
        rpddPadraoBeforeGetQueryParams(params);
    };
}
