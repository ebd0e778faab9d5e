/*
 * Answers stock questions: a product's position on a date, singly or as a list, an operator's
 * right to a warehouse, and the place a quantity should be taken from. Balances are kept in the
 * stock product's unit while callers speak in the product's own, so handlers read the product
 * first and convert with its factor on the way in and out. Both position methods end in
 * positionOfReadableBranch, which relies on the branch access having been checked before. Refusals
 * leave as exceptions; an answer is a packet, a list of packets or, for a granted right, an empty
 * value.
 */
#include "EstoqueMethods.h"

#include "AnswerLayouts.h"
#include "MethodRegistry.h"
#include "OperatorAccounts.h"
#include "PacketQuery.h"
#include "PostingAccess.h"
#include "StockPosition.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

using platform::data::DataPacket;

const QString moduleName = QStringLiteral("Est00000.rdmEstoque");

struct Product {
    QString code, name, unit, controlsStock, stockProduct;
    // A null factor reads as 0; perUnit() turns zero and negative factors into 1, so dividing by
    // it is possible for every product.
    double factor = 0;
    /// stock quantities are in the stock product's unit: this many per unit of the product
    double perUnit() const { return factor > 0 ? factor : 1; }
};

// well below SQLite's limit of marks
constexpr qsizetype productsPerQuery = 256;

// the products of the codes that exist, by code, read by a query for each 256 codes
QHash<QString, Product> findProducts(QSqlDatabase& db, const QStringList& codes)
{
    // Codes without a row are simply missing from the result, and an empty list runs no query.
    // With 600 codes the loop reads 256, 256 and 88.
    QHash<QString, Product> products;
    for (qsizetype start = 0; start < codes.size(); start += productsPerQuery) {
        const QStringList some = codes.mid(start, productsPerQuery);
        SqlStatement query(db, QStringLiteral("SELECT CDPRODUTO, NMPRODUTO, SGUNIDADE,"
                                              " IDCNTRESTOQ, CDPRODESTO, VRFATOCONV FROM PRODUTO"
                                              " WHERE CDPRODUTO IN (%1)")
                                   .arg(listPlaceholders(some.size())));
        // The number of marks and of bound values both come from this slice, which is shorter in
        // the last round; they have to agree.
        bindList(query, some);
        query.exec();
        while (query.next()) {
            Product product{query.value(0).toString(), query.value(1).toString(),
                            query.value(2).toString(), query.value(3).toString(),
                            query.value(4).toString(), query.value(5).toDouble()};
            // A product without a stock product of its own is stocked under its own code, so later
            // code can use stockProduct without testing for blanks.
            if (product.stockProduct.trimmed().isEmpty())
                product.stockProduct = product.code;
            products.insert(product.code, product);
        }
    }
    return products;
}

std::optional<Product> findProduct(QSqlDatabase& db, const QString& code)
{
    // Takes the one row found instead of looking it up by the given code, so the result does not
    // depend on the code being spelled as the database returns it.
    const QHash<QString, Product> found = findProducts(db, {code});
    if (found.isEmpty())
        return std::nullopt;
    return *found.cbegin();
}

// Which parts of a stock key the branch uses, and the place to fall back on. descEstoqProdCli puts
// a single blank in the parts that are not used.
struct BranchUse {
    bool warehouses = false, locations = false, lots = false;
    QString defaultWarehouse, defaultLocation;
};

BranchUse branchUse(QSqlDatabase& db, const QString& branch)
{
    SqlStatement query = runQuery(db,
                                  QStringLiteral("SELECT IDUTILALMOX, IDUTILLCESTQ, IDUTILLOTE,"
                                                 " CDALMOXPADRAO, CDLOCESTPADRAO FROM PARAMFILIAL"
                                                 " WHERE CDFILIAL = :branch"),
                                  {{QStringLiteral(":branch"), branch}});
    if (!query.next())
        throw platform::Error(QStringLiteral("Filial %1 sem parâmetros de estoque.").arg(branch));
    // Exactly "S" means yes; a null or any other text counts as no.
    const auto yes = [&](int i) { return query.value(i).toString() == QLatin1String("S"); };
    return {yes(0), yes(1), yes(2), query.value(3).toString(), query.value(4).toString()};
}

