/*
 * Builds the argument lists of the posting call from what the database holds, sends them to the
 * server and measures the stock tables afterwards. A new withdrawal, an alteration and a reversal
 * are each composed as change packets for header, finished product and components, then laid out
 * in one fixed order of 16 positions. The reply is decoded into a PostingAnswer, while the
 * checking functions read the tables directly and do not go through the server. Lists that alter
 * or reverse carry the stored rows as old values, so they have to be built after the withdrawal is
 * posted and go stale once it changes.
 */
#include "PostingFixture.h"

#include <QDateTime>
#include <QSqlQuery>
#include <appserver/AnswerLayouts.h>
#include <appserver/PacketQuery.h>
#include <cmath>
#include <platform/data/WireValue.h>
#include <stdexcept>

namespace appserver::tests {
namespace {

using platform::data::Change;
using platform::data::ChangePacket;

// One space marks a place column as unused. The ledger and balance queries compare places with
// plain equality, so the same text has to be used on each side.
const QString blank = QStringLiteral(" ");
const QString module = QStringLiteral("Est59000.rdmRetProdAcab");

// Goes through firstValue, so a query without rows and a null value both come back as an empty
// string.
QString single(QSqlDatabase& db, const QString& sql, const QVariantMap& parameters)
{
    return firstValue(db, sql, parameters);
}

// The layout says which fields the packet has; the changes are taken by value and moved in, so a
// caller's own list stays usable.
ChangePacket packetOf(const layouts::Layout& layout, QList<Change> changes)
{
    ChangePacket packet;
    packet.fields = layout;
    packet.changes = std::move(changes);
    return packet;
}

// An insert has no old values, since there is no stored row to compare with.
Change inserted(const QVariantMap& values)
{
    return {Change::Op::Insert, {}, values};
}

// Works on its own copy and turns plain dates into the start of that day, the form in which
// newWithdrawalArgs sends its dates. Values of other types pass through untouched.
QVariantMap withDateTimes(PostingRecord record)
{
    // Values are replaced in place through the iterator; the keys stay as they are, so the loop is
    // not disturbed.
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it.value().metaType().id() == QMetaType::QDate)
            it.value() = it.value().toDate().startOfDay();
    }
    return record;
}

// The date is fetched as text through single() and turned back into a date by databaseDate.
QDate processingDate(QSqlDatabase& db, const QString& branch)
{
    return databaseDate(
        single(db, "SELECT DTPROCESSA FROM FILIAL WHERE CDFILIAL = :b", {{":b", branch}}));
}

// Positions count from 0: packets at 0 to 2, branches at 3 and 4, number, exit and entry at 5 to
// 7, dates at 8 to 10, operator at 11, accept at 12, kind at 13, product at 14, type at 15. The
// tests overwrite and read entries by these indexes, so a change of order here breaks them without
// a compile error.
QVariantList arguments(QSqlDatabase& db, const QVariant& header, const QVariant& finished,
                       const QVariant& items, const QString& branch, const QString& number,
                       const QString& exit, const QString& entry, const QDate& date,
                       const QString& operatorCode, bool accept, const QString& kind,
                       const QString& product, const QString& type)
{
    return {header,
            finished,
            items,
            branch,
            branch,
            number,
            exit,
            entry,
            date.startOfDay(),
            processingDate(db, branch).startOfDay(),
            date.startOfDay(),
            operatorCode,
            accept,
            kind,
            product,
            type};
}

// A product without composition and without extra items yields no component changes; the argument
// is then a null value and not an empty packet.
QVariant deltaOrNull(const ChangePacket& packet)
{
    return packet.changes.isEmpty() ? QVariant() : QVariant::fromValue(packet);
}

} // namespace

// The codes keep the order of the error records. An error answer leaves the packet as it was
// constructed, so an empty list alone does not prove a posting; check errorMessage as well.
QStringList PostingAnswer::codes() const
{
    return column(errors, QStringLiteral("CDERRO"));
}

