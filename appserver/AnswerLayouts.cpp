/*
 * Defines the columns of the server's answers, one function per kind of answer. Small helpers turn
 * a name and a size into a field definition, and each function lists its definitions in column
 * order. A layout is built on the first call and kept for the rest of the program, so callers
 * share one constant object and may hold on to the reference.
 */
#include "AnswerLayouts.h"

namespace appserver::layouts {
namespace {

using platform::data::FieldDef;
using platform::data::FieldType;

// Sets name, type and size only; label, display format and the rest keep the defaults of FieldDef,
// so how a column looks is left to the client.
FieldDef field(const char* name, FieldType type, int size)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = type;
    def.size = size;
    return def;
}

// Codes and numbers used as identifiers are declared with this rather than number(), which keeps
// leading zeros: branch "0001" stays four characters.
FieldDef text(const char* name, int size)
{
    return field(name, FieldType::String, size);
}
// Size 0, because a length means nothing for a floating-point column; the same goes for
// dateTime().
FieldDef number(const char* name)
{
    return field(name, FieldType::Float, 0);
}
FieldDef dateTime(const char* name)
{
    return field(name, FieldType::DateTime, 0);
}

} // namespace

const Layout& paramFilial()
{
    static const Layout layout = {
        text("CDFILIAL", 4),     text("IDESTONLINE", 1),    text("IDPERMESTNEG", 1),
        text("IDORDIMPLANT", 1), text("IDCTRLESTQ", 1),     text("IDUTILLCESTQ", 1),
        text("IDUTILLOTE", 1),   text("IDUTCODBARFI", 1),   text("IDUTILALMOX", 1),
        text("CDTIPCUSTEST", 2), number("NRDIASSAIDPDFIL"), text("IDLANCDTMAIFIL", 1),
        number("NRDIASSAIDFIL"), text("IDLANCDTMENFIL", 1), text("IDPERMVISPOSEST", 1)};
    return layout;
}

const Layout& paramEstoque()
{
    static const Layout layout = {text("IDLANCDTMEN", 1), number("NRDIASAJUS"),
                                  text("IDLANCDTMAI", 1), number("NRDIASAJUSPD"),
                                  number("NRDIASSAID"),   number("NRDIASSAIDPD")};
    return layout;
}

const Layout& retiProdAcab()
{
    // The report dialog declares eighteen of these columns with the same sizes for its copy of the
    // list, so widen a column in both places.
    static const Layout layout = {
        text("CDFILIAL", 4),      text("NRCTRLMOVEST", 10), text("NRLANESTENTR", 10),
        text("CDFILIALSAID", 4),  text("NRLANESTSAID", 10), dateTime("DTMOVIESTQ"),
        text("CDALMOXENTR", 6),   text("CDLCESTENTR", 6),   text("CDPRODUTO", 10),
        text("CDARVPROD", 20),    text("NMPRODUTO", 50),    text("CDFILIALENTR", 4),
        text("CDALMOXSAID", 6),   text("CDLCESTSAID", 6),   text("DSALMOXARIFE", 30),
        text("DSLOCALESTOQ", 30), number("QTTOTLANCTO"),    text("CDPRODMOVI", 10),
        number("VRTOTLANCTO"),    number("VRUNILANCTO"),    text("CDFILIMOVI", 4),
        text("CDTIPORETI", 2)};
    return layout;
}

const Layout& itemRetAcab()
{
    static const Layout layout = {
        text("CDPRODUTO", 10),   text("CDARVPROD", 20),  text("NMPRODUTO", 50),
        text("CDPRODESTO", 10),  text("CDFILIAL", 4),    text("NRLANCESTQ", 10),
        text("SGUNIDADE", 10),   number("QTLANCTOEST"),  number("QTTOTLANCTO"),
        text("CDFILIMOVI", 4),   text("NRSEQUITEM", 4),  text("IDTIPOMOVI", 1),
        text("IDORDEMCLC", 1),   dateTime("DTLANCMOVI"), text("CDALMOXARIFE", 6),
        text("CDLOCALESTOQ", 6), text("NRLOTEESTQ", 20), text("NRSUBLOTE", 4),
        number("VRTOTLANCTO"),   number("VRUNILANCTO"),  number("VRLANCTOBRUT"),
        number("VRLANCTOEST"),   text("CDPRODMOVI", 10)};
    return layout;
}

const Layout& prodAcabado()
{
    static const Layout layout = {text("CDARVPROD", 20), text("NMPRODUTO", 50),
                                  text("CDPRODUTO", 10), text("SGUNIDADE", 10),
                                  number("VRFATOCONV"),  text("CDPRODESTO", 10)};
    return layout;
}

const Layout& lote()
{
    // DTVALILOTE is text here, not a date and time, so a reader has to convert it before comparing
    // it as a date.
    static const Layout layout = {text("NRLOTEESTQ", 20), text("NRSUBLOTE", 4), text("CDFILIAL", 4),
                                  text("CDPRODUTO", 10), text("DTVALILOTE", 20)};
    return layout;
}

const Layout& itemCompos()
{
    static const Layout layout = {text("CDPRODUTO", 10),  text("CDARVPROD", 20),
                                  number("QTITEMCOMPOS"), text("NRHRFABPROD", 6),
                                  text("NRSEQUE", 4),     text("IDIMPPRODROT", 1),
                                  text("NMPRODUTO", 50),  text("SGUNIDADE", 10),
                                  number("VRFATOCONV"),   text("IDCNTRESTOQ", 1)};
    return layout;
}

const Layout& tipoReti()
{
    // Sizes 2 and 40 are also those of the type lookup in the report dialog.
    static const Layout layout = {text("CDTIPORETI", 2), text("NMTIPORETI", 40)};
    return layout;
}

const Layout& posEstDia()
{
    static const Layout layout = {
        text("CDPRODUTO", 10),  text("NMPRODUTO", 50), text("SGUNIDADE", 10),
        text("IDCNTRESTOQ", 1), number("VRFATOCONV"),  number("QTESTOQDIA"),
        text("CDPRODESTO", 10), number("VRCUSTOPROD"), number("VRCUSTOBRUT")};
    return layout;
}

const Layout& origemEstoque()
{
    // The four columns have the same names and sizes as in itemRetAcab, so a value fits either
    // way.
    static const Layout layout = {text("CDALMOXARIFE", 6), text("CDLOCALESTOQ", 6),
                                  text("NRLOTEESTQ", 20), text("NRSUBLOTE", 4)};
    return layout;
}

const Layout& erros()
{
    // The error viewer finds CDERRO and CDOBJETO by name. Renaming either one raises no error
    // there; the records simply stop matching and their sentences vanish from the list.
    static const Layout layout = {text("CDERRO", 20), text("CDOBJETO", 80), text("CDOBJETO2", 80)};
    return layout;
}

} // namespace appserver::layouts