// quantity the posting itself moved on the position up to the date: leaving it out shows the
// stock as it stands without the posting being altered
double postingMovement(QSqlDatabase& db, const QString& postingBranch, const QString& postingNumber,
                       const StockKey& filter, const QDate& date)
{
    // Without a posting number there is nothing to leave out, and the balance stays as read.
    if (postingNumber.trimmed().isEmpty())
        return 0;
    QString sql = QStringLiteral(
        "SELECT L.IDTIPOLANC, SUM(I.QTLANCTOEST) FROM ITLANCTOEST I"
        " JOIN LANCTOEST L ON L.CDFILIAL = I.CDFILIAL AND L.NRLANCESTQ = I.NRLANCESTQ"
        " WHERE I.CDFILIAL = :postingBranch AND I.NRLANCESTQ = :postingNumber"
        " AND I.CDFILIMOVI = :branch AND I.CDPRODMOVI = :product AND I.DTLANCMOVI <= :date");
    QVariantMap parameters{{QStringLiteral(":postingBranch"), postingBranch},
                           {QStringLiteral(":postingNumber"), postingNumber},
                           {QStringLiteral(":branch"), filter.branch},
                           {QStringLiteral(":product"), filter.stockProduct},
                           {QStringLiteral(":date"), date}};
    // The column names come from this fixed table and the codes are bound as values. An empty code
    // sets no condition, whereas a single blank is compared like any other code.
    const std::pair<const char*, QString> codes[] = {{"CDALMOXARIFE", filter.warehouse},
                                                     {"CDLOCALESTOQ", filter.location},
                                                     {"NRLOTEESTQ", filter.lot},
                                                     {"NRSUBLOTE", filter.subLot}};
    for (const auto& [column, code] : codes) {
        if (code.isEmpty())
            continue;
        const QString name = QStringLiteral(":") + QLatin1String(column);
        sql += QStringLiteral(" AND I.%1 = %2").arg(QLatin1String(column), name);
        parameters.insert(name, code);
    }
    sql += QStringLiteral(" GROUP BY L.IDTIPOLANC");
    SqlStatement query = runQuery(db, sql, parameters);
    // Signed as the stock saw it: type "S" counts as negative. A posting of type "S" over 10 gives
    // -10, and the caller, subtracting that, raises a balance of 40 to 50.
    double moved = 0;
    while (query.next())
        moved +=
            (query.value(0).toString() == QLatin1String("S") ? -1 : 1) * query.value(1).toDouble();
    return moved;
}

// arguments: branch, product, warehouse, location, lot, sub-lot, date, posting number,
// posting branch, cost type, -1. One moving-average cost is kept: every cost type reads it.
// The caller has checked that the operator may read the branch, and read the product (none:
// it does not exist).
QVariant positionOfReadableBranch(CallContext& call, const std::optional<Product>& product)
{
    const QString branch = call.args[0].toString();
    DataPacket answer;
    answer.fields = layouts::posEstDia();
    // An unknown product gets the fields without a row, and this is decided before the date is
    // looked at, so a missing date is not refused in that case.
    if (!product)
        return QVariant::fromValue(answer);
    const QDate date = call.args[6].toDateTime().date();
    if (!date.isValid())
        throw platform::Error(QStringLiteral("Data da posição de estoque deve ser informada."));
    // The key holds the stock product and not the product asked for, so products sharing a stock
    // product are read from the same stock.
    const StockKey filter{branch,
                          product->stockProduct,
                          call.args[2].toString(),
                          call.args[3].toString(),
                          call.args[4].toString(),
                          call.args[5].toString()};
    StockBalance balance = StockPosition::totalOn(call.db, filter, date);
    // Argument 8 is the posting's branch and 7 its number, hence the reversed order here. Just the
    // quantity is corrected; the unit costs stay as totalOn gave them.
    balance.quantity -=
        postingMovement(call.db, call.args[8].toString(), call.args[7].toString(), filter, date);
    // Quantities are divided by the factor and costs multiplied by it. With a factor of 12, a
    // balance of 30 at a unit cost of 5 is shown as 2.5 at 60. The values must follow the field
    // order of layouts::posEstDia().
    answer.rows.append(QVariantList{
        product->code, product->name, product->unit, product->controlsStock, product->factor,
        balance.quantity / product->perUnit(), product->stockProduct,
        balance.unitCost * product->perUnit(), balance.grossUnitCost * product->perUnit()});
    return QVariant::fromValue(answer);
}

