/*
 * Answers the read calls of one module: each handler takes its arguments by position from the call
 * context, runs a SELECT with bound parameters and returns the rows as a packet in a given layout.
 * Handlers keep nothing between calls; they share only the connection and the operator code that
 * CallContext carries. The registration at the end ties each method name and its argument types to
 * a handler, so the indexes used in a handler must agree with the type list there. Optional
 * filters are appended to a base text that already has its WHERE clause, which is why each starts
 * with AND.
 */
#include "RetProdAcabMethods.h"

#include "AnswerLayouts.h"
#include "MethodRegistry.h"
#include "PacketQuery.h"
#include "PostingAccess.h"
#include "ProductPicture.h"

#include <QDateTime>
#include <QSqlQuery>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

using platform::data::DataPacket;

const QString moduleName = QStringLiteral("Est59000.rdmRetProdAcab");

QVariant packet(const DataPacket& p)
{
    return QVariant::fromValue(p);
}

// A filter that is empty, blank or "T" restricts nothing, so callers then leave its condition out
// of the SQL instead of binding a value.
bool isAll(const QString& value)
{
    return value.trimmed().isEmpty() || value == QLatin1String("T");
}

// Only the presence of a row matters, so the query selects a constant. A branch that is not in
// FILIAL ends the call with an error naming it, where the caller's own query would merely have
// found nothing or ignored the branch.
void requireBranch(QSqlDatabase& db, const QString& branch)
{
    SqlStatement query =
        runQuery(db, QStringLiteral("SELECT 1 FROM FILIAL WHERE CDFILIAL = :branch"),
                 {{QStringLiteral(":branch"), branch}});
    if (!query.next())
        throw platform::Error(QStringLiteral("Filial %1 não cadastrada.").arg(branch));
}

// Reads the level count a client sends as text: " 3 " gives 3, while "" or "3a" fails the
// conversion and raises an error quoting the text as it came.
int levelCount(const QString& text)
{
    bool ok = false;
    const int levels = text.trimmed().toInt(&ok);
    if (!ok)
        throw platform::Error(
            QStringLiteral("Número de níveis do código de produto inválido: \"%1\".").arg(text));
    return levels;
}

// The answer is a list of two packets that are told apart by position: the branch's own parameters
// first, the stock parameters second. Both queries bind the same one-entry map, so both must keep
// the mark `:branch`.
QVariant getParamFilial(CallContext& call)
{
    const QVariantMap branch{{QStringLiteral(":branch"), call.args[0].toString()}};
    const DataPacket filial = queryPacket(
        call.db, layouts::paramFilial(),
        QStringLiteral("SELECT CDFILIAL, IDESTONLINE, IDPERMESTNEG, IDORDIMPLANT, IDCTRLESTQ,"
                       " IDUTILLCESTQ, IDUTILLOTE, IDUTCODBARFI, IDUTILALMOX, CDTIPCUSTEST,"
                       " NRDIASSAIDPDFIL, IDLANCDTMAIFIL, NRDIASSAIDFIL, IDLANCDTMENFIL,"
                       " IDPERMVISPOSEST FROM PARAMFILIAL WHERE CDFILIAL = :branch"),
        branch);
    // These parameters are stored per company, not per branch, so the join through FILIAL finds
    // the branch's CDEMPRESA first.
    const DataPacket estoque = queryPacket(
        call.db, layouts::paramEstoque(),
        QStringLiteral("SELECT E.IDLANCDTMEN, E.NRDIASAJUS, E.IDLANCDTMAI, E.NRDIASAJUSPD,"
                       " E.NRDIASSAID, E.NRDIASSAIDPD FROM PARAMESTOQUE E"
                       " JOIN FILIAL F ON F.CDEMPRESA = E.CDEMPRESA WHERE F.CDFILIAL = :branch"),
        branch);
    return QVariantList{packet(filial), packet(estoque)};
}

