#pragma once

#include "PostingErrors.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QSqlDatabase;

namespace appserver {

struct PostingFacts;

/// What the posting checks need to know of one product in one branch and withdrawal type.
struct PostingProduct {
    QString code;     ///< CDPRODUTO
    QString treeCode; ///< CDARVPROD
    QString name;
    QString stockProduct; ///< CDPRODESTO, the product itself when it has none
    bool controlsStock = false;
    bool activeInBranch = false;
    bool ofWithdrawalType = false;

    /// Raises platform::Error for a product that does not exist.
    static PostingProduct load(QSqlDatabase& db, const QString& code, const QString& branch,
                               const QString& withdrawalType);
};

/// The products of a withdrawal and the composition of its finished product, read by one query.
struct PostingProducts {
    QHash<QString, PostingProduct> byCode; ///< of the codes that exist
    QSet<QString> composition;             ///< the finished product's components (ITEMCOMPOS)

    static PostingProducts load(QSqlDatabase& db, const QStringList& codes, const QString& finished,
                                const QString& branch, const QString& withdrawalType);
};

/// The checks that keep a withdrawal from being posted, each answered as an error record.
namespace PostingChecks {

/// "EST59000_3" / "EST59000_4" for the finished product; "EST59000_1", "EST59000_2",
/// "EST59000_5" for each component, in item order.
QList<PostingError> productErrors(const PostingProduct& finished,
                                  const QList<PostingProduct>& components);

/// "LIB00200_4" when the branch has an inventory pending on or before the posting's last day.
QList<PostingError> inventoryErrors(const PostingFacts& facts, const QString& branch);

/// "LIB00200_3", one record per product whose balance would turn negative.
QList<PostingError> irregularStockErrors(const QList<PostingProduct>& products);

} // namespace PostingChecks
} // namespace appserver
