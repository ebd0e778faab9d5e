// PostingService: the reversal of a deleted withdrawal (argument 14 "S").
#include "PostingNumbers.h"
#include "PostingRules.h"
#include "PostingService.h"
#include "PostingStore.h"

#include <platform/data/Abort.h>

namespace appserver {
namespace {

using platform::data::Change;
using platform::data::ChangePacket;

// Gives refusals one common prefix. It never returns, so code after a failed check may rely on the
// condition having held.
[[noreturn]] void refuse(const QString& text)
{
    throw platform::Error(QStringLiteral("Exclusão recusada: %1").arg(text));
}

// Trims the value so that padding does not cause a mismatch; callers take an empty result to mean
// that the column was not given.
QString valueOf(const QVariantMap& values, const char* column)
{
    return valueNamed(values, QLatin1String(column)).toString().trimmed();
}

// a given value must match; an absent one says nothing
void requireIfGiven(const QVariantMap& values, const char* column, const QString& expected)
{
    const QString given = valueOf(values, column);
    if (!given.isEmpty() && given != expected)
        refuse(QStringLiteral("%1 \"%2\" difere de \"%3\".")
                   .arg(QLatin1String(column), given, expected));
}

// the removals sent with the deletion must be of lines of that posting
void checkLineRemovals(const std::optional<ChangePacket>& packet, const QList<PostingRecord>& lines,
                       const QString& postingNumber)
{
    // Sending no packet is allowed. The removals only confirm what the client believes it is
    // deleting; the reversal itself works on the lines read from the database.
    if (!packet)
        return;
    for (const Change& change : packet->changes) {
        if (change.op != Change::Op::Delete)
            refuse(QStringLiteral("o pacote dos itens traz algo além de exclusões."));
        requireIfGiven(change.oldValues, "NRLANCESTQ", postingNumber);
        const QString sequence = valueOf(change.oldValues, "NRSEQUITEM");
        if (findLine(lines, sequence) < 0)
            refuse(QStringLiteral("item %1 não pertence à retirada.").arg(sequence));
    }
}

} // namespace

// Undoes a posted withdrawal in a fixed order: check the request, find and lock the stored
// withdrawal, apply the posting rules, work out the stock effect, and only then remove and write.
// Malformed or mismatched requests raise errors, while stock problems come back as a list in the
// outcome.
PostingService::Outcome PostingService::reverse(const PostingRequest& request)
{
    if (!request.header || request.header->changes.size() != 1 ||
        request.header->changes.first().op != Change::Op::Delete)
        refuse(QStringLiteral("o pacote do cabeçalho deve trazer só a exclusão da retirada."));
    if (request.exitPosting.isEmpty() || request.entryPosting.isEmpty())
        refuse(QStringLiteral("lançamentos de saída e de entrada não informados."));
    const QVariantMap& removed = request.header->changes.first().oldValues;
    requireIfGiven(removed, "CDFILIAL", request.branch);
    requireIfGiven(removed, "NRLANESTSAID", request.exitPosting);
    requireIfGiven(removed, "NRLANESTENTR", request.entryPosting);

    // posting numbers are each posting branch's own: two withdrawals of a branch may share
    // them, and the removed row's own branches and number tell them apart
    QVariantMap sought{{QStringLiteral("CDFILIAL"), request.branch},
                       {QStringLiteral("NRLANESTSAID"), request.exitPosting},
                       {QStringLiteral("NRLANESTENTR"), request.entryPosting}};
    // Each of these columns narrows the search only if the client sent it; an empty value used as
    // a condition would look for a blank column instead.
    for (const char* column : {"CDFILIALSAID", "CDFILIALENTR", "NRCTRLMOVEST"}) {
        const QString given = valueOf(removed, column);
        if (!given.isEmpty())
            sought.insert(QLatin1String(column), given);
    }
    // This first read supplies the NRCTRLMOVEST that the lock needs. Everything after uses the
    // second read, and if the withdrawal vanished in between, that read is empty and ends in the
    // not-found error below.
    std::optional<PostingWithdrawal> posted = PostingStore::findWhere(db_, sought);
    if (posted) {
        // read again once held: another call may have altered or reversed it meanwhile
        PostingNumbers::lockWithdrawal(db_, request.branch,
                                       textOf(posted->header, QStringLiteral("NRCTRLMOVEST")));
        posted = PostingStore::findWhere(db_, sought);
    }
    if (!posted)
        throw platform::Error(
            QStringLiteral("Retirada dos lançamentos %1 e %2 não encontrada na filial %3.")
                .arg(request.exitPosting, request.entryPosting, request.branch));
    // Finished lines belong to the entry posting and items to the exit posting, so each packet is
    // checked against its own number.
    checkLineRemovals(request.finished, posted->finished, request.entryPosting);
    checkLineRemovals(request.items, posted->items, request.exitPosting);
    facts_ = branch_.factsOn(dateOf(posted->header, QStringLiteral("DTMOVIESTQ")));
    PostingRules::checkPostedDate(branch_, *posted);
    checkPlaces(request, {&*posted});
    PostingRules::checkClosedInventory(branch_, request.branch,
                                       dateOf(posted->header, QStringLiteral("DTMOVIESTQ")));

    // Every stored line enters with -1, whichever lines the request listed, so the ledger holds
    // the opposite of the whole posting. The flag separates finished lines (true) from items
    // (false).
    StockLedger ledger;
    for (const PostingRecord& line : posted->finished)
        ledger.add(line, true, -1);
    for (const PostingRecord& line : posted->items)
        ledger.add(line, false, -1);
    // Must precede the removal: on errors the call returns here with the withdrawal still in place
    // and the ledger unwritten.
    const QList<PostingError> errors = stockErrors(request, ledger, posted->lines());
    if (!errors.isEmpty())
        return {errors, request.withdrawalNumber, {}};

    PostingStore::remove(db_, *posted);
    ledger.write(db_);
    leavesPending_ = ledger.leavesPending();
    return {{}, request.withdrawalNumber, ledger.firstDay()};
}

} // namespace appserver