QVariant consultaPosEstLanc(CallContext& call)
{
    // Access is checked before the product is read, as positionOfReadableBranch requires; a
    // refused operator does not learn whether the product exists.
    PostingAccess::checkBranchRead(call.db, call.operatorCode, call.args[0].toString());
    return positionOfReadableBranch(call, findProduct(call.db, call.args[1].toString()));
}

// Shared by the registration of the single call and by the row check of the list, so that both
// accept the same arguments.
const QList<ArgType> positionArgs = {
    ArgType::Text, ArgType::Text, ArgType::Text, ArgType::Text,    ArgType::Text,   ArgType::Text,
    ArgType::Date, ArgType::Text, ArgType::Text, ArgType::Integer, ArgType::Integer};

QVariant consultaPosEstLancLista(CallContext& call)
{
    // one row of arguments of ConsultaPosEstLanc per position, answered in the same order, each
    // read and checked exactly as on its own; the first refusal refuses the whole list
    const MethodSpec single{moduleName, QStringLiteral("ConsultaPosEstLanc"), positionArgs, {}};
    const auto reads = call.args[0].value<DataPacket>();
    // the rows' products read together, before the rows are checked: reading them answers
    // nothing and refuses nothing, so each row is still checked where it stands
    QStringList codes;
    // value(1) gives an empty text for a row that is too short, where indexing would be out of
    // range; the row itself is checked later.
    for (const QVariantList& args : reads.rows)
        codes << args.value(1).toString();
    codes.removeDuplicates();
    QHash<QString, std::optional<Product>> products; // nothing: asked for, and not there
    for (const QString& code : std::as_const(codes))
        products.insert(code, std::nullopt);
    const QHash<QString, Product> found = findProducts(call.db, codes);
    // Overwrites the empty entries of the codes that exist. Those left empty are known to be
    // absent and need no second query.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        products[it.key()] = it.value();
    QVariantList answers;
    answers.reserve(reads.rows.size());
    // a list's positions are mostly of one branch: its access is checked once
    QSet<QString> readableBranches;
    // Each row is copied because the check may change its arguments, and the packet is read as
    // const.
    for (QVariantList args : reads.rows) {
        MethodRegistry::checkArguments(single, args);
        const QString branch = args[0].toString();
        if (!readableBranches.contains(branch)) {
            PostingAccess::checkBranchRead(call.db, call.operatorCode, branch);
            // Remembered after the check has passed; a refusal throws and ends the whole list
            // before this point.
            readableBranches.insert(branch);
        }
        // a code the check normalised otherwise is read now
        const QString code = args[1].toString();
        const auto product = products.constFind(code);
        CallContext read{call.db, call.operatorCode, args, {}};
        // A code found in the map passes on its entry even when that is empty, which gives a
        // packet without rows; a code not in the map is queried singly.
        answers.append(positionOfReadableBranch(
            read, product == products.cend() ? findProduct(call.db, code) : *product));
    }
    return answers;
}

