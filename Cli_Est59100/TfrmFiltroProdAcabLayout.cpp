/*
 * Builds the parts of the filter dialog that its handlers rely on: the controls, the fields of the
 * product record set and the message texts. The constructor runs the three functions before it
 * binds events. The lookup button ties them together: it reads the record set through
 * dtsProdAcabado and is associated with the product input.
 */
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "collaborators/ColumnNames.h"
#include "platform/ui/Label.h"

using platform::data::FieldDef;
using platform::data::FieldType;
using platform::ui::addLabel;
using platform::ui::Color;
using platform::ui::Label;

namespace {

// The control type cannot be deduced from the arguments, so each call names it.
template <class Input>
Input* addInput(platform::ui::Control& parent, const QString& name, int tabOrder)
{
    Input* input = parent.add<Input>(name);
    input->setTabOrder(tabOrder);
    return input;
}

} // namespace

// The member pointers have no initial value, so nothing may use a control before this has run.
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
    // Points at the data source member, which in turn points at cdsProdAcabado, the record set
    // refilled by the button's before-lookup handler.
    btnProdAcab->DataSource = &dtsProdAcabado;
    btnProdAcab->EmptyError = QStringLiteral("Não há produto com composição cadastrado.");
    edtProdAcab = addInput<platform::ui::Edit>(*grbDados, QStringLiteral("edtProdAcab"), 2);
    // The name is output only: handlers write it, the user can neither edit it nor reach it with
    // Tab.
    edtProdAcab->setReadOnly(true);
    edtProdAcab->setTabStop(false);
    edtProdAcab->setColor(Color::BtnFace);

    GroupBox1 = grbFiltroPadrao->add<platform::ui::GroupBox>(QStringLiteral("GroupBox1"));
    GroupBox1->setTabOrder(1);
    lblLancIni = addLabel(*GroupBox1, QStringLiteral("lblLancIni"), QStringLiteral("Data Inicial"));
    // The numbers carry on from the first group, and 3 before 4 keeps the first date ahead of the
    // last.
    depLancIni = addInput<erpclient::TDateEditPlus>(*GroupBox1, QStringLiteral("depLancIni"), 3);
    lblLancFim = addLabel(*GroupBox1, QStringLiteral("lblLancFim"), QStringLiteral("Data Final"));
    depLancFim = addInput<erpclient::TDateEditPlus>(*GroupBox1, QStringLiteral("depLancFim"), 4);
}

// The fields must exist before the handlers run, since those find them by name to set the mask and
// to read code and name.
void TfrmFiltroProdAcab::declareDataSet()
{
    // Members not named in an entry keep FieldDef's defaults. The entries marked not visible are
    // still fields of the set, such as CDPRODUTO.
    for (const FieldDef& def : {
             FieldDef{.name = column::CDARVPROD, .size = 20, .label = QStringLiteral("Código")},
             FieldDef{.name = column::NMPRODUTO, .size = 50, .label = QStringLiteral("Nome")},
             FieldDef{.name = column::CDPRODUTO, .size = 10, .visible = false},
             FieldDef{.name = column::SGUNIDADE, .size = 10, .label = QStringLiteral("UN")},
             FieldDef{.name = column::VRFATOCONV, .type = FieldType::Float, .visible = false},
             FieldDef{.name = column::CDPRODESTO, .size = 10, .visible = false},
         })
        cdsProdAcabado.addField(def);
}

// Each entry is a key, a bar and the text: the handlers pass only the key, such as "Prod_Comp", so
// a key renamed here must be renamed there too.
void TfrmFiltroProdAcab::declareMessages()
{
    msgPadrao.Messages = {
        QStringLiteral("DtFinal_inv|Data final deve ser igual ou maior que a data inicial."),
        QStringLiteral("Prod_Comp|Produto não possui composição."),
        QStringLiteral("DtFinal_inf|Data final deve ser informada."),
        QStringLiteral("DtInicial_inf|Data inicial deve ser informada."),
    };
}
