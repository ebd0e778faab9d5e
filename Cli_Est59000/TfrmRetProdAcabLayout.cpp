/*
 * Builds the controls of the withdrawal form: the branch panel, the browse page and a form page
 * with a header group above an item grid. Small helpers create an input with its tab order and
 * colour, tie it to a data source and field, or add a read-only companion that shows a
 * description. The pointers are kept in members, which the key and dataset handlers and
 * declareLookupButtons use later, so these methods must run before any of those.
 */
#include "Cli_Est59000/StatusImages.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"
#include "platform/ui/Label.h"

using platform::ui::addLabel;
using platform::ui::Color;
using platform::ui::DBEdit;
using platform::ui::Label;

namespace {

// The tab order counts within the given parent, so numbers may repeat between the branch panel and
// the header group.
template <class Input>
Input* addInput(platform::ui::Control& parent, const QString& name, int tabOrder, Color color)
{
    Input* input = parent.add<Input>(name);
    input->setTabOrder(tabOrder);
    input->setColor(color);
    return input;
}

// Returns the input it was given, so that creating, binding and storing fit in one expression.
DBEdit* bind(DBEdit* input, platform::data::DataSource& source, const QString& field)
{
    input->setDataSource(&source);
    input->setDataField(field);
    return input;
}

// A read-only companion shows a value beside its input and never takes the focus.
template <class Input> Input* addCompanion(platform::ui::Control& parent, const QString& name)
{
    Input* input = parent.add<Input>(name);
    input->setReadOnly(true);
    // Tab and the Up key skip the companion, as it is no tab stop.
    input->setTabStop(false);
    input->setColor(Color::BtnFace);
    return input;
}

} // namespace

// Needs pgcPadrao to exist already, because its tab order is changed here to make room for the
// panel.
void TfrmRetProdAcab::declareBranchPanel()
{
    panFiltro = add<platform::ui::Panel>(QStringLiteral("panFiltro"));
    // above the pages in tab order, below the toolbar
    panFiltro->setTabOrder(1);
    pgcPadrao->setTabOrder(2);
    lblFilial = addLabel(*panFiltro, QStringLiteral("lblFilial"), QStringLiteral("Filial"));
    medCdFilial = addInput<platform::ui::MaskEdit>(*panFiltro, QStringLiteral("medCdFilial"), 0,
                                                   Color::InfoBk);
    // Four mask positions and a length of 4 match the four-character CDFILIAL that qryFilial
    // delivers.
    medCdFilial->setEditMask(QStringLiteral("9999;0; "));
    medCdFilial->setMaxLength(4);
    btpFilial = panFiltro->add<erpclient::TBtnPesquisa>(QStringLiteral("btpFilial"));
    edtNmFilial = addCompanion<platform::ui::Edit>(*panFiltro, QStringLiteral("edtNmFilial"));
}

void TfrmRetProdAcab::declareBrowsePage()
{
    for (QLatin1StringView field :
         {column::NRCTRLMOVEST, column::NRLANESTENTR, column::NRLANESTSAID, column::DTMOVIESTQ,
          column::CDARVPROD, column::NMPRODUTO})
        dbgPadrao->addColumn(field);

    panNavegador = add<platform::ui::Panel>(QStringLiteral("panNavegador"));
    panNavegador->setTabOrder(3);
    // Repeats the product name of the current withdrawal outside the pages; it reads the same
    // source and field as dbeNmProdAcab in the header group.
    dbeNmProdNavegador =
        bind(addCompanion<DBEdit>(*panNavegador, QStringLiteral("dbeNmProdNavegador")), dtsPadrao,
             column::NMPRODUTO);
}

void TfrmRetProdAcab::declareFormPage()
{
    declareHeaderGroup();
    declareItemGroup();
}