bool hasRight(QSqlDatabase& db, const QString& operatorCode, const QString& branch,
              const QString& warehouse, const QString& location)
{
    SqlStatement total =
        runQuery(db, QStringLiteral("SELECT IDACESSOTOTAL FROM OPERADOR WHERE CDOPERADOR = :op"),
                 {{QStringLiteral(":op"), operatorCode}});
    // Total access settles the matter without looking at warehouses. An operator without a row
    // falls through to the query below.
    if (total.next() && total.value(0).toString() == QLatin1String("S"))
        return true;
    QString sql = QStringLiteral("SELECT 1 FROM OPERALMOX WHERE CDOPERADOR = :op"
                                 " AND CDFILIAL = :branch AND CDALMOXARIFE = :warehouse");
    QVariantMap parameters{{QStringLiteral(":op"), operatorCode},
                           {QStringLiteral(":branch"), branch},
                           {QStringLiteral(":warehouse"), warehouse}};
    // Without a location, one row for the warehouse is enough, even if it is limited to a single
    // location. An operator entered for location A1 alone thus passes with a blank location or A1
    // and fails with B2, while a '*' row passes for every location.
    if (!location.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND (CDLOCALESTOQ = '*' OR CDLOCALESTOQ = :location)");
        parameters.insert(QStringLiteral(":location"), location);
    }
    return runQuery(db, sql, parameters).next();
}

QVariant habilitaOperador(CallContext& call)
{
    // arguments: branch, operator, warehouse, location
    const QString branch = call.args[0].toString();
    // Normalised before the comparison, so another spelling of the session's own code is accepted;
    // the refusal shows the code as it was sent.
    const QString operatorCode = OperatorAccounts::normalCode(call.args[1].toString());
    const QString warehouse = call.args[2].toString();
    const QString location = call.args[3].toString();
    if (operatorCode != call.operatorCode)
        throw platform::Error(
            QStringLiteral("Operador %1 não é o operador da sessão.").arg(call.args[1].toString()));
    // A granted right is answered with an empty value; a denied one leaves as an exception whose
    // text names the location when one was given.
    if (hasRight(call.db, operatorCode, branch, warehouse, location))
        return {};
    if (location.trimmed().isEmpty())
        throw platform::Error(
            QStringLiteral("Operador %1 sem permissão para o almoxarifado %2 da filial %3.")
                .arg(operatorCode, warehouse, branch));
    throw platform::Error(
        QStringLiteral(
            "Operador %1 sem permissão para o almoxarifado %2, localização %3, da filial %4.")
            .arg(operatorCode, warehouse, location, branch));
}

// Blank text becomes an empty string, which below means "still to be found"; other text is kept
// untrimmed.
QString given(const QVariant& value)
{
    return value.toString().trimmed().isEmpty() ? QString() : value.toString();
}