// Only the head office places components by lot, and the lot is named after the stock product:
// 000003 gives MP000003. A branch not listed here, such as 0002, gets four blanks.
void componentPlace(const QString& branch, const QString& stockProduct, PostingRecord& line)
{
    QStringList place{blank, blank, blank, blank};
    if (branch == QLatin1String("0001"))
        place = {"01", "0101", QStringLiteral("MP%1").arg(stockProduct), "01"};
    else if (branch == QLatin1String("0004"))
        place = {"01", blank, blank, blank};
    else if (branch == QLatin1String("0005"))
        place = {"01", "0101", blank, blank};
    line.insert("CDALMOXARIFE", place[0]);
    line.insert("CDLOCALESTOQ", place[1]);
    line.insert("NRLOTEESTQ", place[2]);
    line.insert("NRSUBLOTE", place[3]);
}

// Explodes the composition for the wanted quantity, prices each component at 2.0 per unit and lets
// the finished product enter at the sum. The posting numbers stay empty because the server assigns
// them.
QVariantList newWithdrawalArgs(QSqlDatabase& db, const WithdrawalDraft& draft)
{
    // Two branches play a part: postingBranch holds the postings, while draft.branch is where the
    // stock moves. They differ only when the draft names a session branch.
    const QString postingBranch =
        draft.sessionBranch.isEmpty() ? draft.branch : draft.sessionBranch;
    // The composition gives quantities per finished unit: 1.5 of a component for 2 tables becomes
    // 3.0. ORDER BY NRSEQUE keeps the item numbers below the same from run to run.
    QList<std::pair<QString, double>> components;
    SqlStatement compos = runQuery(db,
                                   "SELECT CDPRODUTO, QTITEMCOMPOS FROM ITEMCOMPOS"
                                   " WHERE CDPRODACAB = :p ORDER BY NRSEQUE",
                                   {{":p", draft.finished}});
    while (compos.next())
        components.append(
            {compos.value(0).toString(), draft.quantity * compos.value(1).toDouble()});
    // Appended last, so the extra items take the sequence numbers after those of the composition.
    components += draft.extraItems;

    QList<Change> items;
    double total = 0;
    int sequence = 0;
    for (const auto& [code, quantity] : components) {
        SqlStatement product =
            runQuery(db,
                     "SELECT CDARVPROD, NMPRODUTO, SGUNIDADE, CDPRODESTO, VRFATOCONV"
                     " FROM PRODUTO WHERE CDPRODUTO = :p",
                     {{":p", code}});
        product.next();
        // The factor converts to stock units. Quantity is multiplied and price divided by it,
        // which keeps the value: 3 units at 2.0 with factor 2 become 6 stock units at 1.0, still
        // 6.0 in all. It must not be zero.
        const double factor = product.value(4).toDouble();
        // CDFILIAL and CDFILIMOVI differ when a session branch is set; the ledger check sums by
        // CDFILIMOVI. NRSEQUITEM is padded to four digits, so the first item is 0001.
        PostingRecord line{
            {"CDPRODUTO", code},
            {"CDARVPROD", product.value(0)},
            {"NMPRODUTO", product.value(1)},
            {"SGUNIDADE", product.value(2)},
            {"CDPRODESTO", product.value(3)},
            {"CDFILIAL", postingBranch},
            {"NRLANCESTQ", ""},
            {"CDFILIMOVI", draft.branch},
            {"NRSEQUITEM", QStringLiteral("%1").arg(++sequence, 4, 10, QLatin1Char('0'))},
            {"IDTIPOMOVI", "3"},
            {"IDORDEMCLC", "9"},
            {"DTLANCMOVI", draft.date.startOfDay()},
            {"QTTOTLANCTO", quantity},
            {"QTLANCTOEST", quantity * factor},
            {"VRUNILANCTO", 2.0},
            {"VRTOTLANCTO", 2.0 * quantity},
            {"VRLANCTOEST", 2.0 / factor},
            {"VRLANCTOBRUT", 2.0 / factor},
            {"CDPRODMOVI", product.value(3)}};
        // The place follows the branch whose stock moves, not the one that holds the posting.
        componentPlace(draft.branch, product.value(3).toString(), line);
        items.append(inserted(line));
        // Must stay equal to the sum of VRTOTLANCTO over the lines, since the finished product's
        // price is derived from it.
        total += 2.0 * quantity;
    }

    const QString tree =
        single(db, "SELECT CDARVPROD FROM PRODUTO WHERE CDPRODUTO = :p", {{":p", draft.finished}});
    const QString stockProduct =
        single(db, "SELECT CDPRODESTO FROM PRODUTO WHERE CDPRODUTO = :p", {{":p", draft.finished}});
    // Cost per finished unit: components worth 123.6 for 2 tables give 61.8 each. Without
    // components there is nothing to divide, and 10.0 serves as the price.
    const double unit = total > 0 ? total / draft.quantity : 10.0;
    // The finished product is the single line of the entry posting, hence the fixed 0001. No
    // factor is applied, so both quantities are the same.
    const PostingRecord finished{{"CDPRODUTO", draft.finished},
                                 {"CDFILIAL", postingBranch},
                                 {"NRLANCESTQ", ""},
                                 {"CDFILIMOVI", draft.branch},
                                 {"NRSEQUITEM", "0001"},
                                 {"IDTIPOMOVI", "2"},
                                 {"IDORDEMCLC", "2"},
                                 {"DTLANCMOVI", draft.date.startOfDay()},
                                 {"CDALMOXARIFE", draft.warehouse},
                                 {"CDLOCALESTOQ", draft.location},
                                 {"NRLOTEESTQ", draft.lot},
                                 {"NRSUBLOTE", draft.subLot},
                                 {"QTTOTLANCTO", draft.quantity},
                                 {"QTLANCTOEST", draft.quantity},
                                 {"VRUNILANCTO", unit},
                                 {"VRTOTLANCTO", unit * draft.quantity},
                                 {"VRLANCTOBRUT", unit},
                                 {"VRLANCTOEST", unit},
                                 {"CDPRODMOVI", stockProduct}};
    // CDFILIALSAID and CDFILIALENTR record where the two postings are kept. alterQuantityArgs and
    // reversalArgs later find the lines through them, together with the posting numbers.
    const PostingRecord header{{"CDFILIAL", draft.branch},
                               {"NRCTRLMOVEST", ""},
                               {"NRLANESTENTR", ""},
                               {"CDFILIALSAID", postingBranch},
                               {"NRLANESTSAID", ""},
                               {"DTMOVIESTQ", draft.date.startOfDay()},
                               {"CDALMOXENTR", draft.warehouse},
                               {"CDLCESTENTR", draft.location},
                               {"CDPRODUTO", draft.finished},
                               {"CDARVPROD", tree},
                               {"CDFILIALENTR", postingBranch},
                               {"QTTOTLANCTO", draft.quantity},
                               {"CDPRODMOVI", stockProduct},
                               {"VRTOTLANCTO", unit * draft.quantity},
                               {"VRUNILANCTO", unit},
                               {"CDFILIMOVI", draft.branch}};
    QVariantList args =
        arguments(db, QVariant::fromValue(packetOf(layouts::retiProdAcab(), {inserted(header)})),
                  QVariant::fromValue(packetOf(layouts::itemRetAcab(), {inserted(finished)})),
                  deltaOrNull(packetOf(layouts::itemRetAcab(), items)), draft.branch, "", "", "",
                  draft.date, draft.operatorCode, draft.acceptIrregular, "N", tree, draft.type);
    // arguments() puts the withdrawal's branch at both 3 and 4; position 4 has to carry the
    // posting branch instead when a session branch is set.
    args[4] = postingBranch;
    return args;
}