// Most inputs here write straight to the header through dtsPadrao. The lot and sub-lot belong to
// the finished product's own item and go through dtsItemAcabado instead. The withdrawal type is a
// plain mask input without a data source, so its value has to be carried to and from the record by
// code.
void TfrmRetProdAcab::declareHeaderGroup()
{
    // Must come first, as the controls below are added to this group. OnMessage also compares a
    // control's container with it to decide whether PageUp leads back to the browse page.
    grbDados = tshFormulario->add<platform::ui::GroupBox>(QStringLiteral("grbDados"));
    auto& g = *grbDados;

    lblDtReti = addLabel(g, QStringLiteral("lblDtReti"), QStringLiteral("Data Retirada"));
    dbdDtMoviEstq =
        addInput<erpclient::TDBDateEditPlus>(g, QStringLiteral("dbdDtMoviEstq"), 0, Color::InfoBk);
    bind(dbdDtMoviEstq, dtsPadrao, column::DTMOVIESTQ);

    lblProdAcab = addLabel(g, QStringLiteral("lblProdAcab"), QStringLiteral("Produto Acabado"));
    dbeProdAcab = bind(addInput<DBEdit>(g, QStringLiteral("dbeProdAcab"), 1, Color::InfoBk),
                       dtsPadrao, column::CDARVPROD);
    btnProdAcab = g.add<erpclient::TBtnPesquisa>(QStringLiteral("btnProdAcab"));
    dbeNmProdAcab = bind(addCompanion<DBEdit>(g, QStringLiteral("dbeNmProdAcab")), dtsPadrao,
                         column::NMPRODUTO);

    lblAlmox = addLabel(g, QStringLiteral("lblAlmox"), QStringLiteral("Almoxarifado "));
    dbeCdAlmox = bind(addInput<DBEdit>(g, QStringLiteral("dbeCdAlmox"), 2, Color::InfoBk),
                      dtsPadrao, column::CDALMOXENTR);
    btpAlmox = g.add<erpclient::TBtnPesquisa>(QStringLiteral("btpAlmox"));
    dbeDsAlmox = bind(addCompanion<DBEdit>(g, QStringLiteral("dbeDsAlmox")), dtsPadrao,
                      column::DSALMOXARIFE);

    lblLocal = addLabel(g, QStringLiteral("lblLocal"), QStringLiteral("Localização"));
    dbeCdLocal = bind(addInput<DBEdit>(g, QStringLiteral("dbeCdLocal"), 3, Color::Window),
                      dtsPadrao, column::CDLCESTENTR);
    btpLocal = g.add<erpclient::TBtnPesquisa>(QStringLiteral("btpLocal"));
    dbeDsLocal = bind(addCompanion<DBEdit>(g, QStringLiteral("dbeDsLocal")), dtsPadrao,
                      column::DSLOCALESTOQ);

    lblTipoReti = addLabel(g, QStringLiteral("lblTipoReti"), QStringLiteral("Tipo de Retirada"));
    medCdTipoReti =
        addInput<platform::ui::MaskEdit>(g, QStringLiteral("medCdTipoReti"), 4, Color::InfoBk);
    medCdTipoReti->setEditMask(QStringLiteral("99;0; "));
    medCdTipoReti->setMaxLength(2);
    btpTipoReti = g.add<erpclient::TBtnPesquisa>(QStringLiteral("btpTipoReti"));
    edtNmTipoReti = addCompanion<platform::ui::Edit>(g, QStringLiteral("edtNmTipoReti"));

    lblNrLote = addLabel(g, QStringLiteral("lblNrLote"), QStringLiteral("Lote"));
    dbeNrLote = bind(addInput<DBEdit>(g, QStringLiteral("dbeNrLote"), 5, Color::Window),
                     dtsItemAcabado, column::NRLOTEESTQ);
    btnLote = g.add<erpclient::TBtnPesquisa>(QStringLiteral("btnLote"));

    lblSubLote = addLabel(g, QStringLiteral("lblSubLote"), QStringLiteral("Sub-Lote"));
    dbeSubLote = bind(addInput<DBEdit>(g, QStringLiteral("dbeSubLote"), 6, Color::Window),
                      dtsItemAcabado, column::NRSUBLOTE);

    lblQuantidade = addLabel(g, QStringLiteral("lblQuantidade"), QStringLiteral("Quantidade"));
    dbQuantidade = bind(addInput<DBEdit>(g, QStringLiteral("dbQuantidade"), 7, Color::InfoBk),
                        dtsPadrao, column::QTTOTLANCTO);
    // The wide limit lets overlong text in, so that refuseLongValue can answer it with a message;
    // a limit of 14 would cut it off without one.
    dbQuantidade->setMaxLength(100);

    lblVrUnitRet = addLabel(g, QStringLiteral("lblVrUnitRet"), QStringLiteral("Valor Unit."));
    // The gap after 7 has no effect: no other input of this group lies between, so Tab goes from
    // the quantity straight to the unit value.
    dbeVrUnitRet = bind(addInput<DBEdit>(g, QStringLiteral("dbeVrUnitRet"), 15, Color::InfoBk),
                        dtsPadrao, column::VRUNILANCTO);
    dbeVrUnitRet->setMaxLength(100);

    lblVrTotal = addLabel(g, QStringLiteral("lblVrTotal"), QStringLiteral("Total"));
    // A companion, because the total is computed from quantity and unit value and not typed.
    dbVrTotal =
        bind(addCompanion<DBEdit>(g, QStringLiteral("dbVrTotal")), dtsPadrao, column::VRTOTLANCTO);
}

