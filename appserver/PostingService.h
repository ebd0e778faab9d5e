#pragma once

#include "PostingBranch.h"
#include "PostingChecks.h"
#include "PostingFacts.h"
#include "PostingRequest.h"
#include "PostingWithdrawal.h"
#include "StockLedger.h"

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace appserver {

/// ConfirmaProdAcab: posts a new withdrawal, replaces the postings of an altered one, or
/// reverses a deleted one, with the stock ledger, inside the caller's write transaction.
/// A request that does not fit (another operator, a branch or place the operator may not use or
/// that does not exist, a date outside the branch's window, products outside the composition,
/// packets that disagree with the arguments) raises platform::Error and writes nothing; a value
/// out of bounds raises CallError 422; a withdrawal that may not be posted is answered with error
/// records and writes nothing either.
class PostingService {
public:
    PostingService(QSqlDatabase& db, QString sessionOperator);

    /// Answers [error records packet, withdrawal number as text]; when something was posted,
    /// argument 11 becomes the first day whose balances moved.
    QVariant run(const QVariantList& args, QMap<int, QVariant>& changedArgs);

    /// Whether the posting left later balance rows to recompute (StockRevaluation).
    bool leavesPending() const { return leavesPending_; }

private:
    struct Outcome {
        QList<PostingError> errors;
        QString number;
        QDate movedFrom; ///< null when nothing was posted
    };

    Outcome confirm(const PostingRequest& request);
    Outcome reverse(const PostingRequest& request);

    PostingWithdrawal draftOf(const PostingRequest& request, const PostingWithdrawal* posted);
    void checkAgreement(const PostingRequest& request, PostingWithdrawal& draft,
                        const PostingWithdrawal* posted);
    void checkLines(QList<PostingRecord>& lines, const PostingRecord& header,
                    const QString& postingBranch, const QString& postingNumber);
    void checkPlaces(const PostingRequest& request,
                     const QList<const PostingWithdrawal*>& withdrawals);
    QList<PostingError> stockErrors(const PostingRequest& request, StockLedger& ledger,
                                    const QList<PostingRecord>& lines);
    void numberNew(PostingWithdrawal& draft, const PostingRequest& request);
    /// The products of the draft (first) and of the withdrawal as posted (null for a new one),
    /// with the composition of the draft's finished product.
    void loadProducts(const PostingRequest& request,
                      const QList<const PostingWithdrawal*>& withdrawals);
    PostingProduct product(const QString& code, const QString& branch, const QString& type);

    QSqlDatabase& db_;
    QString sessionOperator_;
    QHash<QString, PostingProduct> products_;
    QSet<QString> composition_; ///< of the draft's finished product
    PostingFacts facts_;
    PostingBranch branch_;
    bool leavesPending_ = false;
};

} // namespace appserver
