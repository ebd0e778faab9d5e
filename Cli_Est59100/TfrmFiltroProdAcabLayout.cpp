#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "platform/ui/Label.h"

using platform::data::FieldDef;
using platform::data::FieldType;
using platform::ui::addLabel;
using platform::ui::Color;
using platform::ui::Label;

namespace {

template <class Input>
Input* addInput(platform::ui::Control& parent, const QString& name, int tabOrder)
{
    Input* input = parent.add<Input>(name);
    input->setTabOrder(tabOrder);
    return input;
}

FieldDef field(const char* name, FieldType type, int size, const QString& label, bool visible)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = type;
    def.size = size;
    def.label = label;
    def.visible = visible;
    return def;
}

constexpr bool shown = true;
constexpr bool hidden = false;

} // namespace

void TfrmFiltroProdAcab::declareControls()
{
    grbDados = grbFiltroPadrao->add<platform::ui::GroupBox>(QStringLiteral("grbDados"));
    grbDados->setTabOrder(0);
    lblProdAcab =
        addLabel(*grbDados, QStringLiteral("lblProdAcab"), QStringLiteral("Produto Acabado"));
    medProcAcab = addInput<platform::ui::MaskEdit>(*grbDados, QStringLiteral("medProcAcab"), 0);
    btnProdAcab = addInput<erpclient::TBtnPesquisa>(*grbDados, QStringLiteral("btnProdAcab"), 1);
    btnProdAcab->Associate = medProcAcab;
    btnProdAcab->Title = QStringLiteral("Produto Acabado");
    btnProdAcab->DataSource = &dtsProdAcabado;
    btnProdAcab->EmptyError = QStringLiteral("Não há produto com composição cadastrado.");
    edtProdAcab = addInput<platform::ui::Edit>(*grbDados, QStringLiteral("edtProdAcab"), 2);
    edtProdAcab->setReadOnly(true);
    edtProdAcab->setTabStop(false);
    edtProdAcab->setColor(Color::BtnFace);

    GroupBox1 = grbFiltroPadrao->add<platform::ui::GroupBox>(QStringLiteral("GroupBox1"));
    GroupBox1->setTabOrder(1);
    lblLancIni = addLabel(*GroupBox1, QStringLiteral("lblLancIni"), QStringLiteral("Data Inicial"));
    depLancIni = addInput<erpclient::TDateEditPlus>(*GroupBox1, QStringLiteral("depLancIni"), 3);
    lblLancFim = addLabel(*GroupBox1, QStringLiteral("lblLancFim"), QStringLiteral("Data Final"));
    depLancFim = addInput<erpclient::TDateEditPlus>(*GroupBox1, QStringLiteral("depLancFim"), 4);
}

void TfrmFiltroProdAcab::declareDataSet()
{
    for (const FieldDef& def : {
             field("CDARVPROD", FieldType::String, 20, QStringLiteral("Código"), shown),
             field("NMPRODUTO", FieldType::String, 50, QStringLiteral("Nome"), shown),
             field("CDPRODUTO", FieldType::String, 10, {}, hidden),
             field("SGUNIDADE", FieldType::String, 10, QStringLiteral("UN"), shown),
             field("VRFATOCONV", FieldType::Float, 0, {}, hidden),
             field("CDPRODESTO", FieldType::String, 10, {}, hidden),
         })
        cdsProdAcabado.addField(def);
}

void TfrmFiltroProdAcab::declareMessages()
{
    msgPadrao.Messages = {
        QStringLiteral("DtFinal_inv|Data final deve ser igual ou maior que a data inicial."),
        QStringLiteral("Prod_Comp|Produto não possui composição."),
        QStringLiteral("DtFinal_inf|Data final deve ser informada."),
        QStringLiteral("DtInicial_inf|Data inicial deve ser informada."),
    };
}
