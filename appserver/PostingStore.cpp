/*
 * Keeps a withdrawal as one header row and two postings, each with its own LANCTOEST row and
 * lines. The header holds the branch and number of both postings, so reading starts from it and
 * removal takes its keys from it. New rows are added to the caller's WriteBatch, while deletes and
 * updates run at once on the connection, so after an insert or a replace the caller still has to
 * send the batch, within the same transaction.
 */
#include "PostingStore.h"

#include "PacketQuery.h"
#include "WriteBatch.h"

#include <QSqlQuery>
#include <tuple>

namespace appserver::PostingStore {
namespace {

const QString entryKind = QStringLiteral("E");
const QString exitKind = QStringLiteral("S");

QString header(const PostingWithdrawal& withdrawal, const char* column)
{
    return textOf(withdrawal.header, QLatin1String(column));
}

// A posting is identified by branch and number together. Ordering by sequence gives the lines the
// same order on each read.
QList<PostingRecord> postingLines(QSqlDatabase& db, const QString& branch, const QString& number)
{
    return selectRecords(
        db, lineTable(),
        {{QStringLiteral("CDFILIAL"), branch}, {QStringLiteral("NRLANCESTQ"), number}},
        QStringLiteral("NRSEQUITEM"));
}

std::optional<PostingWithdrawal> withLines(QSqlDatabase& db, const QList<PostingRecord>& headers)
{
    // No match and several matches give the same answer, so loose values passed to findWhere yield
    // nothing rather than an arbitrary withdrawal.
    if (headers.size() != 1)
        return std::nullopt;
    PostingWithdrawal withdrawal;
    // Set before the lines are read, because the keys of both postings are taken from this header.
    withdrawal.header = headers.first();
    withdrawal.finished =
        postingLines(db, header(withdrawal, "CDFILIALENTR"), header(withdrawal, "NRLANESTENTR"));
    withdrawal.items =
        postingLines(db, header(withdrawal, "CDFILIALSAID"), header(withdrawal, "NRLANESTSAID"));
    return withdrawal;
}

// the entry and the exit posting headers, by one statement
void insertPostingHeaders(WriteBatch& batch, const PostingWithdrawal& withdrawal,
                          const QString& operatorCode)
{
    QVariantList values;
    const QDate day = dateOf(withdrawal.header, QStringLiteral("DTMOVIESTQ"));
    // Each pass appends five values in the order of the statement's columns, entry first, which
    // gives the ten that the two rows of placeholders take. A column added to the statement needs
    // its value here in the same position.
    for (const auto& [branch, number, kind] :
         {std::tuple(header(withdrawal, "CDFILIALENTR"), header(withdrawal, "NRLANESTENTR"),
                     entryKind),
          std::tuple(header(withdrawal, "CDFILIALSAID"), header(withdrawal, "NRLANESTSAID"),
                     exitKind)}) {
        values << branch << number << day << kind << operatorCode;
    }
    batch.add(QStringLiteral("INSERT INTO LANCTOEST (CDFILIAL, NRLANCESTQ, DTLANCESTQ, IDTIPOLANC,"
                             " CDOPERADOR) VALUES (?, ?, ?, ?, ?), (?, ?, ?, ?, ?)"),
              values, QStringLiteral("Falha ao gravar LANCTOEST"));
}

void insertLines(WriteBatch& batch, const PostingWithdrawal& withdrawal)
{
    // One call serves both postings, since each line already carries its own branch and posting
    // number.
    insertRecords(batch, lineTable(), withdrawal.lines());
}

void removeLines(QSqlDatabase& db, const QString& branch, const QString& number)
{
    runQuery(
        db, QStringLiteral("DELETE FROM ITLANCTOEST WHERE CDFILIAL = :branch AND NRLANCESTQ = :nr"),
        {{QStringLiteral(":branch"), branch}, {QStringLiteral(":nr"), number}});
}

// The key is the withdrawal's own branch and number, which are separate from those of its
// postings.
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

std::optional<PostingWithdrawal> findWhere(QSqlDatabase& db, const QVariantMap& header)
{
    return withLines(db, selectRecords(db, withdrawalTable(), header));
}

// The numbers must already be in the header and in the lines, as numberNew leaves them. The
// posting headers are added ahead of the lines that name them, and the withdrawal that names both
// postings comes last.
void insert(WriteBatch& batch, const PostingWithdrawal& withdrawal, const QString& operatorCode)
{
    insertPostingHeaders(batch, withdrawal, operatorCode);
    insertLines(batch, withdrawal);
    insertRecords(batch, withdrawalTable(), {withdrawal.header});
}

// the removals run at once, before the held inserts of the same rows
void replace(WriteBatch& batch, const PostingWithdrawal& withdrawal)
{
    QSqlDatabase& db = batch.db();
    const QDate day = dateOf(withdrawal.header, QStringLiteral("DTMOVIESTQ"));
    // The keys come from the new header, so its posting branches and numbers must still be the
    // stored ones; otherwise the old lines would stay behind.
    for (const auto& [branch, number] :
         {std::pair(header(withdrawal, "CDFILIALENTR"), header(withdrawal, "NRLANESTENTR")),
          std::pair(header(withdrawal, "CDFILIALSAID"), header(withdrawal, "NRLANESTSAID"))}) {
        removeLines(db, branch, number);
        // The posting's row is updated, not replaced, so it keeps its operator and only follows
        // the withdrawal to its new date.
        runQuery(db,
                 QStringLiteral("UPDATE LANCTOEST SET DTLANCESTQ = :day"
                                " WHERE CDFILIAL = :branch AND NRLANCESTQ = :nr"),
                 {{QStringLiteral(":day"), day},
                  {QStringLiteral(":branch"), branch},
                  {QStringLiteral(":nr"), number}});
    }
    insertLines(batch, withdrawal);
    // This delete takes effect before the line inserts above it, which are only held, and before
    // the new header, which has the same key.
    removeHeader(db, withdrawal);
    insertRecords(batch, withdrawalTable(), {withdrawal.header});
}

void remove(QSqlDatabase& db, const PostingWithdrawal& withdrawal)
{
    // Takes effect at once, with no batch to send. The keys are read from the given withdrawal, so
    // it should be as stored, not a draft. Each posting loses its lines before its own row, and
    // the header goes last.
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