QVariant descEstoqProdCli(CallContext& call)
{
    // arguments: branch, product, quantity (product's unit), date, warehouse, location, lot,
    // sub-lot; answers where to take the quantity from
    const QString branch = call.args[0].toString();
    PostingAccess::checkBranchRead(call.db, call.operatorCode, branch);
    const BranchUse use = branchUse(call.db, branch);
    const QString blank = QStringLiteral(" ");
    // Each part is in one of three states: a code from the caller, empty when a place is still to
    // be found, or a single blank when the branch does not use it. The blank is not empty, so
    // unused parts count as settled and later take no default.
    StockKey wanted{branch,
                    QString(),
                    use.warehouses ? given(call.args[4]) : blank,
                    use.locations ? given(call.args[5]) : blank,
                    use.lots ? given(call.args[6]) : blank,
                    use.lots ? given(call.args[7]) : blank};
    const std::optional<Product> product = findProduct(call.db, call.args[1].toString());
    if (!product)
        throw platform::Error(
            QStringLiteral("Produto %1 não cadastrado.").arg(call.args[1].toString()));
    wanted.stockProduct = product->stockProduct;
    // Converted to the stock unit, in which the balances are compared: 3 units of a product with
    // factor 12 need 36.
    const double needed = call.args[2].toDouble() * product->perUnit();
    const QDate date = call.args[3].toDateTime().date();

    // Starts as what the caller asked for, and remains so when no search is made or no position
    // holds enough.
    StockKey origin = wanted;
    const bool complete = !wanted.warehouse.isEmpty() && !wanted.location.isEmpty() &&
                          !wanted.lot.isEmpty() && !wanted.subLot.isEmpty();
    // A fully given place is answered without looking at its balance. Without a valid date the
    // search is skipped as well, and the defaults below apply.
    if (!complete && date.isValid()) {
        QList<StockPosition::Entry> positions = StockPosition::positionsOn(call.db, wanted, date);
        // The second condition matters when the needed quantity is zero or negative: an empty
        // position would otherwise count as holding it.
        const auto holds = [&](const StockPosition::Entry& entry) {
            return entry.balance.quantity >= needed && entry.balance.quantity > 0;
        };
        const auto mayTake = [&](const StockPosition::Entry& entry) {
            // Branches that do not use warehouses have no warehouse right to test, so each
            // position is allowed there.
            return !use.warehouses || hasRight(call.db, call.operatorCode, branch,
                                               entry.key.warehouse, entry.key.location);
        };
        // With 36 needed and positions of 20, 40 and 50 in this order, the 40 is found first. If
        // the operator may not take from it but may from the 50, the 50 is chosen; if from
        // neither, the 40 stays.
        auto enough = std::find_if(positions.cbegin(), positions.cend(), holds);
        // a place the operator may take from comes first, when one holds it: the posting refuses
        // any other
        if (enough != positions.cend() && !mayTake(*enough)) {
            // The search goes on after the first match, since the positions before it do not hold
            // enough. Rights are queried just for positions that do, as holds is tested first.
            const auto permitted =
                std::find_if(std::next(enough), positions.cend(),
                             [&](const auto& e) { return holds(e) && mayTake(e); });
            if (permitted != positions.cend())
                enough = permitted;
        }
        // Takes the complete key of the position, so that warehouse, location, lot and sub-lot
        // belong together.
        if (enough != positions.cend())
            origin = enough->key;
    }
    // Defaults fill what is still empty, that is, neither given nor found.
    if (origin.warehouse.isEmpty())
        origin.warehouse = use.defaultWarehouse;
    // The default location goes with the default warehouse; in another warehouse the location is
    // answered empty. The warehouse has to be settled first for this comparison.
    if (origin.location.isEmpty() && origin.warehouse == use.defaultWarehouse)
        origin.location = use.defaultLocation;

    // Lot and sub-lot have no default and may be answered empty, which leaves them open to the
    // caller.
    DataPacket answer;
    answer.fields = layouts::origemEstoque();
    answer.rows.append(QVariantList{origin.warehouse, origin.location, origin.lot, origin.subLot});
    return QVariant::fromValue(answer);
}

} // namespace

// Makes the handlers reachable by module and method name. The order of the argument types must
// match the indexes each handler reads from call.args, so a change to one needs the same change in
// the other.
void addEstoqueMethods(MethodRegistry& registry)
{
    using A = ArgType;
    registry.add(
        {moduleName, QStringLiteral("ConsultaPosEstLanc"), positionArgs, consultaPosEstLanc});
    // The declared type covers the packet as a whole; its rows are checked by the handler against
    // positionArgs.
    registry.add({moduleName,
                  QStringLiteral("ConsultaPosEstLancLista"),
                  {A::Packet},
                  consultaPosEstLancLista});
    registry.add({moduleName,
                  QStringLiteral("HabilitaOperador"),
                  {A::Text, A::Text, A::Text, A::Text},
                  habilitaOperador});
    registry.add({moduleName,
                  QStringLiteral("DescEstoqProdCli"),
                  {A::Text, A::Text, A::Number, A::Date, A::Text, A::Text, A::Text, A::Text},
                  descEstoqProdCli});
}

} // namespace appserver