// Reads the stored withdrawal back and scales quantities and totals by one ratio. Each change
// holds the full stored row as old values and just the altered fields as new ones.
QVariantList alterQuantityArgs(QSqlDatabase& db, const QString& branch, const QString& number,
                               double quantity)
{
    const QList<PostingRecord> headers =
        selectRecords(db, withdrawalTable(), {{"CDFILIAL", branch}, {"NRCTRLMOVEST", number}});
    // Exactly one stored row must match, as all that follows is scaled from it and uses its
    // posting numbers.
    if (headers.size() != 1)
        throw std::runtime_error("no such withdrawal");
    const PostingRecord& header = headers.first();
    // From 2 to 5 units the ratio is 2.5, so a component line of 3.0 becomes 7.5. The stored
    // quantity must not be zero.
    const double ratio = quantity / numberOf(header, "QTTOTLANCTO");
    QList<Change> items;
    // A posting number is unique only within its branch, so both columns are needed to find the
    // exit lines.
    for (const PostingRecord& line :
         selectRecords(db, lineTable(),
                       {{"CDFILIAL", textOf(header, "CDFILIALSAID")},
                        {"NRLANCESTQ", textOf(header, "NRLANESTSAID")}})) {
        // Unit prices are left out: quantity and total grow by the same ratio, so the price per
        // unit stays the same.
        items.append({Change::Op::Modify,
                      withDateTimes(line),
                      {{"QTTOTLANCTO", numberOf(line, "QTTOTLANCTO") * ratio},
                       {"QTLANCTOEST", numberOf(line, "QTLANCTOEST") * ratio},
                       {"VRTOTLANCTO", numberOf(line, "VRTOTLANCTO") * ratio}}});
    }
    // Copied into a record of its own, because the list returned by selectRecords ends with this
    // statement.
    const PostingRecord finished = selectRecords(db, lineTable(),
                                                 {{"CDFILIAL", textOf(header, "CDFILIALENTR")},
                                                  {"NRLANCESTQ", textOf(header, "NRLANESTENTR")}})
                                       .first();
    const Change finishedChange{Change::Op::Modify,
                                withDateTimes(finished),
                                {{"QTTOTLANCTO", quantity},
                                 {"QTLANCTOEST", numberOf(finished, "QTLANCTOEST") * ratio},
                                 {"VRTOTLANCTO", numberOf(finished, "VRTOTLANCTO") * ratio}}};
    // The old values are the row as it was loaded. The test of two clerks depends on this: a list
    // built before another alteration is refused.
    const Change headerChange{
        Change::Op::Modify,
        withDateTimes(header),
        {{"QTTOTLANCTO", quantity}, {"VRTOTLANCTO", numberOf(header, "VRTOTLANCTO") * ratio}}};
    const QString tree = single(db, "SELECT CDARVPROD FROM PRODUTO WHERE CDPRODUTO = :p",
                                {{":p", textOf(header, "CDPRODUTO")}});
    // Number, postings and date are those of the stored withdrawal, which sets this call apart
    // from a new one, where the numbers are empty.
    return arguments(db, QVariant::fromValue(packetOf(layouts::retiProdAcab(), {headerChange})),
                     QVariant::fromValue(packetOf(layouts::itemRetAcab(), {finishedChange})),
                     deltaOrNull(packetOf(layouts::itemRetAcab(), items)), branch, number,
                     textOf(header, "NRLANESTSAID"), textOf(header, "NRLANESTENTR"),
                     dateOf(header, "DTMOVIESTQ"), "ADMIN", false, "N", tree,
                     textOf(header, "CDTIPORETI"));
}

