/*
 * Reads and writes a withdrawal as one header row plus two stock postings, an entry for the
 * finished product and an exit for the items. Each posting has a header in LANCTOEST and its lines
 * in ITLANCTOEST. The withdrawal's header holds the branch and number of both postings, and the
 * lines are found through these four values. insert(), replace() and remove() run several
 * statements without opening a transaction, so the caller must hold one.
 */
#include "PostingStore.h"

#include "PacketQuery.h"

#include <QSqlQuery>
#include <tuple>

namespace appserver::PostingStore {
namespace {

// The values of IDTIPOLANC that tell the two postings of a withdrawal apart.
const QString entryKind = QStringLiteral("E");
const QString exitKind = QStringLiteral("S");

QString header(const PostingWithdrawal& withdrawal, const char* column)
{
    return textOf(withdrawal.header, QLatin1String(column));
}

// A posting is identified by its branch and number together, so both are part of the filter.
QList<PostingRecord> postingLines(QSqlDatabase& db, const QString& branch, const QString& number)
{
    return selectRecords(
        db, lineTable(),
        {{QStringLiteral("CDFILIAL"), branch}, {QStringLiteral("NRLANCESTQ"), number}},
        QStringLiteral("NRSEQUITEM"));
}

// Anything but a single match gives nullopt, so a caller never receives one of several candidates.
// The lines are then read from the postings named in that header: entry lines become finished,
// exit lines become items.
std::optional<PostingWithdrawal> withLines(QSqlDatabase& db, const QList<PostingRecord>& headers)
{
    if (headers.size() != 1)
        return std::nullopt;
    PostingWithdrawal withdrawal;
    withdrawal.header = headers.first();
    withdrawal.finished =
        postingLines(db, header(withdrawal, "CDFILIALENTR"), header(withdrawal, "NRLANESTENTR"));
    withdrawal.items =
        postingLines(db, header(withdrawal, "CDFILIALSAID"), header(withdrawal, "NRLANESTSAID"));
    return withdrawal;
}

// the entry and the exit posting headers, by one statement
void insertPostingHeaders(QSqlDatabase& db, const PostingWithdrawal& withdrawal,
                          const QString& operatorCode)
{
    // Two rows of five placeholders, bound by position. The loops below must add ten values in
    // exactly the order of the columns, the entry row first.
    SqlStatement insert(
        db, QStringLiteral("INSERT INTO LANCTOEST (CDFILIAL, NRLANCESTQ, DTLANCESTQ, IDTIPOLANC,"
                           " CDOPERADOR) VALUES (?, ?, ?, ?, ?), (?, ?, ?, ?, ?)"));
    const QDate day = dateOf(withdrawal.header, QStringLiteral("DTMOVIESTQ"));
    for (const auto& [branch, number, kind] :
         {std::tuple(header(withdrawal, "CDFILIALENTR"), header(withdrawal, "NRLANESTENTR"),
                     entryKind),
          std::tuple(header(withdrawal, "CDFILIALSAID"), header(withdrawal, "NRLANESTSAID"),
                     exitKind)}) {
        for (const QVariant& value : {QVariant(branch), QVariant(number), QVariant(day),
                                      QVariant(kind), QVariant(operatorCode)})
            insert.add(value);
    }
    insert.exec(QStringLiteral("Falha ao gravar LANCTOEST"));
}

// Entry and exit lines go in together: each one already carries the branch and number of its
// posting.
void insertLines(QSqlDatabase& db, const PostingWithdrawal& withdrawal)
{
    insertRecords(db, lineTable(), withdrawal.lines());
}

// Leaves the posting's header in LANCTOEST, which replace() keeps and remove() deletes itself.
void removeLines(QSqlDatabase& db, const QString& branch, const QString& number)
{
    runQuery(
        db, QStringLiteral("DELETE FROM ITLANCTOEST WHERE CDFILIAL = :branch AND NRLANCESTQ = :nr"),
        {{QStringLiteral(":branch"), branch}, {QStringLiteral(":nr"), number}});
}

void removeHeader(QSqlDatabase& db, const PostingWithdrawal& withdrawal)
{
    runQuery(
        db,
        QStringLiteral("DELETE FROM RETIPRODACAB WHERE CDFILIAL = :branch AND NRCTRLMOVEST = :nr"),
        {{QStringLiteral(":branch"), header(withdrawal, "CDFILIAL")},
         {QStringLiteral(":nr"), header(withdrawal, "NRCTRLMOVEST")}});
}

} // namespace

std::optional<PostingWithdrawal> findByNumber(QSqlDatabase& db, const QString& branch,
                                              const QString& number)
{
    return withLines(db, selectRecords(db, withdrawalTable(),
                                       {{QStringLiteral("CDFILIAL"), branch},
                                        {QStringLiteral("NRCTRLMOVEST"), number}}));
}

// Finds a withdrawal whose own number is not at hand. Both posting numbers must match within the
// withdrawal's branch.
std::optional<PostingWithdrawal> findByPostings(QSqlDatabase& db, const QString& branch,
                                                const QString& exitPosting,
                                                const QString& entryPosting)
{
    return withLines(db, selectRecords(db, withdrawalTable(),
                                       {{QStringLiteral("CDFILIAL"), branch},
                                        {QStringLiteral("NRLANESTSAID"), exitPosting},
                                        {QStringLiteral("NRLANESTENTR"), entryPosting}}));
}

// All numbers must be set in the header and the lines beforehand. The withdrawal's row goes in
// last, after the postings it names.
void insert(QSqlDatabase& db, const PostingWithdrawal& withdrawal, const QString& operatorCode)
{
    insertPostingHeaders(db, withdrawal, operatorCode);
    insertLines(db, withdrawal);
    insertRecords(db, withdrawalTable(), {withdrawal.header});
}

// Lines and withdrawal header are deleted and written anew, so no comparison with the stored rows
// is needed. The posting headers are only updated with the new day and so keep their operator and
// kind. The header passed in must carry the posting branches and numbers already stored, because
// the old lines are deleted by them.
void replace(QSqlDatabase& db, const PostingWithdrawal& withdrawal)
{
    const QDate day = dateOf(withdrawal.header, QStringLiteral("DTMOVIESTQ"));
    for (const auto& [branch, number] :
         {std::pair(header(withdrawal, "CDFILIALENTR"), header(withdrawal, "NRLANESTENTR")),
          std::pair(header(withdrawal, "CDFILIALSAID"), header(withdrawal, "NRLANESTSAID"))}) {
        removeLines(db, branch, number);
        runQuery(db,
                 QStringLiteral("UPDATE LANCTOEST SET DTLANCESTQ = :day"
                                " WHERE CDFILIAL = :branch AND NRLANCESTQ = :nr"),
                 {{QStringLiteral(":day"), day},
                  {QStringLiteral(":branch"), branch},
                  {QStringLiteral(":nr"), number}});
    }
    // Stands after the loop because it writes the lines of both postings: inside it, the second
    // pass would delete lines just inserted.
    insertLines(db, withdrawal);
    removeHeader(db, withdrawal);
    insertRecords(db, withdrawalTable(), {withdrawal.header});
}

// Needs only the withdrawal's header, as the lines are deleted by posting. For each posting the
// lines go before the row they belong to, and the withdrawal's row goes last.
void remove(QSqlDatabase& db, const PostingWithdrawal& withdrawal)
{
    for (const auto& [branch, number] :
         {std::pair(header(withdrawal, "CDFILIALENTR"), header(withdrawal, "NRLANESTENTR")),
          std::pair(header(withdrawal, "CDFILIALSAID"), header(withdrawal, "NRLANESTSAID"))}) {
        removeLines(db, branch, number);
        runQuery(
            db,
            QStringLiteral("DELETE FROM LANCTOEST WHERE CDFILIAL = :branch AND NRLANCESTQ = :nr"),
            {{QStringLiteral(":branch"), branch}, {QStringLiteral(":nr"), number}});
    }
    removeHeader(db, withdrawal);
}

} // namespace appserver::PostingStore
