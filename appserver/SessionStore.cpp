/*
 * Keeps operators' sessions in the SESSAO table, with a short-lived copy in memory that spares a
 * query on most calls. open issues a random token and stores its hash; operatorFor turns the token
 * back into an operator and renews its time of last use; close and the limit per operator delete
 * sessions. The table is what servers on the same database share, while known_ belongs to this
 * object and is guarded by mutex_.
 */
#include "SessionStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

// how long a token confirmed by the database is taken from memory: another server of the same
// database learns of nothing but expiry, so this only bounds how stale a decision may be
constexpr qint64 trustMs = 5000;
// a use refreshes the stored time at most this often (less for very short idle times)
constexpr qint64 longestTouchIntervalMs = 60000;
// remembered tokens beyond this are swept of the ones no longer trusted
constexpr qsizetype sweepAbove = 1000;

// Both the table and the memory are keyed by this hash, so the token itself is never stored.
QString tokenHash(const QString& token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void run(QSqlQuery& query)
{
    if (!query.exec())
        throw platform::Error(query.lastError().text());
}

} // namespace

// With an idle time of 30 minutes a quarter would be 450000 ms, so the 60000 ms cap applies; with
// 2 minutes the interval is 30000 ms. Staying well below the idle time keeps a session in use from
// expiring between two updates.
SessionStore::SessionStore(qint64 idleTimeoutMs, int perOperator)
    : idleTimeoutMs_(idleTimeoutMs),
      touchIntervalMs_(std::min(longestTouchIntervalMs, idleTimeoutMs / 4)),
      perOperator_(perOperator)
{}

QString SessionStore::open(QSqlDatabase& db, const QString& operatorCode)
{
    // The 32 bytes are filled as eight 32-bit numbers from the system's generator and give a token
    // of 43 characters that can stand in a URL.
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    const QString token = QString::fromLatin1(
        random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    // Each opening also clears the expired sessions of all operators, by the same limit that
    // operatorFor applies.
    QSqlQuery purge(db);
    purge.prepare(QStringLiteral("DELETE FROM SESSAO WHERE DTULTIMOUSO < ?"));
    purge.addBindValue(now - idleTimeoutMs_);
    run(purge);

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO SESSAO (DSTOKENHASH, CDOPERADOR, DTULTIMOUSO) VALUES (?, ?, ?)"));
    insert.addBindValue(tokenHash(token));
    insert.addBindValue(operatorCode);
    insert.addBindValue(now);
    run(insert);
    // Runs after the insert so that the new session counts towards the limit.
    endOldestBeyondLimit(db, operatorCode);
    return token;
}

bool SessionStore::close(QSqlDatabase& db, const QString& token)
{
    if (token.isEmpty())
        return false;
    const QString hash = tokenHash(token);
    // Without this, the token could still be accepted from memory for up to trustMs after its row
    // is gone.
    forget(hash);
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM SESSAO WHERE DSTOKENHASH = ?"));
    remove.addBindValue(hash);
    run(remove);
    return remove.numRowsAffected() > 0;
}

// Walks the sessions from the latest used to the oldest and ends those past the limit: with a
// limit of 2 and last uses at 300, 200 and 100, the one at 100 ends.
void SessionStore::endOldestBeyondLimit(QSqlDatabase& db, const QString& operatorCode)
{
    QSqlQuery sessions(db);
    sessions.prepare(QStringLiteral(
        "SELECT DSTOKENHASH FROM SESSAO WHERE CDOPERADOR = ? ORDER BY DTULTIMOUSO DESC"));
    sessions.addBindValue(operatorCode);
    run(sessions);
    QStringList ended;
    for (int kept = 0; sessions.next(); ++kept)
        if (kept >= perOperator_)
            ended << sessions.value(0).toString();
    // The hashes are collected first and the SELECT is closed, so no deletion runs while its
    // result is still open.
    sessions.finish();
    for (const QString& hash : std::as_const(ended)) {
        forget(hash);
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM SESSAO WHERE DSTOKENHASH = ?"));
        remove.addBindValue(hash);
        run(remove);
    }
}

std::optional<QString> SessionStore::operatorFor(QSqlDatabase& db, const QString& token)
{
    if (token.isEmpty())
        return std::nullopt;
    const QString hash = tokenHash(token);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::optional<Known> known = remembered(hash, now);
    if (!known) {
        QSqlQuery query(db);
        query.prepare(
            QStringLiteral("SELECT CDOPERADOR, DTULTIMOUSO FROM SESSAO WHERE DSTOKENHASH = ?"));
        query.addBindValue(hash);
        run(query);
        if (!query.next())
            return std::nullopt;
        known = Known{query.value(0).toString(), query.value(1).toLongLong(), now};
        query.finish();
    }
    // Applies to remembered sessions as well, so memory never outlasts the idle time. The expired
    // row stays until a later open purges it.
    if (now - known->storedUse > idleTimeoutMs_)
        return std::nullopt;
    if (now - known->storedUse > touchIntervalMs_) {
        QSqlQuery touch(db);
        touch.prepare(QStringLiteral("UPDATE SESSAO SET DTULTIMOUSO = ? WHERE DSTOKENHASH = ?"));
        touch.addBindValue(now);
        touch.addBindValue(hash);
        run(touch);
        known->storedUse = now;
    }
    // checkedAt keeps the time of the database read, so frequent use does not prolong the trust:
    // after trustMs the table is asked again and a session ended elsewhere is noticed.
    remember(hash, *known, now);
    return known->operatorCode;
}

// Returns a copy, so the caller can work on it after the lock is released.
std::optional<SessionStore::Known> SessionStore::remembered(const QString& hash, qint64 now)
{
    const std::lock_guard lock(mutex_);
    const auto it = known_.constFind(hash);
    if (it == known_.cend() || now - it->checkedAt > trustMs)
        return std::nullopt;
    return *it;
}

void SessionStore::forget(const QString& hash)
{
    const std::lock_guard lock(mutex_);
    known_.remove(hash);
}

void SessionStore::remember(const QString& hash, const Known& known, qint64 now)
{
    const std::lock_guard lock(mutex_);
    // Entries past their trust are harmless, as remembered ignores them; the sweep only limits
    // memory. The map can exceed the threshold while its entries are all still trusted.
    if (known_.size() > sweepAbove)
        known_.removeIf(
            [now](const auto& entry) { return now - entry.value().checkedAt > trustMs; });
    known_.insert(hash, known);
}

} // namespace appserver