// Sends the stored header and exit lines as deletions and nothing for the finished product. Kind
// is S here and N in the other two builders. The remark further down counts arguments from one, so
// its 6 and 15 are the indexes 5 and 14.
QVariantList reversalArgs(QSqlDatabase& db, const QString& branch, const QString& number,
                          bool accept)
{
    // The withdrawal must exist, since first() needs a row.
    const PostingRecord header =
        selectRecords(db, withdrawalTable(), {{"CDFILIAL", branch}, {"NRCTRLMOVEST", number}})
            .first();
    QList<Change> items;
    for (const PostingRecord& line :
         selectRecords(db, lineTable(),
                       {{"CDFILIAL", textOf(header, "CDFILIALSAID")},
                        {"NRLANCESTQ", textOf(header, "NRLANESTSAID")}}))
        items.append({Change::Op::Delete, withDateTimes(line), {}});
    // as the screen sends it: arguments 6 and 15 name the row that became current, here none
    return arguments(
        db,
        QVariant::fromValue(
            packetOf(layouts::retiProdAcab(), {{Change::Op::Delete, withDateTimes(header), {}}})),
        QVariant(), deltaOrNull(packetOf(layouts::itemRetAcab(), items)), branch, "",
        textOf(header, "NRLANESTSAID"), textOf(header, "NRLANESTENTR"),
        dateOf(header, "DTMOVIESTQ"), "ADMIN", accept, "S", "", "");
}