QVariant getRetiProdAcab(CallContext& call)
{
    const QString product = call.args[0].toString();
    const QDateTime first = call.args[1].toDateTime();
    const QDateTime last = call.args[2].toDateTime();
    // "T" switches the date range off, and the two dates are then never looked at; with any other
    // text both must be valid.
    const bool allDates = call.args[3].toString() == QLatin1String("T");
    const QString branch = call.args[4].toString();
    const QString segment = call.args[5].toString();
    // The result is not examined, so a refusal can only arrive as an exception. It has to stay
    // ahead of the query that reads the branch's rows.
    PostingAccess::checkBranchRead(call.db, call.operatorCode, branch);

    // Each filter below adds its condition and its parameter in the same block. Keep the two
    // together: SqliteStatement::exec refuses to run a text that has a mark with no value.
    QString sql = withdrawalListSql();
    QVariantMap parameters{{QStringLiteral(":branch"), branch}};
    if (!isAll(product)) {
        sql += QStringLiteral(" AND P.CDARVPROD = :product");
        parameters.insert(QStringLiteral(":product"), ProductPicture::storedCode(product));
    }
    if (!allDates) {
        if (!first.isValid() || !last.isValid())
            throw platform::Error(
                QStringLiteral("Informe as datas inicial e final ou todas as datas."));
        // BETWEEN includes both ends, and only the day part is bound: 2 May 14:30 to 5 May 08:00
        // becomes 2 May to 5 May.
        sql += QStringLiteral(" AND R.DTMOVIESTQ BETWEEN :first AND :last");
        parameters.insert(QStringLiteral(":first"), first.date());
        parameters.insert(QStringLiteral(":last"), last.date());
    }
    if (!isAll(segment)) {
        sql += QStringLiteral(" AND P.CDSEGMER = :segment");
        parameters.insert(QStringLiteral(":segment"), segment);
    }
    // The order must be appended after the last filter, since SQL allows no further AND conditions
    // behind it.
    sql += QStringLiteral(" ORDER BY R.NRCTRLMOVEST");
    // the list can hold every withdrawal of the branch: read as the answer goes out
    return QVariant::fromValue(
        deferredPacketWire(call.db, layouts::retiProdAcab(), sql, parameters));
}

// Reads the lines of one posting, named by branch and posting number, after checking the
// operator's access to that branch. Both item calls below use it, so a changed column or order
// shows in both. The inner join means that a line appears only if its product exists in PRODUTO.
DataPacket postingLines(CallContext& call)
{
    PostingAccess::checkBranchRead(call.db, call.operatorCode, call.args[0].toString());
    return queryPacket(
        call.db, layouts::itemRetAcab(),
        QStringLiteral("SELECT I.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, P.CDPRODESTO, I.CDFILIAL,"
                       " I.NRLANCESTQ, P.SGUNIDADE, I.QTLANCTOEST, I.QTTOTLANCTO, I.CDFILIMOVI,"
                       " I.NRSEQUITEM, I.IDTIPOMOVI, I.IDORDEMCLC, I.DTLANCMOVI, I.CDALMOXARIFE,"
                       " I.CDLOCALESTOQ, I.NRLOTEESTQ, I.NRSUBLOTE, I.VRTOTLANCTO, I.VRUNILANCTO,"
                       " I.VRLANCTOBRUT, I.VRLANCTOEST, I.CDPRODMOVI"
                       " FROM ITLANCTOEST I JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
                       " WHERE I.CDFILIAL = :branch AND I.NRLANCESTQ = :number"
                       " ORDER BY I.NRSEQUITEM"),
        {{QStringLiteral(":branch"), call.args[0].toString()},
         {QStringLiteral(":number"), call.args[1].toString()}});
}

QVariant getItemRetAcab(CallContext& call)
{
    return packet(postingLines(call));
}
QVariant getItemAcabado(CallContext& call)
{
    return packet(postingLines(call));
}

QVariant getTipoReti(CallContext& call)
{
    return packet(queryPacket(call.db, layouts::tipoReti(),
                              QStringLiteral("SELECT CDTIPORETI, NMTIPORETI FROM TIPORETI"
                                             " ORDER BY CDTIPORETI"),
                              {}));
}

