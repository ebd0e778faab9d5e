/*
 * Hands out document numbers from counters kept per branch and kind in SEQUENCIA, and takes the
 * lock that serialises calls on one withdrawal. An upsert moves the counter and returns its new
 * value; the number is then looked up in the table that stores such numbers and passed over if a
 * row already holds it. `take` does this for many numbers at once and falls back to `next` for
 * those found taken.
 */
#include "PostingNumbers.h"

#include "PacketQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <platform/data/Abort.h>

namespace appserver::PostingNumbers {
namespace {

// A kind other than `withdrawal` is looked up as a posting number. Both texts bind the branch
// first and the number second, so callers bind alike for either kind.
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

// Pads to ten digits: 42 gives "0000000042". A longer number is not cut.
QString numberText(qlonglong number)
{
    return QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0'));
}

// which of the numbers rows already hold, by one query
QList<bool> takenAmong(QSqlDatabase& db, const QList<std::pair<QString, QString>>& wanted,
                       const QStringList& numbers)
{
    QStringList parts;
    // Each part returns its own index in `wanted`, so a row that comes back tells which number is
    // taken; a free number gives no row and stays false.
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

} // namespace

void lockWithdrawal(QSqlDatabase& db, const QString& branch, const QString& number)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return;
    // The second key is a hash, so two different withdrawals may share it; they then merely wait
    // for each other. The lock has no release call because PostgreSQL drops it at commit or
    // rollback.
    runQuery(db,
             QStringLiteral("SELECT pg_advisory_xact_lock(5959001, hashtext(:branch || '/' ||"
                            " :number))"),
             {{QStringLiteral(":branch"), branch}, {QStringLiteral(":number"), number}});
}

QString next(QSqlDatabase& db, const QString& branch, const QString& kind)
{
    const QVariantMap key{{QStringLiteral(":branch"), branch}, {QStringLiteral(":kind"), kind}};
    // Each turn moves the counter on by one and ends at the first free number: with NRULTIMO at 7
    // and number 8 already in a row, it draws 8, rejects it and returns 9.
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

// `wanted` needs at least one entry, since the insert is built from one VALUES row per sequence.
QStringList take(QSqlDatabase& db, const QList<std::pair<QString, QString>>& wanted)
{
    // one row per sequence, moved by the count of numbers it gives
    QList<std::pair<QString, QString>> sequences;
    QList<int> counts;
    for (const auto& key : wanted) {
        const qsizetype at = sequences.indexOf(key);
        // Repeated keys are merged into a count because PostgreSQL refuses an ON CONFLICT DO
        // UPDATE that touches the same row twice in one statement.
        if (at < 0) {
            sequences.append(key);
            counts.append(1);
        } else {
            ++counts[at];
        }
    }
    QStringList rows;
    for (qsizetype i = 0; i < sequences.size(); ++i)
        rows << QStringLiteral("(?, ?, ?)");
    SqlStatement last(
        db, QStringLiteral("INSERT INTO SEQUENCIA (CDFILIAL, CDSEQUENCIA, NRULTIMO) VALUES %1"
                           " ON CONFLICT (CDFILIAL, CDSEQUENCIA) DO UPDATE"
                           " SET NRULTIMO = SEQUENCIA.NRULTIMO + excluded.NRULTIMO"
                           " RETURNING CDFILIAL, CDSEQUENCIA, NRULTIMO")
                .arg(rows.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < sequences.size(); ++i) {
        last.add(sequences[i].first);
        last.add(sequences[i].second);
        last.add(counts[i]);
    }
    last.exec();
    QList<qlonglong> nextOf(sequences.size(), 0); // the first number each sequence gives
    qsizetype answered = 0;
    while (last.next()) {
        // RETURNING promises no order, so each row is matched to its sequence by branch and kind
        // instead of by position.
        const qsizetype at =
            sequences.indexOf({last.value(0).toString(), last.value(1).toString()});
        if (at < 0)
            break;
        // The returned value is the last number of the block: a counter at 10 asked for 3 comes
        // back as 13, and the first number is 13 - 3 + 1 = 11.
        nextOf[at] = last.value(2).toLongLong() - counts[at] + 1;
        ++answered;
    }
    // A sequence without an answer would still have 0 as its first number, so the call fails
    // before any number is given out.
    if (answered != sequences.size())
        throw platform::Error(QStringLiteral("Sequências de numeração indisponíveis."));

    QStringList numbers;
    // The increment walks through the block in the order asked: 11, 12, 13 for three entries of
    // the same key.
    for (const auto& key : wanted)
        numbers << numberText(nextOf[sequences.indexOf(key)]++);
    const QList<bool> taken = takenAmong(db, wanted, numbers);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // The counter already stands past the whole block, so `next` cannot return a number given
        // to another entry of this call.
        if (taken[i])
            numbers[i] = next(db, wanted[i].first, wanted[i].second);
    }
    return numbers;
}

} // namespace appserver::PostingNumbers