// Status and error message are filled for each answer, the other fields only when the body has a
// result. Leaving out the token sends the call as the administrator.
PostingAnswer confirm(const ServerHarness& server, const QVariantList& args, const QString& token,
                      const QString& idempotencyKey)
{
    const HttpAnswer http = server.post(
        "/v1/call", callBody(module, "ConfirmaProdAcab", args, idempotencyKey).toStdString(),
        token.isEmpty() ? server.adminToken : token);
    PostingAnswer answer;
    answer.status = http.status;
    answer.errorMessage = http.errorMessage();
    if (!http.body.contains("result"))
        return answer;
    // The result is a list with the error records first and the number second. value() gives an
    // empty value for a missing position, so a shorter list leaves the fields empty.
    const QVariantList result = platform::data::fromWire(http.body.value("result")).toList();
    answer.errors = result.value(0).value<platform::data::DataPacket>();
    answer.number = result.value(1).toString();
    // Changed arguments arrive as an object keyed by position in text, so key "10" ends up at
    // changedArgs[10]. Without such an object the loop does nothing.
    const QJsonObject changed = http.body.value("args").toObject();
    for (auto it = changed.begin(); it != changed.end(); ++it)
        answer.changedArgs[it.key().toInt()] = platform::data::fromWire(it.value());
    return answer;
}

// Compares in both directions: first each balance row with the ledger, then the ledger's days with
// the number of balance rows.
QStringList ledgerMismatches(QSqlDatabase& db)
{
    QStringList mismatches;
    // A balance is cumulative: an entry of 10 on one day and an exit of 3 two days later must give
    // rows of 10 and 7. Lines are matched by the branch and product that moved and by all four
    // place columns. COALESCE makes a row without lines compare with 0.
    SqlStatement rows =
        runQuery(db,
                 "SELECT S.CDFILIAL, S.CDPRODESTO, S.CDALMOXARIFE, S.CDLOCALESTOQ, S.NRLOTEESTQ, "
                 "S.NRSUBLOTE,"
                 " S.DTSALDO, S.QTSALDO, (SELECT COALESCE(SUM(CASE WHEN L.IDTIPOLANC = 'E' THEN "
                 "I.QTLANCTOEST"
                 " ELSE -I.QTLANCTOEST END), 0) FROM ITLANCTOEST I JOIN LANCTOEST L"
                 " ON L.CDFILIAL = I.CDFILIAL AND L.NRLANCESTQ = I.NRLANCESTQ"
                 " WHERE I.CDFILIMOVI = S.CDFILIAL AND I.CDPRODMOVI = S.CDPRODESTO"
                 " AND I.CDALMOXARIFE = S.CDALMOXARIFE AND I.CDLOCALESTOQ = S.CDLOCALESTOQ"
                 " AND I.NRLOTEESTQ = S.NRLOTEESTQ AND I.NRSUBLOTE = S.NRSUBLOTE AND I.DTLANCMOVI "
                 "<= S.DTSALDO)"
                 " FROM SALDOESTOQUE S",
                 {});
    while (rows.next()) {
        // Both sides are sums of doubles that may have been added in a different order, so tiny
        // differences are accepted.
        if (std::abs(rows.value(7).toDouble() - rows.value(8).toDouble()) > 1e-6)
            mismatches << QStringLiteral("%1/%2/%3/%4 on %5: balance %6, ledger %7")
                              .arg(rows.value(0).toString(), rows.value(1).toString(),
                                   rows.value(2).toString(), rows.value(3).toString(),
                                   rows.value(6).toString(), rows.value(7).toString(),
                                   rows.value(8).toString());
    }
    // The loop above starts from balance rows and cannot notice a missing one. Here each distinct
    // combination of branch, product, place and day in the lines counts as one expected row.
    const QString days = single(
        db,
        "SELECT COUNT(*) FROM (SELECT DISTINCT CDFILIMOVI, CDPRODMOVI, CDALMOXARIFE, CDLOCALESTOQ,"
        " NRLOTEESTQ, NRSUBLOTE, DTLANCMOVI FROM ITLANCTOEST) D",
        {});
    if (days.toInt() != countRows(db, "SALDOESTOQUE"))
        mismatches << QStringLiteral("%1 days with lines, %2 balance rows")
                          .arg(days)
                          .arg(countRows(db, "SALDOESTOQUE"));
    return mismatches;
}