// Lists products whose code has the length of the requested level. The level text becomes a
// number, the product picture turns that into a code length, and the query compares it with
// LENGTH(CDARVPROD): if the picture gives 6 for level 3, only codes of six characters are listed.
// An unreadable level raises an error before the list is queried.
QVariant getProdAcab(CallContext& call)
{
    const QString code = ProductPicture::storedCode(call.args[0].toString());
    const int length =
        ProductPicture::load(call.db).lengthAtLevel(levelCount(call.args[1].toString()));
    const QString branch = call.args[2].toString();
    const QString segment = call.args[3].toString();

    // finished products: the branch's products, at the picture's given level, with a composition
    QString sql = QStringLiteral(
        "SELECT P.CDARVPROD, P.NMPRODUTO, P.CDPRODUTO, P.SGUNIDADE, P.VRFATOCONV, P.CDPRODESTO"
        " FROM PRODUTO P JOIN PRODFILIAL F ON F.CDPRODUTO = P.CDPRODUTO AND F.CDFILIAL = :branch"
        " WHERE LENGTH(P.CDARVPROD) = :length"
        " AND EXISTS (SELECT 1 FROM ITEMCOMPOS C WHERE C.CDPRODACAB = P.CDPRODUTO)");
    QVariantMap parameters{{QStringLiteral(":branch"), branch},
                           {QStringLiteral(":length"), length}};
    // The code narrows the list on top of the length condition, so a code belonging to another
    // level finds nothing. Without a code, every product of that level passes this step.
    if (!code.isEmpty()) {
        sql += QStringLiteral(" AND P.CDARVPROD = :code");
        parameters.insert(QStringLiteral(":code"), code);
    }
    if (!isAll(segment)) {
        sql += QStringLiteral(" AND P.CDSEGMER = :segment");
        parameters.insert(QStringLiteral(":segment"), segment);
    }
    sql += QStringLiteral(" ORDER BY P.CDARVPROD");
    return packet(queryPacket(call.db, layouts::prodAcabado(), sql, parameters));
}

// The branch is only checked for existence; the composition itself is not filtered by it. PRODUTO
// is joined twice: A is the finished product, found by the given code, and P is each component,
// which supplies the name, unit and factor shown.
QVariant getItemCompos(CallContext& call)
{
    requireBranch(call.db, call.args[0].toString());
    return packet(queryPacket(
        call.db, layouts::itemCompos(),
        QStringLiteral("SELECT C.CDPRODUTO, P.CDARVPROD, C.QTITEMCOMPOS, C.NRHRFABPROD, C.NRSEQUE,"
                       " C.IDIMPPRODROT, P.NMPRODUTO, P.SGUNIDADE, P.VRFATOCONV, P.IDCNTRESTOQ"
                       " FROM ITEMCOMPOS C JOIN PRODUTO A ON A.CDPRODUTO = C.CDPRODACAB"
                       " JOIN PRODUTO P ON P.CDPRODUTO = C.CDPRODUTO"
                       " WHERE A.CDARVPROD = :code ORDER BY C.NRSEQUE"),
        {{QStringLiteral(":code"), ProductPicture::storedCode(call.args[1].toString())}}));
}

// The arguments come as branch, lot, product. The product is compared with the internal CDPRODUTO,
// so unlike the other product arguments here it does not pass through ProductPicture::storedCode.
QVariant getlote(CallContext& call)
{
    // the second argument narrows the list to one lot number; empty lists every lot
    QString sql = QStringLiteral(
        "SELECT NRLOTEESTQ, NRSUBLOTE, CDFILIAL, CDPRODUTO, DTVALILOTE FROM LOTEESTOQUE"
        " WHERE CDFILIAL = :branch AND CDPRODUTO = :product");
    QVariantMap parameters{{QStringLiteral(":branch"), call.args[0].toString()},
                           {QStringLiteral(":product"), call.args[2].toString().trimmed()}};
    if (!call.args[1].toString().trimmed().isEmpty()) {
        sql += QStringLiteral(" AND NRLOTEESTQ = :lot");
        parameters.insert(QStringLiteral(":lot"), call.args[1].toString().trimmed());
    }
    sql += QStringLiteral(" ORDER BY NRLOTEESTQ, NRSUBLOTE");
    DataPacket lots = queryPacket(call.db, layouts::lote(), sql, parameters);
    // the expiry travels as the text the list shows
    const int expiry = lots.fieldIndex(QStringLiteral("DTVALILOTE"));
    // Rewrites the date column in place, row by row: 5 March 2024 becomes "05/03/2024". A lot
    // without an expiry gets a null value, not an empty text.
    for (QVariantList& row : lots.rows) {
        const QVariant date = fieldValue(row[expiry], platform::data::FieldType::DateTime);
        row[expiry] = date.isNull()
                          ? QVariant()
                          : QVariant(date.toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    }
    return packet(lots);
}

// Tells whether a product's stock is controlled, as "S" or "N". The branch must exist but does not
// influence the flag, which is read from the product alone; an unknown branch is reported before
// an unknown product.
QVariant prodCtrlEst(CallContext& call)
{
    const QString code = ProductPicture::storedCode(call.args[0].toString());
    requireBranch(call.db, call.args[1].toString());
    SqlStatement query =
        runQuery(call.db, QStringLiteral("SELECT IDCNTRESTOQ FROM PRODUTO WHERE CDARVPROD = :code"),
                 {{QStringLiteral(":code"), code}});
    if (!query.next())
        throw platform::Error(
            QStringLiteral("Produto %1 não cadastrado.").arg(call.args[0].toString()));
    // Only a stored "N" answers "N"; a null, blank or other value counts as "S".
    return query.value(0).toString() == QLatin1String("N") ? QStringLiteral("N")
                                                           : QStringLiteral("S");
}

} // namespace

