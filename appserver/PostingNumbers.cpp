/*
 * Hands out the numbers of withdrawals and stock postings from counters kept in a table, one
 * counter for each branch and kind. A counter is moved first and the number it gives is then
 * looked up among the existing rows; one already in use is dropped and the counter moved again.
 * Single numbers come from next(), batches from take(), which moves each counter once by the whole
 * count it needs. The counters are ordinary rows, so a rollback of the caller's transaction also
 * undoes their steps.
 */
#include "PostingNumbers.h"

#include "PacketQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <platform/data/Abort.h>

namespace appserver::PostingNumbers {
namespace {

// Both texts take the branch first and the number second, and the callers bind in that order.
QString takenCondition(const QString& kind)
{
    return kind == withdrawal
               ? QStringLiteral(
                     "SELECT 1 FROM RETIPRODACAB WHERE CDFILIAL = ? AND NRCTRLMOVEST = ?")
               : QStringLiteral("SELECT 1 FROM LANCTOEST WHERE CDFILIAL = ? AND NRLANCESTQ = ?");
}

// a number already taken by a row the sequence does not know of (older data) is skipped
bool isTaken(QSqlDatabase& db, const QString& branch, const QString& kind, const QString& number)
{
    SqlStatement query(db, takenCondition(kind));
    query.add(branch);
    query.add(number);
    query.exec();
    return query.next();
}

QString numberText(qlonglong number)
{
    // Pads to ten digits without cutting longer numbers: 42 becomes "0000000042", while
    // 12345678901 keeps its eleven digits.
    return QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0'));
}

// which of the numbers rows already hold, by one query
QList<bool> takenAmong(QSqlDatabase& db, const QList<std::pair<QString, QString>>& wanted,
                       const QStringList& numbers)
{
    QStringList parts;
    // Each wanted number gets its own SELECT that returns its index when a row holds it, so free
    // numbers return nothing and stay false in the list.
    for (qsizetype i = 0; i < wanted.size(); ++i)
        parts << QStringLiteral("SELECT %1 FROM (%2) T%1")
                     .arg(i)
                     .arg(takenCondition(wanted[i].second));
    SqlStatement query(db, parts.join(QStringLiteral(" UNION ALL ")));
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        query.add(wanted[i].first);
        query.add(numbers[i]);
    }
    query.exec();
    QList<bool> taken(wanted.size(), false);
    while (query.next())
        taken[query.value(0).toInt()] = true;
    return taken;
}

// The wanted numbers' sequences, in the order first wanted (the order their rows are locked in),
// each with the count of numbers it gives.
struct Sequences {
    QList<std::pair<QString, QString>> keys;
    QList<int> counts;

    // Merging repeats keeps each counter to a single row of the upsert; PostgreSQL refuses an ON
    // CONFLICT update that touches the same row twice. For wanted A, B, A the keys are A, B and
    // the counts 2, 1.
    explicit Sequences(const QList<std::pair<QString, QString>>& wanted)
    {
        for (const auto& key : wanted) {
            const qsizetype at = keys.indexOf(key);
            if (at < 0) {
                keys.append(key);
                counts.append(1);
            } else {
                ++counts[at];
            }
        }
    }
};

// The count travels in the NRULTIMO column of the proposed row. A new counter starts at that
// count, and an existing one grows by it: 10 with a count of 2 returns 12.
const QString sequenceUpsert =
    QStringLiteral("INSERT INTO SEQUENCIA (CDFILIAL, CDSEQUENCIA, NRULTIMO) VALUES %1"
                   " ON CONFLICT (CDFILIAL, CDSEQUENCIA) DO UPDATE"
                   " SET NRULTIMO = SEQUENCIA.NRULTIMO + excluded.NRULTIMO"
                   " RETURNING CDFILIAL, CDSEQUENCIA, NRULTIMO");

void bindSequences(SqlStatement& statement, const Sequences& sequences)
{
    for (qsizetype i = 0; i < sequences.keys.size(); ++i) {
        statement.add(sequences.keys[i].first);
        statement.add(sequences.keys[i].second);
        statement.add(sequences.counts[i]);
    }
}

QString sequenceRows(const Sequences& sequences)
{
    return QStringList(sequences.keys.size(), QStringLiteral("(?, ?, ?)"))
        .join(QStringLiteral(", "));
}

// a number already held by older rows gives way to the sequence's next free one
void skipTaken(QSqlDatabase& db, const QList<std::pair<QString, QString>>& wanted,
               QStringList& numbers, const QList<bool>& taken)
{
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (taken[i])
            numbers[i] = next(db, wanted[i].first, wanted[i].second);
    }
}