// Sets up the grid that the dbgItens handlers work on. They find columns by field name, so columns
// can change places without harm, but a renamed field would go unrecognised.
void TfrmRetProdAcab::declareItemGroup()
{
    grbItens = tshFormulario->add<platform::ui::GroupBox>(QStringLiteral("grbItens"));
    grbItens->setCaption(QStringLiteral("Produtos"));
    grbItens->setTabOrder(1);
    dbgItens = grbItens->add<platform::ui::DBGrid>(QStringLiteral("dbgItens"));
    dbgItens->setDataSource(&dtsItemRetAcab);
    dbgItens->editable = true;
    dbgItens->showTitles = true;
    dbgItens->tabsMoveCells = true;
    // An inserted line left without input is discarded, so walking through the grid does not leave
    // empty items behind.
    dbgItens->dropUnmodifiedInsertOnExit = true;
    dbgItens->showIndicator = false;
    // only the quantity is typed in the grid
    const bool readOnly = true;
    dbgItens->addColumn(column::CDARVPROD, {}, readOnly);
    dbgItens->addColumn(column::NMPRODUTO, {}, readOnly);
    dbgItens->addColumn(column::SGUNIDADE, {}, readOnly);
    // The one column added without the read-only mark. The unit value and total beside it are
    // filled in by the quantity check.
    dbgItens->addColumn(column::QTTOTLANCTO);
    dbgItens->addColumn(column::VRUNILANCTO, {}, readOnly);
    dbgItens->addColumn(column::VRTOTLANCTO, {}, readOnly);
    // Shown as a picture: dbgItensDrawColumnCell replaces the default drawing wherever the value
    // is not null.
    dbgItens->addColumn(QStringLiteral("STATUS"), {}, readOnly);

    // The images stay invisible because they only store a picture and its transparent colour. The
    // draw handler copies both into the STATUS cells, so a picture set without the colour would
    // show its background.
    auto addStatusImage = [this](const QString& name, const QImage& picture) {
        auto* image = grbItens->add<platform::ui::Image>(name);
        image->setPicture(picture);
        image->transparentColor = statusImageBackground;
        image->setVisible(false);
        return image;
    };
    // Drawn for a true STATUS; imgSemErro below is drawn for false.
    imgComErro = addStatusImage(QStringLiteral("imgComErro"), documentWithErrorImage());
    imgSemErro = addStatusImage(QStringLiteral("imgSemErro"), documentWithoutErrorImage());
}
