#include "Cli_Est59000/TfrmRetProdAcab.h"

using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::RecordSet;

namespace {

constexpr double itemQuantityMaximum = 999999999.999;
constexpr double headerMaximum = 9999999999.999;

FieldDef field(const char* name, FieldType type, const QString& label, bool visible)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = type;
    def.label = label;
    def.visible = visible;
    return def;
}

FieldDef text(const char* name, int size, const QString& label = {}, bool visible = true)
{
    FieldDef def = field(name, FieldType::String, label, visible);
    def.size = size;
    return def;
}

FieldDef real(const char* name, const QString& label = {}, const QString& format = {},
              std::optional<double> maximum = {}, bool visible = true)
{
    FieldDef def = field(name, FieldType::Float, label, visible);
    def.displayFormat = format;
    def.maximum = maximum;
    return def;
}

FieldDef dateTime(const char* name, const QString& label = {}, bool visible = true)
{
    return field(name, FieldType::DateTime, label, visible);
}

void declare(RecordSet& rows, const QList<FieldDef>& fields)
{
    for (const FieldDef& field : fields)
        rows.addField(field);
}

constexpr bool hidden = false;

// The 23 data fields shared by the component items and the finished-product line, as the
// items show them.
QList<FieldDef> postingLineFields()
{
    return {
        text("CDPRODUTO", 10, {}, hidden),
        text("CDARVPROD", 20, QStringLiteral("Código")),
        text("NMPRODUTO", 50, QStringLiteral("Nome")),
        text("CDPRODESTO", 10, {}, hidden),
        text("CDFILIAL", 4, {}, hidden),
        text("NRLANCESTQ", 10, {}, hidden),
        text("SGUNIDADE", 10, QStringLiteral("UN")),
        real("QTLANCTOEST", QStringLiteral("Quantidade"), QStringLiteral("#,##0.00")),
        real("QTTOTLANCTO", QStringLiteral("Qtde"), QStringLiteral("#,##0.000"),
             itemQuantityMaximum, hidden),
        text("CDFILIMOVI", 4, {}, hidden),
        text("NRSEQUITEM", 4, {}, hidden),
        text("IDTIPOMOVI", 1, {}, hidden),
        text("IDORDEMCLC", 1, {}, hidden),
        dateTime("DTLANCMOVI", {}, hidden),
        text("CDALMOXARIFE", 6, {}, hidden),
        text("CDLOCALESTOQ", 6, {}, hidden),
        text("NRLOTEESTQ", 20, {}, hidden),
        text("NRSUBLOTE", 4, {}, hidden),
        real("VRTOTLANCTO", QStringLiteral("Valor Total"), QStringLiteral("#,##0.00"), {}, hidden),
        real("VRUNILANCTO", QStringLiteral("Valor Unitário"), QStringLiteral("#,##0.00"), {},
             hidden),
        real("VRLANCTOBRUT", {}, {}, {}, hidden),
        real("VRLANCTOEST", {}, {}, {}, hidden),
        text("CDPRODMOVI", 10, {}, hidden),
    };
}

// The finished-product line has no labels or formats, and shows all but CDPRODMOVI.
QList<FieldDef> finishedProductLineFields()
{
    QList<FieldDef> fields = postingLineFields();
    for (FieldDef& field : fields) {
        field.label.clear();
        field.displayFormat.clear();
        field.visible = field.name != QLatin1String("CDPRODMOVI");
    }
    return fields;
}

} // namespace

