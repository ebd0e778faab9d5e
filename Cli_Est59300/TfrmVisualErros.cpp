/*
 * Shows the server's error records as readable sentences in a modal dialog. CriaVisualizaErros
 * stores the view and the product code in the shared unit values, creates the dialog if none
 * exists and shows it; activation then turns the records into message keys and the keys into
 * lines. The records belong to the entry screen and are reached through a pointer in those values,
 * so the list stays empty while that pointer is null.
 */
#include "Cli_Est59300/TfrmVisualErros.h"

#include "Cli_Est59300/VisualErrosUnit.h"
#include "platform/ui/Application.h"

using platform::data::RecordSet;

namespace {

// Codes and product codes are compared without regard to letter case, as the entry screen's
// error markers compare them: a code that flags an item is also listed for it.
bool same(const QVariant& value, const QString& wanted)
{
    // Null is ruled out first, because its text is empty and would otherwise match an empty
    // product code.
    return !value.isNull() && value.toString().compare(wanted, Qt::CaseInsensitive) == 0;
}

// A field the records lack gives a null value instead of an error, and same() then treats it as no
// match.
QVariant valueAt(RecordSet& records, int row, const char* fieldName)
{
    const platform::data::Field* field = records.findField(QString::fromLatin1(fieldName));
    return field ? records.valueAt(row, field->index()) : QVariant();
}

} // namespace

TfrmVisualErros::TfrmVisualErros(platform::ui::Application& application)
    : Form(application, QStringLiteral("frmVisualErros"))
{
    setCaption(QStringLiteral("Visualização dos Erros"));
    borderStyle = platform::ui::BorderStyle::Dialog;
    setBounds(QRect(0, 0, 466, 134));
    Panel1 = add<platform::ui::Panel>(QStringLiteral("Panel1"));
    lsbErros = Panel1->add<platform::ui::ListBox>(QStringLiteral("lsbErros"));
    declareMessages();
    onActivate = [this] { FormActivate(); };
    onClose = [this](platform::ui::CloseAction& action) { FormClose(action); };
}

TfrmVisualErros::~TfrmVisualErros()
{
    // the unit must not keep pointing at a released dialog
    if (visualErrosUnit().frmVisualErros == this)
        visualErrosUnit().frmVisualErros = nullptr;
}

void TfrmVisualErros::declareMessages()
{
    msgPadrao.Messages = {
        QStringLiteral("Oper_Bloq|A confirmação da operação fará com que a posição de estoque "
                       "deste produto se torne irregular."),
        QStringLiteral("Prod_inativo|O produto encontra-se inativo para a filial."),
        QStringLiteral("Doc_cad|Documento informado já cadastrado."),
        QStringLiteral("Prod_NEst|Produto não controla estoque."),
        QStringLiteral("Prod_Cad|Produto já cadastrado."),
        QStringLiteral("ProdAcab_Ina|Produto acabado encontra-se inativo para a filial."),
        QStringLiteral("ProdAcab_Est|Produto acabado não controla estoque."),
        QStringLiteral("Prod_irreg|A atualização do produto fará com que o estoque fique "
                       "irregular."),
        QStringLiteral("Invent_Pendente|Operação bloqueada! Inventário pendente para a filial."),
    };
}

void TfrmVisualErros::FormActivate()
{
    // rebuilt on every activation, so it shows what the records hold now
    lsbErros->clear();
    for (const QString& key : messageKeys())
        lsbErros->addItem(msgPadrao.Msg(key));
}

// Walks the records once and picks a sentence key per known code; unknown codes add nothing. View
// "L" looks at every record, any other view only at those whose CDOBJETO is the chosen product.
// The same code can read differently: LIB00200_3 gives Oper_Bloq in the first view and Prod_irreg
// in the second.
QStringList TfrmVisualErros::messageKeys() const
{
    if (!visualErrosUnit().errorRecords)
        return {};
    RecordSet& errors = *visualErrosUnit().errorRecords;
    const VisualErrosUnit& unit = visualErrosUnit();
    const bool withdrawalView = unit.stTipoErro == QLatin1String("L");
    // Limits the irregular stock sentence to one line. Records LIB00200_3, EST59000_4, LIB00200_3
    // in view "L" give Oper_Bloq and ProdAcab_Est; the last record matches no branch. Other codes
    // do repeat if their records do.
    bool stockLine = false;
    QStringList keys;
    for (int row = 0; row < errors.recordCount(); ++row) {
        const QVariant code = valueAt(errors, row, "CDERRO");
        if (withdrawalView) {
            if (same(code, QStringLiteral("LIB00200_3")) && !stockLine) {
                keys.append(QStringLiteral("Oper_Bloq"));
                stockLine = true;
            } else if (same(code, QStringLiteral("EST59000_4"))) {
                keys.append(QStringLiteral("ProdAcab_Est"));
            } else if (same(code, QStringLiteral("EST59000_3"))) {
                keys.append(QStringLiteral("ProdAcab_Ina"));
            } else if (same(code, QStringLiteral("LIB00200_4"))) {
                keys.append(QStringLiteral("Invent_Pendente"));
                // A pending inventory closes the list: lines already collected stay, later records
                // are not read.
                break;
            }
            continue;
        }
        // the item view tells of this item only, its irregular stock included
        if (!same(valueAt(errors, row, "CDOBJETO"), unit.stCdProduto))
            continue;
        if (same(code, QStringLiteral("LIB00200_3")) && !stockLine) {
            keys.append(QStringLiteral("Prod_irreg"));
            stockLine = true;
        } else if (same(code, QStringLiteral("EST59000_1"))) {
            keys.append(QStringLiteral("Prod_inativo"));
        } else if (same(code, QStringLiteral("EST59000_2"))) {
            keys.append(QStringLiteral("Prod_NEst"));
        }
    }
    return keys;
}

void TfrmVisualErros::FormClose(platform::ui::CloseAction& action)
{
    // The dialog is released on closing, so the flag must fall with it; otherwise the next call
    // would skip creation and show a dialog that no longer exists.
    visualErrosUnit().boIdCriado = false;
    action = platform::ui::CloseAction::Free;
}

void CriaVisualizaErros(const QString& kind, const QString& productCode)
{
    platform::ui::Application& application = erpclient::currentApplication();
    application.setCursor(platform::ui::Cursor::Wait);
    VisualErrosUnit& unit = visualErrosUnit();
    // Set before the dialog is shown, since activation reads them, and set on every call, also
    // when an existing dialog is reused.
    unit.stTipoErro = kind;
    unit.stCdProduto = productCode;
    if (!unit.boIdCriado) {
        unit.frmVisualErros = &application.createForm<TfrmVisualErros>();
        unit.boIdCriado = true;
    }
    // the dialog itself is read with the normal cursor
    application.setCursor(platform::ui::Cursor::Normal);
    application.showModal(*unit.frmVisualErros);
}
