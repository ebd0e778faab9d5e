/*
 * Gives each column name one compile-time constant whose identifier and text are the same, so code
 * can pass column::CDFILIAL where it would otherwise repeat a string literal. The constants hold
 * no state and depend on nothing but Qt's string header. PlaceLookups.cpp, for example, uses them
 * to name the fields of its queries. The list is kept in alphabetical order, which makes a missing
 * or doubled name easy to spot.
 */
#pragma once

#include <QString>

/// Column names of the application server's tables and answers, as the module reads them.
/// Written once here, a misspelt use fails to compile instead of failing its lookup at run
/// time.
namespace column {

// Each constant is a view, not a QString: it points at a literal that lives as long as the
// program, so it can be copied freely and costs no allocation until it is turned into a QString.
// Being inline, it is one and the same object in all sources that include this header.
inline constexpr QLatin1StringView CDALMOXARIFE{"CDALMOXARIFE"};
inline constexpr QLatin1StringView CDALMOXENTR{"CDALMOXENTR"};
inline constexpr QLatin1StringView CDALMOXSAID{"CDALMOXSAID"};
inline constexpr QLatin1StringView CDARVPROD{"CDARVPROD"};
inline constexpr QLatin1StringView CDEMPRESA{"CDEMPRESA"};
// Also the beginning of CDFILIALENTR and CDFILIALSAID, so a match has to compare the whole name,
// not a prefix.
inline constexpr QLatin1StringView CDFILIAL{"CDFILIAL"};
inline constexpr QLatin1StringView CDFILIALENTR{"CDFILIALENTR"};
inline constexpr QLatin1StringView CDFILIALSAID{"CDFILIALSAID"};
inline constexpr QLatin1StringView CDFILIMOVI{"CDFILIMOVI"};
inline constexpr QLatin1StringView CDINSCESTA{"CDINSCESTA"};
inline constexpr QLatin1StringView CDINSCMUNI{"CDINSCMUNI"};
inline constexpr QLatin1StringView CDLCESTENTR{"CDLCESTENTR"};
inline constexpr QLatin1StringView CDLCESTSAID{"CDLCESTSAID"};
// Spelt with LOCALESTOQ, while the ENTR and SAID pair above is spelt with LCEST; neither can be
// derived from the other.
inline constexpr QLatin1StringView CDLOCALESTOQ{"CDLOCALESTOQ"};
inline constexpr QLatin1StringView CDPRODESTO{"CDPRODESTO"};
inline constexpr QLatin1StringView CDPRODMOVI{"CDPRODMOVI"};
inline constexpr QLatin1StringView CDPRODUTO{"CDPRODUTO"};
inline constexpr QLatin1StringView CDSEGMER{"CDSEGMER"};
inline constexpr QLatin1StringView CDSERIE{"CDSERIE"};
inline constexpr QLatin1StringView CDTIPCUSTEST{"CDTIPCUSTEST"};
inline constexpr QLatin1StringView CDTIPORETI{"CDTIPORETI"};
inline constexpr QLatin1StringView DSALMOXARIFE{"DSALMOXARIFE"};
inline constexpr QLatin1StringView DSLOCALESTOQ{"DSLOCALESTOQ"};
inline constexpr QLatin1StringView DTLANCMOVI{"DTLANCMOVI"};
inline constexpr QLatin1StringView DTMOVIESTQ{"DTMOVIESTQ"};
inline constexpr QLatin1StringView DTVALILOTE{"DTVALILOTE"};
// Ends in ESTOQ where the next one ends in ESTQ. The spelling has to stay as it is, because the
// text is what gets looked up.
inline constexpr QLatin1StringView IDCNTRESTOQ{"IDCNTRESTOQ"};
inline constexpr QLatin1StringView IDCTRLESTQ{"IDCTRLESTQ"};
inline constexpr QLatin1StringView IDESTONLINE{"IDESTONLINE"};
inline constexpr QLatin1StringView IDIMPPRODROT{"IDIMPPRODROT"};
// This name and IDLANCDTMEN each have a twin ending in FIL. The compiler catches a misspelt name
// but not the wrong one of a pair.
inline constexpr QLatin1StringView IDLANCDTMAI{"IDLANCDTMAI"};
inline constexpr QLatin1StringView IDLANCDTMAIFIL{"IDLANCDTMAIFIL"};
inline constexpr QLatin1StringView IDLANCDTMEN{"IDLANCDTMEN"};
inline constexpr QLatin1StringView IDLANCDTMENFIL{"IDLANCDTMENFIL"};
inline constexpr QLatin1StringView IDORDEMCLC{"IDORDEMCLC"};
inline constexpr QLatin1StringView IDORDIMPLANT{"IDORDIMPLANT"};
inline constexpr QLatin1StringView IDPERMESTNEG{"IDPERMESTNEG"};
inline constexpr QLatin1StringView IDPERMVISPOSEST{"IDPERMVISPOSEST"};
inline constexpr QLatin1StringView IDTIPOMOVI{"IDTIPOMOVI"};
inline constexpr QLatin1StringView IDUTCODBARFI{"IDUTCODBARFI"};
inline constexpr QLatin1StringView IDUTILALMOX{"IDUTILALMOX"};
inline constexpr QLatin1StringView IDUTILLCESTQ{"IDUTILLCESTQ"};
inline constexpr QLatin1StringView IDUTILLOTE{"IDUTILLOTE"};
inline constexpr QLatin1StringView NMFILIAL{"NMFILIAL"};
inline constexpr QLatin1StringView NMPRODUTO{"NMPRODUTO"};
inline constexpr QLatin1StringView NMTIPORETI{"NMTIPORETI"};
inline constexpr QLatin1StringView NRCTRLMOVEST{"NRCTRLMOVEST"};
inline constexpr QLatin1StringView NRDIASAJUS{"NRDIASAJUS"};
inline constexpr QLatin1StringView NRDIASAJUSPD{"NRDIASAJUSPD"};
// Comes in four forms, with and without PD and FIL, while NRDIASAJUS above has only the PD form.
inline constexpr QLatin1StringView NRDIASSAID{"NRDIASSAID"};
inline constexpr QLatin1StringView NRDIASSAIDFIL{"NRDIASSAIDFIL"};
inline constexpr QLatin1StringView NRDIASSAIDPD{"NRDIASSAIDPD"};
inline constexpr QLatin1StringView NRDIASSAIDPDFIL{"NRDIASSAIDPDFIL"};
inline constexpr QLatin1StringView NRHRFABPROD{"NRHRFABPROD"};
// Has a C after NRLAN, unlike NRLANESTENTR and NRLANESTSAID.
inline constexpr QLatin1StringView NRLANCESTQ{"NRLANCESTQ"};
inline constexpr QLatin1StringView NRLANESTENTR{"NRLANESTENTR"};
inline constexpr QLatin1StringView NRLANESTSAID{"NRLANESTSAID"};
inline constexpr QLatin1StringView NRLOTEESTQ{"NRLOTEESTQ"};
inline constexpr QLatin1StringView NRSEQUE{"NRSEQUE"};
inline constexpr QLatin1StringView NRSEQUITEM{"NRSEQUITEM"};
inline constexpr QLatin1StringView NRSUBLOTE{"NRSUBLOTE"};
inline constexpr QLatin1StringView QTESTOQDIA{"QTESTOQDIA"};
inline constexpr QLatin1StringView QTITEMCOMPOS{"QTITEMCOMPOS"};
inline constexpr QLatin1StringView QTLANCTOEST{"QTLANCTOEST"};
// Differs from VRTOTLANCTO only in its first two letters.
inline constexpr QLatin1StringView QTTOTLANCTO{"QTTOTLANCTO"};
inline constexpr QLatin1StringView SGUNIDADE{"SGUNIDADE"};
inline constexpr QLatin1StringView VRCUSTOBRUT{"VRCUSTOBRUT"};
inline constexpr QLatin1StringView VRCUSTOPROD{"VRCUSTOPROD"};
inline constexpr QLatin1StringView VRFATOCONV{"VRFATOCONV"};
inline constexpr QLatin1StringView VRLANCTOBRUT{"VRLANCTOBRUT"};
inline constexpr QLatin1StringView VRLANCTOEST{"VRLANCTOEST"};
inline constexpr QLatin1StringView VRTOTLANCTO{"VRTOTLANCTO"};
inline constexpr QLatin1StringView VRUNILANCTO{"VRUNILANCTO"};

} // namespace column