void TfrmRetProdAcab::declareDataSets()
{
    declare(cdsRetiProdAcab, {
                                 text("CDFILIAL", 4, {}, hidden),
                                 text("NRCTRLMOVEST", 10, QStringLiteral("Nº Retirada")),
                                 text("NRLANESTENTR", 10, QStringLiteral("Nº Lanc.Entrada")),
                                 text("CDFILIALSAID", 4, {}, hidden),
                                 text("NRLANESTSAID", 10, QStringLiteral("Nº Lanc.Saida")),
                                 dateTime("DTMOVIESTQ", QStringLiteral("Data Retirada"), hidden),
                                 text("CDALMOXENTR", 6, {}, hidden),
                                 text("CDLCESTENTR", 6, {}, hidden),
                                 text("CDPRODUTO", 10, {}, hidden),
                                 text("CDARVPROD", 20, QStringLiteral("Código")),
                                 text("NMPRODUTO", 50, QStringLiteral("Nome")),
                                 text("CDFILIALENTR", 4, {}, hidden),
                                 text("CDALMOXSAID", 6, {}, hidden),
                                 text("CDLCESTSAID", 6, {}, hidden),
                                 text("DSALMOXARIFE", 30, {}, hidden),
                                 text("DSLOCALESTOQ", 30, {}, hidden),
                                 real("QTTOTLANCTO", QStringLiteral("Quantidade"),
                                      QStringLiteral("#,##0.000"), headerMaximum, hidden),
                                 text("CDPRODMOVI", 10, {}, hidden),
                                 real("VRTOTLANCTO", {}, QStringLiteral("#,##0.00"), {}, hidden),
                                 real("VRUNILANCTO", QStringLiteral("Valor Unit."),
                                      QStringLiteral("#,##0.00"), headerMaximum, hidden),
                                 text("CDFILIMOVI", 4, {}, hidden),
                                 text("CDTIPORETI", 2, {}, hidden),
                             });

    QList<FieldDef> items = postingLineFields();
    FieldDef status = field("STATUS", FieldType::Boolean, QStringLiteral("OK"), true);
    status.calculated = true;
    items.append(status);
    declare(cdsItemRetAcab, items);
    declare(cdsItemAcabado, finishedProductLineFields());

    declare(cdsProdAcabado, {
                                text("CDARVPROD", 20, QStringLiteral("Código")),
                                text("NMPRODUTO", 50, QStringLiteral("Nome")),
                                text("CDPRODUTO", 10, {}, hidden),
                                text("SGUNIDADE", 10, QStringLiteral("UN")),
                                real("VRFATOCONV", {}, {}, {}, hidden),
                                text("CDPRODESTO", 10, {}, hidden),
                            });

    declare(cdslote, {
                         text("NRLOTEESTQ", 20, QStringLiteral("Nº Lote")),
                         text("NRSUBLOTE", 4, QStringLiteral("Sub-Lote")),
                         text("CDFILIAL", 4, {}, hidden),
                         text("CDPRODUTO", 10, {}, hidden),
                         text("DTVALILOTE", 20, QStringLiteral("Validade")),
                     });

    declare(cdsParamFilial, {
                                text("CDFILIAL", 4),
                                text("IDESTONLINE", 1),
                                text("IDPERMESTNEG", 1),
                                text("IDORDIMPLANT", 1),
                                text("IDCTRLESTQ", 1),
                                text("IDUTILLCESTQ", 1),
                                text("IDUTILLOTE", 1),
                                text("IDUTCODBARFI", 1),
                                text("IDUTILALMOX", 1),
                                text("CDTIPCUSTEST", 2),
                                real("NRDIASSAIDPDFIL"),
                                text("IDLANCDTMAIFIL", 1),
                                real("NRDIASSAIDFIL"),
                                text("IDLANCDTMENFIL", 1),
                                text("IDPERMVISPOSEST", 1),
                            });

    declare(cdsParamEstoque, {
                                 text("IDLANCDTMEN", 1),
                                 real("NRDIASAJUS"),
                                 text("IDLANCDTMAI", 1),
                                 real("NRDIASAJUSPD"),
                                 real("NRDIASSAID"),
                                 real("NRDIASSAIDPD"),
                             });

    declare(cdsPosEstdia, {
                              text("CDPRODUTO", 10),
                              text("NMPRODUTO", 50),
                              text("SGUNIDADE", 10),
                              text("IDCNTRESTOQ", 1),
                              real("VRFATOCONV"),
                              real("QTESTOQDIA"),
                              text("CDPRODESTO", 10),
                              real("VRCUSTOPROD"),
                              real("VRCUSTOBRUT"),
                          });

    declare(cdsItemCompos, {
                               text("CDPRODUTO", 10),
                               text("CDARVPROD", 20),
                               real("QTITEMCOMPOS"),
                               text("NRHRFABPROD", 6),
                               text("NRSEQUE", 4),
                               text("IDIMPPRODROT", 1),
                               text("NMPRODUTO", 50),
                               text("SGUNIDADE", 10),
                               real("VRFATOCONV"),
                               text("IDCNTRESTOQ", 1, {}, hidden),
                           });

    declare(cdsTipoReti, {
                             text("CDTIPORETI", 2, QStringLiteral("Código")),
                             text("NMTIPORETI", 40, QStringLiteral("Nome")),
                         });
}