// Reads one row at most and converts it to text before the statement goes out of scope.
QString firstValue(QSqlDatabase& db, const QString& sql, const QVariantMap& parameters)
{
    SqlStatement query = runQuery(db, sql, parameters);
    return query.next() ? query.value(0).toString() : QString();
}

// Call it before the posting that names the lot. The product is the stock product, and DTVALILOTE
// is left null.
void registerLot(QSqlDatabase& db, const QString& branch, const QString& stockProduct,
                 const QString& lot, const QString& subLot)
{
    runQuery(db,
             "INSERT INTO LOTEESTOQUE (CDFILIAL, CDPRODUTO, NRLOTEESTQ, NRSUBLOTE, DTVALILOTE)"
             " VALUES (:b, :p, :l, :s, NULL)",
             {{":b", branch}, {":p", stockProduct}, {":l", lot}, {":s", subLot}});
}

// A table name cannot be bound as a parameter, so it is put into the statement text.
int countRows(QSqlDatabase& db, const QString& table)
{
    // the table name is one of the test's own constants
    return single(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}).toInt();
}

// Picks for each place the newest row not later than the day, then adds the places up. With lot A
// at 10 on day 1 and 7 on day 3, and lot B at 5 on day 1, day 2 gives 15 and day 4 gives 12. The
// unit cost is the highest among those places, so it is exact only when they share one cost.
double balanceOn(QSqlDatabase& db, const QString& branch, const QString& stockProduct,
                 const QDate& day, double* unitCost)
{
    SqlStatement query =
        runQuery(db,
                 "SELECT SUM(QTSALDO), MAX(VRCUSTOMEDIO) FROM SALDOESTOQUE S WHERE CDFILIAL = :b"
                 " AND CDPRODESTO = :p AND DTSALDO = (SELECT MAX(DTSALDO) FROM SALDOESTOQUE T"
                 " WHERE T.CDFILIAL = S.CDFILIAL AND T.CDPRODESTO = S.CDPRODESTO"
                 " AND T.CDALMOXARIFE = S.CDALMOXARIFE AND T.CDLOCALESTOQ = S.CDLOCALESTOQ"
                 " AND T.NRLOTEESTQ = S.NRLOTEESTQ AND T.NRSUBLOTE = S.NRSUBLOTE"
                 " AND T.DTSALDO <= :d)",
                 {{":b", branch}, {":p", stockProduct}, {":d", day}});
    // An aggregate without GROUP BY yields one row even when nothing matches; its nulls then read
    // as 0.
    query.next();
    if (unitCost)
        *unitCost = query.value(1).toDouble();
    return query.value(0).toDouble();
}

} // namespace appserver::tests