// The types of an entry stand in the order in which its handler indexes call.args. Inserting one
// in the middle shifts the later indexes, so handler and entry must change together.
void addRetProdAcabMethods(MethodRegistry& registry)
{
    using A = ArgType;
    registry.add({moduleName, QStringLiteral("GetParamFilial"), {A::Text}, getParamFilial});
    registry.add({moduleName,
                  QStringLiteral("GetRetiProdAcab"),
                  {A::Text, A::Date, A::Date, A::Text, A::Text, A::Text, A::Text},
                  getRetiProdAcab});
    registry.add(
        {moduleName, QStringLiteral("GetItemRetAcab"), {A::Text, A::Text}, getItemRetAcab});
    registry.add(
        {moduleName, QStringLiteral("GetItemAcabado"), {A::Text, A::Text}, getItemAcabado});
    registry.add({moduleName, QStringLiteral("GetTipoReti"), {}, getTipoReti});
    registry.add({moduleName,
                  QStringLiteral("GetProdAcab"),
                  {A::Text, A::Text, A::Text, A::Text},
                  getProdAcab});
    registry.add({moduleName, QStringLiteral("GetItemCompos"), {A::Text, A::Text}, getItemCompos});
    registry.add({moduleName, QStringLiteral("Getlote"), {A::Text, A::Text, A::Text}, getlote});
    registry.add({moduleName, QStringLiteral("ProdCtrlEst"), {A::Text, A::Text}, prodCtrlEst});
}

// The text ends inside its WHERE clause so that GetRetiProdAcab can append conditions, and those
// rely on the aliases R and P. The storeroom and location are LEFT JOINs: a withdrawal with no
// matching row there stays in the list with null names, where an inner join would drop it.
QString withdrawalListSql()
{
    return QStringLiteral(
        "SELECT R.CDFILIAL, R.NRCTRLMOVEST, R.NRLANESTENTR, R.CDFILIALSAID, R.NRLANESTSAID,"
        " R.DTMOVIESTQ, R.CDALMOXENTR, R.CDLCESTENTR, R.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO,"
        " R.CDFILIALENTR, R.CDALMOXSAID, R.CDLCESTSAID, A.DSALMOXARIFE, L.DSLOCALESTOQ,"
        " R.QTTOTLANCTO, R.CDPRODMOVI, R.VRTOTLANCTO, R.VRUNILANCTO, R.CDFILIMOVI, R.CDTIPORETI"
        " FROM RETIPRODACAB R JOIN PRODUTO P ON P.CDPRODUTO = R.CDPRODUTO"
        " LEFT JOIN ALMOXARIFADO A ON A.CDFILIAL = R.CDFILIAL AND A.CDALMOXARIFE = R.CDALMOXENTR"
        " LEFT JOIN LOCALESTOQUE L ON L.CDFILIAL = R.CDFILIAL AND L.CDALMOXARIFE = R.CDALMOXENTR"
        " AND L.CDLOCALESTOQ = R.CDLCESTENTR"
        " WHERE R.CDFILIAL = :branch");
}

} // namespace appserver
