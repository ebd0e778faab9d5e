/*
 * Turns a client's request into stock postings: the stored withdrawal, if there is one, is copied,
 * the client's change packets are laid over the copy, and the resulting draft is checked before
 * its rows are written. The run method loads branch_ first because later checks read it; confirm
 * then fills facts_, products_ and composition_ for the checks that follow. A request that does
 * not fit ends in an exception, while product, inventory and stock errors travel back as a list.
 * On success the balances go out in the same batch as the new rows.
 */
#include "PostingService.h"

#include "PacketQuery.h"
#include "PostingAccess.h"
#include "PostingBounds.h"
#include "PostingNumbers.h"
#include "PostingRules.h"
#include "PostingStore.h"
#include "WriteBatch.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <platform/data/Abort.h>
#include <set>

namespace appserver {
namespace {

using platform::data::Change;
using platform::data::ChangePacket;

// Since this never returns, callers use what they have just checked without an else, as
// applyLineChanges does with lines[at] after refusing a negative index.
[[noreturn]] void refuse(const QString& text)
{
    throw platform::Error(QStringLiteral("Pacote recusado: %1").arg(text));
}

// Compares as exact text, so "1" and "01" differ. Two empty texts agree, which is how a new
// withdrawal without a number passes checkAgreement.
void requireSame(const QString& actual, const QString& expected, const QString& what)
{
    if (actual != expected)
        refuse(QStringLiteral("%1 \"%2\" difere de \"%3\".").arg(what, actual, expected));
}

// product codes may arrive with the picture's literals ("01.002.0003") or without them
QString bareCode(const QString& code)
{
    // Built once and kept between calls. Taking out all but digits and letters turns "01.002.0003"
    // into "010020003", and the removal works on a copy because remove() changes its string in
    // place.
    static const QRegularExpression literals(QStringLiteral("[^0-9A-Za-z]"));
    return QString(code).remove(literals);
}

// Identifies a line by its sequence number. Callers pass the packet's old values, so a change that
// alters the sequence itself still finds the stored line.
QString lineKey(const QVariantMap& values)
{
    return valueNamed(values, QStringLiteral("NRSEQUITEM")).toString().trimmed();
}

// A change made on a copy older than what is stored would silently overwrite another clerk's
// alteration, and mix it with values worked out from the older copy.
void requireAsLoaded(const PostingTable& table, const PostingRecord& stored,
                     const QVariantMap& loaded, const QString& withdrawal)
{
    if (!agreesWithStored(table, stored, loaded))
        throw platform::Error(
            QStringLiteral("A retirada %1 foi alterada por outro usuário depois de carregada "
                           "nesta tela; cancele e faça a alteração de novo.")
                .arg(withdrawal));
}

// the lines after the client's changes: inserts add, modifies overlay, deletes remove
void applyLineChanges(QList<PostingRecord>& lines, const std::optional<ChangePacket>& packet,
                      const QString& what, const QString& withdrawal)
{
    // No packet means the lines did not change: an alteration keeps its stored lines, and a new
    // withdrawal stays without lines.
    if (!packet)
        return;
    // Changes apply in packet order, each one seeing the result of those before it, so a line
    // inserted earlier in the packet can be modified or removed by a later change.
    for (const Change& change : packet->changes) {
        if (change.op == Change::Op::Insert) {
            // A sequence already in the list is not noticed here; checkLines refuses repeated
            // sequences once the draft is complete.
            lines.append(recordFromValues(lineTable(), change.newValues));
            continue;
        }
        const qsizetype at = findLine(lines, lineKey(change.oldValues));
        if (at < 0)
            refuse(QStringLiteral("%1 %2 não pertence à retirada.")
                       .arg(what, lineKey(change.oldValues)));
        // The comparison has to come before the overlay, which replaces the very values being
        // compared. It covers deletes as well, so a line altered by someone else is not removed
        // unseen.
        requireAsLoaded(lineTable(), lines[at], change.oldValues, withdrawal);
        if (change.op == Change::Op::Modify)
            overlayValues(lineTable(), lines[at], change.newValues);
        else
            lines.removeAt(at);
    }
}

void applyHeaderChanges(PostingRecord& header, const std::optional<ChangePacket>& packet,
                        bool posted, const QString& withdrawal)
{
    // An alteration may touch only lines, in which case the stored header stands. A new withdrawal
    // has no header to fall back on.
    if (!packet) {
        if (!posted)
            refuse(QStringLiteral("o cabeçalho da nova retirada não veio."));
        return;
    }
    for (const Change& change : packet->changes) {
        switch (change.op) {
        case Change::Op::Insert:
            // The header of a new withdrawal starts empty, so the second condition also stops a
            // second insert in the same packet.
            if (posted || !header.isEmpty())
                refuse(QStringLiteral("inclusão de cabeçalho numa retirada já gravada."));
            header = recordFromValues(withdrawalTable(), change.newValues);
            break;
        case Change::Op::Modify:
            if (header.isEmpty())
                refuse(QStringLiteral("alteração de cabeçalho sem retirada."));
            // For a new withdrawal a modify follows an insert of the same packet, and there is no
            // stored row to hold its old values against.
            if (posted)
                requireAsLoaded(withdrawalTable(), header, change.oldValues, withdrawal);
            overlayValues(withdrawalTable(), header, change.newValues);
            break;
        case Change::Op::Delete:
            refuse(QStringLiteral("exclusão do cabeçalho numa confirmação."));
        }
    }
}

// Fills a gap but leaves a value that was sent, so that the requireSame that follows in the checks
// can refuse a wrong one instead of it being silently corrected.
void setWhenBlank(PostingRecord& record, const QString& column, const QString& value)
{
    if (textOf(record, column).isEmpty())
        record.insert(column, value);
}

// Works on the merged draft, so stored values that the client left alone are checked together with
// the new ones.
void checkBounds(const PostingWithdrawal& draft)
{
    PostingBounds::checkRecord(draft.header, QStringLiteral("Cabeçalho da retirada"));
    for (const PostingRecord& line : draft.finished)
        PostingBounds::checkRecord(line, QStringLiteral("Lançamento do produto acabado"));
    // the sequence names the item before its own size was checked
    for (const PostingRecord& line : draft.items)
        PostingBounds::checkRecord(line, QStringLiteral("Item %1").arg(
                                             textOf(line, QStringLiteral("NRSEQUITEM")).left(4)));
}

} // namespace

PostingService::PostingService(QSqlDatabase& db, QString sessionOperator)
    : db_(db), sessionOperator_(std::move(sessionOperator))
{}

QVariant PostingService::run(const QVariantList& args, QMap<int, QVariant>& changedArgs)
{
    // The arguments are bounded and the operator compared before the first query, so a request
    // that fails there costs no database access.
    const PostingRequest request = PostingRequest::fromArguments(args);
    PostingBounds::checkArguments(request);
    PostingAccess::checkOperator(sessionOperator_, request.operatorCode);
    // The branch is loaded for the session's operator, not for the code named in the request, and
    // must be in place before confirm, whose checks all read branch_ or the facts taken from it.
    branch_ = PostingBranch::load(db_, request.branch, request.sessionBranch, sessionOperator_,
                                  request.withdrawalType);
    PostingRules::checkBranches(branch_, request);
    const Outcome outcome = request.reversal ? reverse(request) : confirm(request);
    // A null date means nothing was posted, and the argument is then left as the client sent it.
    if (outcome.movedFrom.isValid())
        changedArgs[PostingRequest::evolutionDateArgument] = outcome.movedFrom.startOfDay();
    return QVariantList{QVariant::fromValue(errorPacket(outcome.errors)), outcome.number};
}

PostingService::Outcome PostingService::confirm(const PostingRequest& request)
{
    if (!request.date.isValid())
        throw platform::Error(QStringLiteral("Data da retirada não informada."));
    std::optional<PostingWithdrawal> posted;
    if (!request.withdrawalNumber.isEmpty()) {
        // The lock comes before the read. In the other order, another request could alter the
        // withdrawal between the read and its replacement, and the ledger would take back lines
        // that are no longer the stored ones.
        PostingNumbers::lockWithdrawal(db_, request.branch, request.withdrawalNumber);
        posted = PostingStore::findByNumber(db_, request.branch, request.withdrawalNumber);
    }
    // An alteration may move the date, so both days matter. With a withdrawal stored on the 10th
    // and sent as the 5th, the facts are taken on the 10th, while the closed inventory is checked
    // from the 5th.
    const QDate lastDay =
        posted ? std::max(request.date, dateOf(posted->header, QStringLiteral("DTMOVIESTQ")))
               : request.date;
    facts_ = branch_.factsOn(lastDay);
    if (!facts_.typeExists)
        throw platform::Error(
            QStringLiteral("Tipo de retirada %1 não cadastrado.").arg(request.withdrawalType));
    // A number that finds nothing must stop here: below this point a missing stored withdrawal
    // means a new one, which would be inserted under fresh numbers.
    if (!request.withdrawalNumber.isEmpty() && !posted)
        throw platform::Error(QStringLiteral("Retirada %1 não encontrada na filial %2.")
                                  .arg(request.withdrawalNumber, request.branch));
    // Points into posted and stays unchanged while the draft is edited. It serves as the reference
    // for the checks and as the source of the lines the ledger takes back.
    const PostingWithdrawal* before = posted ? &*posted : nullptr;
    PostingWithdrawal draft = draftOf(request, before);
    // Comes ahead of the product and place lookups, which put the draft's values into queries.
    checkBounds(draft);
    PostingRules::checkDate(branch_, request.date);
    if (posted)
        PostingRules::checkPostedDate(branch_, *posted);
    PostingRules::checkClosedInventory(
        branch_, request.branch,
        posted ? std::min(request.date, dateOf(posted->header, QStringLiteral("DTMOVIESTQ")))
               : request.date);
    // Must precede checkAgreement and checkComposition: it fills the product cache and
    // composition_. The draft goes first because the composition is read for the first
    // withdrawal's product.
    loadProducts(request, {&draft, before});
    // Also completes the draft, filling blank branches, dates and stock products in the lines, so
    // the place checks, the ledger and the writes below work on full rows.
    checkAgreement(request, draft, before);
    PostingRules::checkComposition(draft, composition_);
    // The places of the stored withdrawal count too, because an alteration also moves stock back
    // at the places it leaves.
    checkPlaces(request, {&draft, before});

    const QString& type = request.withdrawalType;
    const PostingProduct finished =
        product(textOf(draft.header, QStringLiteral("CDPRODUTO")), request.branch, type);
    QList<PostingProduct> components;
    for (const PostingRecord& item : draft.items)
        components << product(textOf(item, QStringLiteral("CDPRODUTO")), request.branch, type);
    QList<PostingError> errors = PostingChecks::productErrors(finished, components);
    // a withdrawal already refused for its products is answered with those errors
    if (errors.isEmpty())
        PostingRules::checkPlacesExist(db_, branch_, request.branch, draft);

    // Stored lines enter with -1 and draft lines with +1, so an alteration moves only the
    // difference: a component raised from 10 to 12 at the same place nets to 2 more. The flag
    // tells entry lines from exit lines.
    StockLedger ledger;
    if (before) {
        for (const PostingRecord& line : before->finished)
            ledger.add(line, true, -1);
        for (const PostingRecord& line : before->items)
            ledger.add(line, false, -1);
    }
    for (const PostingRecord& line : draft.finished)
        ledger.add(line, true, +1);
    for (const PostingRecord& line : draft.items)
        ledger.add(line, false, +1);
    // The stored lines are passed along because taking back an earlier entry can itself turn a
    // balance negative, for a product the draft may no longer contain.
    errors += stockErrors(request, ledger,
                          draft.lines() + (before ? before->lines() : QList<PostingRecord>{}));
    // Leaves before the batch exists, so nothing is written. The number returned is the request's
    // own, empty for a new withdrawal, and the null date tells run that no stock moved.
    if (!errors.isEmpty())
        return {errors, request.withdrawalNumber, {}};

    WriteBatch writes(db_);
    // Replacement works under the draft's numbers and posting branches, which checkAgreement has
    // tied to the stored ones. New numbers are taken only here, so a withdrawal refused by the
    // checks uses none up.
    if (before) {
        PostingStore::replace(writes, draft);
    } else {
        numberNew(draft, request);
        PostingStore::insert(writes, draft, sessionOperator_);
    }
    ledger.write(writes);
    // The rows held in the batch go out here. Since replace has already deleted the old lines,
    // leaving this out would lose them without their successors.
    writes.send();
    leavesPending_ = ledger.leavesPending();
    return {{}, textOf(draft.header, QStringLiteral("NRCTRLMOVEST")), ledger.firstDay()};
}

PostingWithdrawal PostingService::draftOf(const PostingRequest& request,
                                          const PostingWithdrawal* posted)
{
    // Starting from the stored copy keeps the value of each column that the packets do not
    // mention.
    PostingWithdrawal draft = posted ? *posted : PostingWithdrawal{};
    const QString& number = request.withdrawalNumber;
    applyHeaderChanges(draft.header, request.header, posted != nullptr, number);
    applyLineChanges(draft.finished, request.finished,
                     QStringLiteral("Lançamento do produto acabado"), number);
    applyLineChanges(draft.items, request.items, QStringLiteral("Item"), number);

    PostingRecord& header = draft.header;
    // the screen never writes the type into the header: it travels as argument 16
    header.insert(QStringLiteral("CDTIPORETI"), request.withdrawalType);
    // the operator is the session's, and stays the one who first posted it: never the packet's
    header.insert(QStringLiteral("CDOPERADOR"),
                  posted ? textOf(posted->header, QStringLiteral("CDOPERADOR")) : sessionOperator_);
    // Only gaps are filled. A branch that came in the packet or from the stored row stays, and
    // checkAgreement compares it.
    setWhenBlank(header, QStringLiteral("CDFILIMOVI"), request.branch);
    setWhenBlank(header, QStringLiteral("CDFILIALSAID"), request.sessionBranch);
    setWhenBlank(header, QStringLiteral("CDFILIALENTR"), request.sessionBranch);
    return draft;
}

void PostingService::checkAgreement(const PostingRequest& request, PostingWithdrawal& draft,
                                    const PostingWithdrawal* posted)
{
    PostingRecord& header = draft.header;
    // This column is not filled by draftOf, so the header of a new withdrawal has to bring it.
    requireSame(textOf(header, QStringLiteral("CDFILIAL")), request.branch,
                QStringLiteral("Filial da retirada"));
    requireSame(textOf(header, QStringLiteral("CDFILIMOVI")), request.branch,
                QStringLiteral("Filial do movimento"));
    requireSame(textOf(header, QStringLiteral("NRCTRLMOVEST")), request.withdrawalNumber,
                QStringLiteral("Número da retirada"));
    requireSame(textOf(header, QStringLiteral("NRLANESTSAID")), request.exitPosting,
                QStringLiteral("Lançamento de saída"));
    requireSame(textOf(header, QStringLiteral("NRLANESTENTR")), request.entryPosting,
                QStringLiteral("Lançamento de entrada"));
    // An alteration keeps the branches it was first posted in, whatever the session's branch is
    // now: one posted from branch 01 and altered from 02 stays in 01. Its stored lines are found
    // by these branches.
    for (const QString& column : {QStringLiteral("CDFILIALSAID"), QStringLiteral("CDFILIALENTR")}) {
        const QString expected = posted ? textOf(posted->header, column) : request.sessionBranch;
        requireSame(textOf(header, column), expected, QStringLiteral("Filial do lançamento"));
    }
    // an alteration keeps its own postings: lines are replaced under these numbers
    if (posted) {
        // The earlier comparisons tie the draft only to the arguments, and both could name another
        // posting. Comparing with the stored row keeps replace from deleting the lines of that
        // other posting.
        requireSame(request.exitPosting, textOf(posted->header, QStringLiteral("NRLANESTSAID")),
                    QStringLiteral("Lançamento de saída"));
        requireSame(request.entryPosting, textOf(posted->header, QStringLiteral("NRLANESTENTR")),
                    QStringLiteral("Lançamento de entrada"));
    }
    if (dateOf(header, QStringLiteral("DTMOVIESTQ")) != request.date)
        refuse(QStringLiteral("data da retirada difere da data informada."));

    const PostingProduct finished = product(textOf(header, QStringLiteral("CDPRODUTO")),
                                            request.branch, request.withdrawalType);
    // Both sides lose the picture's literals, so "01.002.0003" agrees with "010020003".
    requireSame(bareCode(request.productCode), bareCode(finished.treeCode),
                QStringLiteral("Produto acabado"));
    setWhenBlank(header, QStringLiteral("CDPRODMOVI"), finished.stockProduct);
    requireSame(textOf(header, QStringLiteral("CDPRODMOVI")), finished.stockProduct,
                QStringLiteral("Produto de estoque"));

    // The count is checked first because first() needs a list that is not empty.
    if (draft.finished.size() != 1)
        refuse(QStringLiteral("a retirada deve ter exatamente um lançamento do produto acabado."));
    requireSame(textOf(draft.finished.first(), QStringLiteral("CDPRODUTO")), finished.code,
                QStringLiteral("Produto do lançamento de entrada"));
    // The finished line belongs to the entry posting and the components to the exit posting; each
    // call gets the matching pair of branch and number.
    checkLines(draft.finished, header, textOf(header, QStringLiteral("CDFILIALENTR")),
               request.entryPosting);
    checkLines(draft.items, header, textOf(header, QStringLiteral("CDFILIALSAID")),
               request.exitPosting);
}

void PostingService::checkLines(QList<PostingRecord>& lines, const PostingRecord& header,
                                const QString& postingBranch, const QString& postingNumber)
{
    const QDate day = dateOf(header, QStringLiteral("DTMOVIESTQ"));
    const QString branch = textOf(header, QStringLiteral("CDFILIAL"));
    QSet<QString> sequences;
    for (PostingRecord& line : lines) {
        const QString sequence = textOf(line, QStringLiteral("NRSEQUITEM"));
        // Inserted lines are appended unchecked, so repeats surface here. The set belongs to one
        // call, hence to one posting: the finished line and a component may both be number 1.
        if (sequence.isEmpty() || sequences.contains(sequence))
            refuse(QStringLiteral("item sem número de sequência ou repetido (%1).").arg(sequence));
        sequences.insert(sequence);
        setWhenBlank(line, QStringLiteral("CDFILIAL"), postingBranch);
        setWhenBlank(line, QStringLiteral("CDFILIMOVI"), branch);
        if (line.value(QStringLiteral("DTLANCMOVI")).isNull())
            line.insert(QStringLiteral("DTLANCMOVI"), day);
        requireSame(textOf(line, QStringLiteral("CDFILIAL")), postingBranch,
                    QStringLiteral("Filial do item"));
        requireSame(textOf(line, QStringLiteral("NRLANCESTQ")), postingNumber,
                    QStringLiteral("Lançamento do item"));
        requireSame(textOf(line, QStringLiteral("CDFILIMOVI")), branch,
                    QStringLiteral("Filial do movimento do item"));
        if (dateOf(line, QStringLiteral("DTLANCMOVI")) != day)
            refuse(QStringLiteral("data do item %1 difere da data da retirada.").arg(sequence));
        const double quantity = numberOf(line, QStringLiteral("QTLANCTOEST"));
        // The finite test is needed besides the comparison, since NaN <= 0 is false and would let
        // NaN through. The value only has to be finite; zero is accepted.
        if (!std::isfinite(quantity) || quantity <= 0 ||
            !std::isfinite(numberOf(line, QStringLiteral("VRTOTLANCTO"))))
            refuse(QStringLiteral("quantidade ou valor inválido no item %1.").arg(sequence));
        // Asks with the withdrawal's branch, not the posting's, as confirm and loadProducts do;
        // the cache in product() depends on that.
        const PostingProduct item = product(textOf(line, QStringLiteral("CDPRODUTO")), branch,
                                            textOf(header, QStringLiteral("CDTIPORETI")));
        setWhenBlank(line, QStringLiteral("CDPRODMOVI"), item.stockProduct);
        requireSame(textOf(line, QStringLiteral("CDPRODMOVI")), item.stockProduct,
                    QStringLiteral("Produto de estoque do item"));
    }
}

void PostingService::checkPlaces(const PostingRequest& request,
                                 const QList<const PostingWithdrawal*>& withdrawals)
{
    // Using a set means a place shared by many lines is asked about once.
    std::set<std::pair<QString, QString>> places;
    for (const PostingWithdrawal* withdrawal : withdrawals) {
        if (!withdrawal)
            continue;
        places.insert({textOf(withdrawal->header, QStringLiteral("CDALMOXENTR")),
                       textOf(withdrawal->header, QStringLiteral("CDLCESTENTR"))});
        for (const PostingRecord& line : withdrawal->lines())
            places.insert({textOf(line, QStringLiteral("CDALMOXARIFE")),
                           textOf(line, QStringLiteral("CDLOCALESTOQ"))});
    }
    PostingAccess::checkPlaces(db_, facts_, sessionOperator_, request.branch,
                               {places.begin(), places.end()});
}

QList<PostingError> PostingService::stockErrors(const PostingRequest& request, StockLedger& ledger,
                                                const QList<PostingRecord>& lines)
{
    QList<PostingError> errors = PostingChecks::inventoryErrors(facts_, request.branch);
    // The plan is made even when negative stock is accepted. Acceptance drops only the irregular
    // stock errors; inventory errors are returned either way.
    const QList<StockKey> negative = ledger.plan(db_);
    if (negative.isEmpty() ||
        PostingRules::acceptsIrregularStock(branch_, request.acceptIrregularStock))
        return errors;
    QList<PostingProduct> concerned;
    QSet<QString> seen;
    for (const PostingRecord& line : lines) {
        const QString code = textOf(line, QStringLiteral("CDPRODUTO"));
        const StockKey key = StockLedger::keyOfLine(line);
        const bool turnsNegative =
            std::any_of(negative.cbegin(), negative.cend(), [&](const StockKey& k) {
                // Two keys are equal when neither sorts before the other, so equality here cannot
                // drift from the ordering in StockKeyLess.
                return !StockKeyLess()(k, key) && !StockKeyLess()(key, k);
            });
        // A product that turns negative in two places is reported once.
        if (turnsNegative && !seen.contains(code)) {
            seen.insert(code);
            concerned << product(code, request.branch, request.withdrawalType);
        }
    }
    return errors + PostingChecks::irregularStockErrors(concerned);
}

void PostingService::numberNew(PostingWithdrawal& draft, const PostingRequest& request)
{
    PostingRecord& header = draft.header;
    // The results are read by position, so the order of these entries must match the indexes
    // below. For a new withdrawal both posting branches are the session's, so the same posting
    // counter is asked for two numbers in one call.
    const QStringList numbers = PostingNumbers::take(
        db_, {{request.branch, PostingNumbers::withdrawal},
              {textOf(header, QStringLiteral("CDFILIALENTR")), PostingNumbers::posting},
              {textOf(header, QStringLiteral("CDFILIALSAID")), PostingNumbers::posting}});
    const QString& number = numbers[0];
    const QString& entry = numbers[1];
    const QString& exit = numbers[2];
    header.insert(QStringLiteral("NRCTRLMOVEST"), number);
    header.insert(QStringLiteral("NRLANESTENTR"), entry);
    header.insert(QStringLiteral("NRLANESTSAID"), exit);
    // Lines are tied to their posting by this number, so it must be set before the insert: entry
    // for the finished product, exit for the components.
    for (PostingRecord& line : draft.finished)
        line.insert(QStringLiteral("NRLANCESTQ"), entry);
    for (PostingRecord& line : draft.items)
        line.insert(QStringLiteral("NRLANCESTQ"), exit);
}

// the checks ask for each product in turn: one query reads them all beforehand
void PostingService::loadProducts(const PostingRequest& request,
                                  const QList<const PostingWithdrawal*>& withdrawals)
{
    QStringList codes;
    for (const PostingWithdrawal* withdrawal : withdrawals) {
        if (!withdrawal)
            continue;
        codes << textOf(withdrawal->header, QStringLiteral("CDPRODUTO"));
        for (const PostingRecord& line : withdrawal->lines())
            codes << textOf(line, QStringLiteral("CDPRODUTO"));
    }
    codes.removeDuplicates();
    // QString() compares equal to an empty text, so blank codes are dropped and do not reach the
    // query.
    codes.removeAll(QString());
    if (codes.isEmpty())
        return;
    // The first element is dereferenced without a null test, so callers must pass the draft first;
    // only the later ones may be null.
    PostingProducts read = PostingProducts::load(
        db_, codes, textOf(withdrawals[0]->header, QStringLiteral("CDPRODUTO")), request.branch,
        request.withdrawalType);
    products_.insert(read.byCode);
    composition_ = std::move(read.composition);
}

PostingProduct PostingService::product(const QString& code, const QString& branch,
                                       const QString& type)
{
    // The cache is keyed by code alone, so one service must keep to a single branch and type: a
    // second call with another branch would get the first one's answer. A code that the joint read
    // did not bring is loaded singly. Returning a copy keeps callers independent of later inserts
    // into the hash.
    auto it = products_.find(code);
    if (it == products_.end())
        it = products_.insert(code, PostingProduct::load(db_, code, branch, type));
    return it.value();
}

} // namespace appserver