// On PostgreSQL one statement moves the sequences and tells which of the numbers rows already
// hold: each wanted number is its sequence's new last less the count it gives, plus its place
// among that sequence's numbers.
QStringList takePostgresql(QSqlDatabase& db, const QList<std::pair<QString, QString>>& wanted)
{
    const Sequences sequences(wanted);
    QStringList numbered;
    QList<int> placeIn(sequences.keys.size(), 0);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const qsizetype at = sequences.keys.indexOf(wanted[i]);
        // The tuple holds the index, branch, kind, place within the counter and count. If a
        // counter now stands at 12 after giving 2, places 0 and 1 become 12 - 2 + 1 + 0 = 11 and
        // 12.
        numbered << QStringLiteral("(%1, CAST(? AS TEXT), CAST(? AS TEXT), %2, %3)")
                        .arg(i)
                        .arg(placeIn[at]++)
                        .arg(sequences.counts[at]);
    }
    // LPAD would cut a text longer than its target length, so GREATEST widens the target and the
    // result matches numberText().
    SqlStatement take(
        db,
        QStringLiteral(
            "WITH S AS (%1), W(i, b, k, o, n) AS (VALUES %2),"
            " N AS (SELECT W.i, W.b, W.k, CAST(S.NRULTIMO - W.n + 1 + W.o AS TEXT) AS v FROM W"
            " JOIN S ON S.CDFILIAL = W.b AND S.CDSEQUENCIA = W.k),"
            " T AS (SELECT N.i, N.b, N.k, LPAD(N.v, GREATEST(10, LENGTH(N.v)), '0') AS t FROM N)"
            " SELECT T.i, T.t, CASE WHEN T.k = '%3' THEN EXISTS (SELECT 1 FROM RETIPRODACAB R"
            " WHERE R.CDFILIAL = T.b AND R.NRCTRLMOVEST = T.t) ELSE EXISTS (SELECT 1 FROM"
            " LANCTOEST L WHERE L.CDFILIAL = T.b AND L.NRLANCESTQ = T.t) END FROM T")
            .arg(sequenceUpsert.arg(sequenceRows(sequences)), numbered.join(QStringLiteral(", ")),
                 withdrawal));
    // The upsert stands first in the statement, so its values are bound before those of the wanted
    // list.
    bindSequences(take, sequences);
    for (const auto& [branch, kind] : wanted) {
        take.add(branch);
        take.add(kind);
    }
    take.exec();
    QStringList numbers(wanted.size());
    QList<bool> taken(wanted.size(), false);
    qsizetype answered = 0;
    while (take.next()) {
        // Rows may come back in a different order, so the index each one carries puts it in its
        // place.
        const int i = take.value(0).toInt();
        numbers[i] = take.value(1).toString();
        taken[i] = take.value(2).toBool();
        ++answered;
    }
    // A wanted number that found no counter in the join would leave an empty text in the list, so
    // a short answer stops the posting.
    if (answered != wanted.size())
        throw platform::Error(QStringLiteral("Sequências de numeração indisponíveis."));
    skipTaken(db, wanted, numbers, taken);
    return numbers;
}

} // namespace

// Makes transactions working on the same withdrawal wait for one another. The lock is freed when
// the transaction ends, so it must be taken inside the one that does the work. Other drivers get
// no lock here. The slash keeps branch 01 with number 23 apart from branch 012 with number 3; two
// withdrawals whose hashes coincide merely wait for each other.
void lockWithdrawal(QSqlDatabase& db, const QString& branch, const QString& number)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return;
    runQuery(db,
             QStringLiteral("SELECT pg_advisory_xact_lock(5959001, hashtext(:branch || '/' ||"
                            " :number))"),
             {{QStringLiteral(":branch"), branch}, {QStringLiteral(":number"), number}});
}

QString next(QSqlDatabase& db, const QString& branch, const QString& kind)
{
    const QVariantMap key{{QStringLiteral(":branch"), branch}, {QStringLiteral(":kind"), kind}};
    // Each round moves the counter on by one, so a run of numbers in use is stepped over until a
    // free one turns up.
    for (;;) {
        // one statement takes the number: the first of a branch starts the sequence at 1
        SqlStatement last = runQuery(
            db,
            QStringLiteral(
                "INSERT INTO SEQUENCIA (CDFILIAL, CDSEQUENCIA, NRULTIMO) VALUES (:branch, :kind, 1)"
                " ON CONFLICT (CDFILIAL, CDSEQUENCIA) DO UPDATE SET NRULTIMO = SEQUENCIA.NRULTIMO "
                "+ 1"
                " RETURNING NRULTIMO"),
            key);
        if (!last.next())
            throw platform::Error(
                QStringLiteral("Sequência %1 da filial %2 indisponível.").arg(kind, branch));
        const QString number = numberText(last.value(0).toLongLong());
        if (!isTaken(db, branch, kind, number))
            return number;
    }
}

// Answers one number for each entry of wanted, in the same order. The list must not be empty, as
// the SQL would then have a VALUES clause without rows.
QStringList take(QSqlDatabase& db, const QList<std::pair<QString, QString>>& wanted)
{
    if (isPostgresql(db))
        return takePostgresql(db, wanted);
    const Sequences sequences(wanted);
    SqlStatement last(db, sequenceUpsert.arg(sequenceRows(sequences)));
    bindSequences(last, sequences);
    last.exec();
    QList<qlonglong> nextOf(sequences.keys.size(), 0); // the first number each sequence gives
    qsizetype answered = 0;
    while (last.next()) {
        // Counters are matched by their returned key, not by row order. An unknown key ends the
        // loop early, and the count below then raises the error.
        const qsizetype at =
            sequences.keys.indexOf({last.value(0).toString(), last.value(1).toString()});
        if (at < 0)
            break;
        // The returned value is the last number of the block: 12 with a count of 2 makes 11 the
        // first.
        nextOf[at] = last.value(2).toLongLong() - sequences.counts[at] + 1;
        ++answered;
    }
    if (answered != sequences.keys.size())
        throw platform::Error(QStringLiteral("Sequências de numeração indisponíveis."));

    QStringList numbers;
    // The increment gives repeated keys consecutive numbers, so A, B, A takes A's first, B's first
    // and A's second.
    for (const auto& key : wanted)
        numbers << numberText(nextOf[sequences.keys.indexOf(key)]++);
    skipTaken(db, wanted, numbers, takenAmong(db, wanted, numbers));
    return numbers;
}

} // namespace appserver::PostingNumbers
