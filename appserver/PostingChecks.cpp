/*
 * Reads the products of a withdrawal and turns the conditions that forbid posting it into error
 * records. The loaders do the database work; the checks only look at what they are handed, so they
 * can run in any order once loading is done. A product that does not exist is an exception when
 * loaded alone, but is merely absent from the result when loaded in a group. An empty error list
 * means that the check found nothing against the posting.
 */
#include "PostingChecks.h"

#include "PacketQuery.h"
#include "PostingFacts.h"
#include "PostingRecord.h"

#include <QSqlQuery>
#include <platform/data/Abort.h>

namespace appserver {

PostingProduct PostingProduct::load(QSqlDatabase& db, const QString& code, const QString& branch,
                                    const QString& withdrawalType)
{
    // Uses the group query with a single code; no finished product is named, as only byCode is
    // kept from the result.
    const QHash<QString, PostingProduct> found =
        PostingProducts::load(db, {code}, {}, branch, withdrawalType).byCode;
    if (found.isEmpty())
        throw platform::Error(QStringLiteral("Produto %1 não cadastrado.").arg(code));
    return *found.cbegin();
}

PostingProducts PostingProducts::load(QSqlDatabase& db, const QStringList& codes,
                                      const QString& finished, const QString& branch,
                                      const QString& withdrawalType)
{
    // the composition's rows are told apart by their first column
    SqlStatement query(
        db, QStringLiteral(
                "SELECT 0, P.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, P.CDPRODESTO, P.IDCNTRESTOQ,"
                " F.IDATIVO, T.CDPRODUTO FROM PRODUTO P"
                " LEFT JOIN PRODFILIAL F ON F.CDFILIAL = ? AND F.CDPRODUTO = P.CDPRODUTO"
                " LEFT JOIN PRODTIPORETI T ON T.CDTIPORETI = ? AND T.CDPRODUTO = P.CDPRODUTO"
                " WHERE P.CDPRODUTO IN (%1)"
                " UNION ALL SELECT 1, CDPRODUTO, NULL, NULL, NULL, NULL, NULL, NULL"
                " FROM ITEMCOMPOS WHERE CDPRODACAB = ?")
                .arg(listPlaceholders(codes.size())));
    // The values are bound in the order of the placeholders: both joins come before the IN list,
    // and the composition's product is last.
    query.add(branch);
    query.add(withdrawalType);
    bindList(query, codes);
    query.add(finished);
    query.exec();
    PostingProducts products;
    while (query.next()) {
        const QString code = query.value(1).toString();
        // A composition row carries only a code, its other columns being nulls that pad the UNION
        // to eight. It must be set aside before the product fields are read, or it would become a
        // product without a name. The set absorbs repeated components.
        if (query.value(0).toInt() == 1) {
            products.composition.insert(code);
            continue;
        }
        // Should the joins yield several rows for one product, the first one read is kept.
        if (products.byCode.contains(code))
            continue;
        PostingProduct product;
        product.code = code;
        product.treeCode = query.value(2).toString();
        product.name = query.value(3).toString();
        product.stockProduct = query.value(4).toString().trimmed();
        // A blank code counts as none, so stockProduct is never empty for a product that has a
        // code.
        if (product.stockProduct.isEmpty())
            product.stockProduct = code;
        product.controlsStock = query.value(5).toString() == QLatin1String("S");
        // a product the branch does not list is not active there
        product.activeInBranch =
            !query.value(6).isNull() && query.value(6).toString() != QLatin1String("N");
        product.ofWithdrawalType = !query.value(7).isNull();
        products.byCode.insert(code, product);
    }
    return products;
}

namespace PostingChecks {

// Conditions are tested independently, so one product can give several records: a component that
// is inactive and outside the withdrawal type gives EST59000_1 and then EST59000_5. The finished
// product's records come first, and its withdrawal type is not tested.
QList<PostingError> productErrors(const PostingProduct& finished,
                                  const QList<PostingProduct>& components)
{
    namespace codes = postingErrorCodes;
    QList<PostingError> errors;
    if (!finished.activeInBranch)
        errors << PostingError::about(codes::finishedInactive, finished.treeCode, finished.name);
    if (!finished.controlsStock)
        errors << PostingError::about(codes::finishedWithoutStock, finished.treeCode,
                                      finished.name);
    for (const PostingProduct& component : components) {
        if (!component.activeInBranch)
            errors << PostingError::about(codes::componentInactive, component.treeCode,
                                          component.name);
        if (!component.controlsStock)
            errors << PostingError::about(codes::componentWithoutStock, component.treeCode,
                                          component.name);
        if (!component.ofWithdrawalType)
            errors << PostingError::about(codes::componentNotOfType, component.treeCode,
                                          component.name);
    }
    return errors;
}

QList<PostingError> inventoryErrors(const PostingFacts& facts, const QString& branch)
{
    if (!facts.inventoryPending)
        return {};
    return {PostingError::about(postingErrorCodes::inventoryPending, branch, facts.branchName)};
}

// Reads no balances: the caller passes the products already found short, and a product listed
// twice gives two records.
QList<PostingError> irregularStockErrors(const QList<PostingProduct>& products)
{
    QList<PostingError> errors;
    for (const PostingProduct& product : products)
        errors << PostingError::about(postingErrorCodes::stockIrregular, product.treeCode,
                                      product.name);
    return errors;
}

} // namespace PostingChecks
} // namespace appserver
