/*
 * Decides whether a withdrawal may be posted, changed or reversed, and refuses by throwing an
 * error whose Portuguese text is meant for the clerk. Each check returns quietly when its rules
 * hold and stops at the first one broken, so the order of the tests decides which message is
 * shown. Most work purely on branch facts and records handed in by the caller; checking places
 * also reads the registered warehouses, locations and lots. Nothing is written here, and the
 * checks share no state, so each must be called for its rule to apply.
 */
#include "PostingRules.h"

#include "SqlStatement.h"

#include <QSet>
#include <platform/data/Abort.h>
#include <stockrules/WithdrawalDate.h>

namespace appserver::PostingRules {
namespace {

// Must stay the same single blank that normalising stores for an unused Place column, because
// requireBlank compares exactly.
const QString blank = QStringLiteral(" ");

// Never returns, so the code after a refusal can rely on the tested condition.
[[noreturn]] void refuse(const QString& text)
{
    throw platform::Error(text);
}

QString shown(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// the texts the entry screen shows for the same rule
QString dateRuleText(const QString& key)
{
    if (key == QLatin1String("Data_maior"))
        return QStringLiteral("Data retirada deve ser menor ou igual à data de processamento.");
    if (key == QLatin1String("Data_menor"))
        return QStringLiteral("Data retirada deve ser maior ou igual à data de processamento.");
    return QStringLiteral("Data informada fora do período permitido.");
}

// the key of the rule the date breaks; none when the company has no parameters
QString dateFailure(const PostingBranch& facts, const QDate& date)
{
    // An empty key means the date is accepted. Both dates have the same type, so swapping the
    // processing date and the tested date would still compile but judge the wrong one.
    return facts.hasCompanyRules
               ? withdrawalDateFailure(facts.processingDate, date, facts.dateRules)
               : QString();
}

QSet<QString> firstColumn(SqlStatement& query)
{
    // Consumes the query to its end. Duplicates collapse in the set, and the rows' order is lost.
    QSet<QString> values;
    while (query.next())
        values.insert(query.value(0).toString());
    return values;
}

// a place as stored: warehouse, location, lot, sub-lot and the stock product of its lot
struct Place {
    // Filled by position in placesOf, so the order of these fields must match the initialisers
    // there.
    QString warehouse, location, lot, subLot, stockProduct;
};

QList<Place> placesOf(const PostingWithdrawal& withdrawal)
{
    QList<Place> places;
    const PostingRecord& header = withdrawal.header;
    // The header contributes its entry place only. Its stock product is left empty, which is the
    // mark checkPlacesExist uses to skip the lot rules for it.
    places.append({textOf(header, QStringLiteral("CDALMOXENTR")),
                   textOf(header, QStringLiteral("CDLCESTENTR")),
                   blank,
                   blank,
                   {}});
    for (const PostingRecord& line : withdrawal.lines())
        places.append({textOf(line, QStringLiteral("CDALMOXARIFE")),
                       textOf(line, QStringLiteral("CDLOCALESTOQ")),
                       textOf(line, QStringLiteral("NRLOTEESTQ")),
                       textOf(line, QStringLiteral("NRSUBLOTE")),
                       textOf(line, QStringLiteral("CDPRODMOVI"))});
    return places;
}

void requireBlank(const QString& code, const QString& dimension, const QString& branch)
{
    // Expects a normalised code: an empty string would be refused just like a real code.
    if (code != blank)
        refuse(QStringLiteral("A filial %1 não usa %2: o código \"%3\" deve ficar em branco.")
                   .arg(branch, dimension, code));
}

QSet<QString> warehousesOf(QSqlDatabase& db, const QString& branch)
{
    SqlStatement query = runQuery(
        db, QStringLiteral("SELECT CDALMOXARIFE FROM ALMOXARIFADO WHERE CDFILIAL = :branch"),
        {{QStringLiteral(":branch"), branch}});
    QSet<QString> codes = firstColumn(query);
    // A blank warehouse row does not count as registered, so a branch that uses warehouses must
    // have a real code on each place.
    codes.remove(blank);
    return codes;
}

// a product as the clerk knows it: by its tree code, the code the screens show
QString treeCodeOf(QSqlDatabase& db, const QString& product)
{
    SqlStatement query =
        runQuery(db, QStringLiteral("SELECT CDARVPROD FROM PRODUTO WHERE CDPRODUTO = :product"),
                 {{QStringLiteral(":product"), product}});
    // Falls back to the internal code when the product has no row, so the message still names
    // something.
    return query.next() ? query.value(0).toString() : product;
}

QSet<QString> locationsOf(QSqlDatabase& db, const QString& branch)
{
    // The key joins warehouse and location, since a location counts only within its own warehouse:
    // "A1" in warehouse "01" is "01/A1" and does not cover "02/A1". The slash also keeps "1" with
    // "23" apart from "12" with "3". Blank locations are left out, so where locations are used a
    // blank one is refused.
    SqlStatement query =
        runQuery(db,
                 QStringLiteral("SELECT CDALMOXARIFE || '/' || CDLOCALESTOQ FROM LOCALESTOQUE"
                                " WHERE CDFILIAL = :branch AND CDLOCALESTOQ <> ' '"),
                 {{QStringLiteral(":branch"), branch}});
    return firstColumn(query);
}

QSet<QString> lotsOf(QSqlDatabase& db, const QString& branch, const QStringList& products)
{
    // The list must not be empty, as an empty IN list is not valid SQL on PostgreSQL. The marks
    // are positional: the branch has to be added before the products.
    SqlStatement query(db, QStringLiteral("SELECT CDPRODUTO || '/' || NRLOTEESTQ || '/' ||"
                                          " NRSUBLOTE FROM LOTEESTOQUE WHERE CDFILIAL = ?"
                                          " AND CDPRODUTO IN (%1)")
                               .arg(listPlaceholders(products.size())));
    query.add(branch);
    bindList(query, products);
    query.exec();
    return firstColumn(query);
}

} // namespace

void checkBranches(const PostingBranch& facts, const PostingRequest& request)
{
    const QString& branch = request.branch;
    // Existence comes first, since the later flags say little about a branch that is not
    // registered. The stock branch is settled before the session branch, and the operator's access
    // is tested last of the session rules.
    if (!facts.exists)
        refuse(QStringLiteral("Filial %1 não cadastrada.").arg(branch));
    if (!facts.active)
        refuse(QStringLiteral("Filial %1 inativa: operação recusada.").arg(branch));
    if (!facts.controlsStock)
        refuse(QStringLiteral("Filial %1 não controla estoque: operação recusada.").arg(branch));
    const QString& session = request.sessionBranch;
    if (!facts.sessionBranchExists)
        refuse(QStringLiteral("Filial da sessão %1 não cadastrada.").arg(session));
    if (!facts.sessionBranchActive)
        refuse(QStringLiteral("Filial da sessão %1 inativa: operação recusada.").arg(session));
    if (!facts.operatorHoldsSessionBranch)
        refuse(QStringLiteral("Operador sem acesso à filial da sessão %1: operação recusada.")
                   .arg(session));
    // The dates must be equal, not merely close: a client still showing yesterday's processing
    // date is refused even if the withdrawal date itself would be allowed.
    if (request.processingDate != facts.processingDate)
        refuse(QStringLiteral("Data de processamento informada (%1) difere da data de "
                              "processamento da filial %2 (%3).")
                   .arg(shown(request.processingDate), branch, shown(facts.processingDate)));
}

void checkDate(const PostingBranch& facts, const QDate& date)
{
    const QString key = dateFailure(facts, date);
    if (!key.isEmpty())
        refuse(dateRuleText(key));
}

// Applies the same rule as checkDate to the date already stored, so a withdrawal cannot be changed
// or reversed once its own day has left the permitted period, even when the new date would pass.
// The text names the withdrawal because the clerk did not type this date.
void checkPostedDate(const PostingBranch& facts, const PostingWithdrawal& posted)
{
    const QDate date = dateOf(posted.header, QStringLiteral("DTMOVIESTQ"));
    if (!dateFailure(facts, date).isEmpty())
        refuse(QStringLiteral("A retirada %1, de %2, está fora do período em que pode ser alterada "
                              "ou excluída.")
                   .arg(textOf(posted.header, QStringLiteral("NRCTRLMOVEST")), shown(date)));
}

void checkClosedInventory(const PostingBranch& facts, const QString& branch, const QDate& firstDay)
{
    // The closing day itself is barred: with an inventory closed on 31/03, a first day of 31/03 is
    // refused and 01/04 passes. An invalid closing date means no bar. Only firstDay is compared,
    // so the caller must give the earliest day affected.
    if (facts.lastClosedInventory.isValid() && firstDay <= facts.lastClosedInventory)
        refuse(QStringLiteral("A filial %1 tem inventário encerrado em %2: nada pode ser lançado "
                              "até essa data.")
                   .arg(branch, shown(facts.lastClosedInventory)));
}

void checkComposition(const PostingWithdrawal& withdrawal, const QSet<QString>& composition)
{
    const QString finished = textOf(withdrawal.header, QStringLiteral("CDPRODUTO"));
    // Must come before the comparison, because numberOf reads null as 0 and two missing quantities
    // would then agree. With no finished line, value(0) gives an empty record, whose quantity is
    // null, so that case is refused here too.
    if (withdrawal.header.value(QStringLiteral("QTTOTLANCTO")).isNull() ||
        withdrawal.finished.value(0).value(QStringLiteral("QTTOTLANCTO")).isNull())
        refuse(QStringLiteral("Quantidade da retirada não informada."));
    const double headerQuantity = numberOf(withdrawal.header, QStringLiteral("QTTOTLANCTO"));
    const double lineQuantity =
        numberOf(withdrawal.finished.value(0), QStringLiteral("QTTOTLANCTO"));
    // Tolerates rounding residues: 0.1 + 0.2 against 0.3 passes, 10 against 10.01 does not.
    if (!nearlyEqual(headerQuantity, lineQuantity))
        refuse(QStringLiteral("Quantidade da retirada (%1) difere da quantidade do lançamento do "
                              "produto acabado (%2).")
                   .arg(headerQuantity)
                   .arg(lineQuantity));
    // The composition holds product codes as in CDPRODUTO, not tree codes. An empty item list
    // passes.
    for (const PostingRecord& item : withdrawal.items) {
        const QString product = textOf(item, QStringLiteral("CDPRODUTO"));
        if (!composition.contains(product))
            refuse(QStringLiteral("Produto %1 do item %2 não faz parte da composição do produto "
                                  "acabado %3.")
                       .arg(product, textOf(item, QStringLiteral("NRSEQUITEM")), finished));
    }
}

void checkPlacesExist(QSqlDatabase& db, const PostingBranch& facts, const QString& branch,
                      const PostingWithdrawal& withdrawal)
{
    // The registered codes are loaded as sets up front, so the loop below does not query per
    // place. A set for a dimension the branch does not use stays empty and is not consulted.
    const QList<Place> places = placesOf(withdrawal);
    const QSet<QString> warehouses =
        facts.usesWarehouses ? warehousesOf(db, branch) : QSet<QString>{};
    const QSet<QString> locations = facts.usesLocations ? locationsOf(db, branch) : QSet<QString>{};
    QStringList products;
    for (const Place& place : places)
        if (!place.stockProduct.isEmpty())
            products << place.stockProduct;
    // Several lines often share a product, and each should take one mark in the IN list.
    products.removeDuplicates();
    // Skipped without products, which keeps lotsOf from getting an empty list.
    const QSet<QString> lots =
        facts.usesLots && !products.isEmpty() ? lotsOf(db, branch, products) : QSet<QString>{};

    for (const Place& place : places) {
        // The warehouse is settled before the location, because the location key includes it and
        // the location message names it.
        if (!facts.usesWarehouses)
            requireBlank(place.warehouse, QStringLiteral("almoxarifados"), branch);
        else if (!warehouses.contains(place.warehouse))
            refuse(QStringLiteral("Almoxarifado \"%1\" não cadastrado na filial %2.")
                       .arg(place.warehouse, branch));
        // The key must be built exactly as in locationsOf, warehouse first and a slash between.
        if (!facts.usesLocations)
            requireBlank(place.location, QStringLiteral("localizações"), branch);
        else if (!locations.contains(place.warehouse + QLatin1Char('/') + place.location))
            refuse(QStringLiteral("Localização \"%1\" não cadastrada no almoxarifado %2 da "
                                  "filial %3.")
                       .arg(place.location, place.warehouse, branch));
        if (place.stockProduct.isEmpty())
            continue; // the header's entry place has no lot
        // the lot is optional where lots are used: a blank one is the position without a lot
        const bool noLot = place.lot.trimmed().isEmpty() && place.subLot.trimmed().isEmpty();
        if (!facts.usesLots) {
            requireBlank(place.lot, QStringLiteral("lotes"), branch);
            requireBlank(place.subLot, QStringLiteral("sublotes"), branch);
        } else if (!noLot && !lots.contains(place.stockProduct + QLatin1Char('/') + place.lot +
                                            QLatin1Char('/') + place.subLot)) {
            // The tree code is read only now, so the extra query is spent just on a refusal.
            refuse(QStringLiteral("Lote \"%1\" / \"%2\" do produto %3 não cadastrado na filial %4.")
                       .arg(place.lot, place.subLot, treeCodeOf(db, place.stockProduct), branch));
        }
    }
}

} // namespace appserver::PostingRules
