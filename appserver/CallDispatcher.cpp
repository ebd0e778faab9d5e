/*
 * Takes a remote call from the method lookup through the argument check to its JSON bytes, along
 * one of two paths. A reading method runs without a WriteTransaction and may hand its answer over
 * in pieces. A writing method runs inside one, and when the call has a key, the key's row in
 * CHAMADAIDEMP is claimed, given the answer and committed together with the method's own writes.
 * An exception before the commit therefore leaves neither the writes nor the claim, and the key
 * can be used again.
 */
#include "CallDispatcher.h"

#include "CallError.h"
#include "PacketQuery.h"
#include "WriteTransaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <platform/data/WireValue.h>

namespace appserver {
namespace {

constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;
// purging scans the table: once an hour is enough for a retention counted in days
constexpr qint64 purgeEveryMs = 60 * 60 * 1000;

// what identifies a request for its key: the method and its arguments as they travel
QString fingerprint(const QString& module, const QString& method, const QVariantList& args)
{
    // Module and method are lowercased, so a repeat that differs only in their case still matches.
    // The hash has a fixed length of 64 hex digits, however large the arguments are.
    QByteArray wire;
    platform::data::appendWire(wire, args);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(module.toLower().toUtf8());
    hash.addData("/");
    hash.addData(method.toLower().toUtf8());
    hash.addData("/");
    hash.addData(wire);
    return QString::fromLatin1(hash.result().toHex());
}

// false when the key is already held (its record is then read instead)
bool claimKey(QSqlDatabase& db, const QString& operatorCode, const QString& key,
              const QString& request)
{
    // DSRESPOSTA is left out here and stays null until storeAnswer fills it; storedCall tells a
    // running call from a finished one by that null.
    SqlStatement insert(db, QStringLiteral("INSERT INTO CHAMADAIDEMP (CDOPERADOR, CDCHAVE,"
                                           " DTREGISTRO, DSPEDIDO) VALUES (?, ?, ?, ?)"));
    insert.add(operatorCode);
    insert.add(key);
    insert.add(QDateTime::currentMSecsSinceEpoch());
    insert.add(request);
    return insert.tryExec();
}

struct StoredCall {
    QString request;
    std::optional<QByteArray> answer; ///< nothing while the first call is still running
};

std::optional<StoredCall> storedCall(QSqlDatabase& db, const QString& operatorCode,
                                     const QString& key)
{
    SqlStatement query =
        runQuery(db,
                 QStringLiteral("SELECT DSPEDIDO, DSRESPOSTA FROM CHAMADAIDEMP "
                                "WHERE CDOPERADOR = :op AND CDCHAVE = :key"),
                 {{QStringLiteral(":op"), operatorCode}, {QStringLiteral(":key"), key}});
    if (!query.next())
        return std::nullopt;
    StoredCall stored{query.value(0).toString(), std::nullopt};
    if (!query.value(1).isNull())
        stored.answer = query.value(1).toString().toUtf8();
    return stored;
}

void storeAnswer(QSqlDatabase& db, const QString& operatorCode, const QString& key,
                 const QByteArray& response)
{
    runQuery(db,
             QStringLiteral("UPDATE CHAMADAIDEMP SET DSRESPOSTA = :answer "
                            "WHERE CDOPERADOR = :op AND CDCHAVE = :key"),
             {{QStringLiteral(":answer"), QString::fromUtf8(response)},
              {QStringLiteral(":op"), operatorCode},
              {QStringLiteral(":key"), key}});
}

// the answer a repeated key gets: the first one, for the same request only
QByteArray repeatedAnswer(const std::optional<StoredCall>& stored, const QString& request)
{
    // A missing row gets the same 409 as an unfinished one: the first call may have rolled back
    // between the failed claim and this read, and a retry can then claim the key. This test comes
    // first, so a different request gets its 422 once the first answer is stored.
    if (!stored || !stored->answer)
        throw CallError(409, QStringLiteral("Chamada com esta chave ainda em andamento; "
                                            "tente novamente."));
    if (stored->request != request)
        throw CallError(422, QStringLiteral("Chave de idempotência já usada em outra chamada."));
    return *stored->answer;
}

} // namespace

// Retention is kept in milliseconds, the unit of DTREGISTRO: 7 days become 604,800,000.
CallDispatcher::CallDispatcher(const MethodRegistry& registry, int retentionDays)
    : registry_(registry), retentionMs_(qint64(retentionDays) * msPerDay)
{}

QByteArray CallDispatcher::call(QSqlDatabase& db, const QString& operatorCode,
                                const QString& module, const QString& method, QVariantList args,
                                const QString& idempotencyKey,
                                const std::function<void(QByteArray&)>& spill) const
{
    const MethodSpec* spec = registry_.find(module, method);
    if (!spec)
        throw CallError(404, registry_.hasModule(module)
                                 ? QStringLiteral("Método %1 não existe em %2.").arg(method, module)
                                 : QStringLiteral("Módulo %1 não existe.").arg(module));
    if (idempotencyKey.size() > 100)
        throw CallError(400, QStringLiteral("Chave de idempotência longa demais."));
    // Must come before the context and the fingerprint, so that both see the arguments as the
    // check leaves them.
    MethodRegistry::checkArguments(*spec, args);
    CallContext context{db, operatorCode, args, {}};

    // a read is safe to repeat: its key asks for nothing to be kept
    if (!spec->writes) {
        const QVariant result = spec->handler(context);
        QByteArray answer;
        platform::data::appendAnswer(answer, result, context.changedArgs, [&] {
            if (spill)
                spill(answer);
        });
        return answer;
    }

    const bool keyed = !idempotencyKey.isEmpty();
    const QString request = keyed ? fingerprint(module, method, args) : QString();
    // An optional, so that the transaction can be ended before the function returns when the key
    // turns out to be held.
    std::optional<WriteTransaction> transaction(std::in_place, db);
    if (keyed) {
        purgeExpiredKeys(db);
        if (!claimKey(db, operatorCode, idempotencyKey, request)) {
            // The transaction ends before the record is read: PostgreSQL refuses further
            // statements in a transaction where one has failed.
            transaction.reset();
            return repeatedAnswer(storedCall(db, operatorCode, idempotencyKey), request);
        }
    }
    const QVariant result = spec->handler(context);
    const QByteArray response = platform::data::answerToJsonBytes(result, context.changedArgs);
    // Stored before the commit, so the claim, its answer and the method's writes become visible
    // together.
    if (keyed)
        storeAnswer(db, operatorCode, idempotencyKey, response);
    transaction->commit();
    // Runs once the writes are committed; a repeated key returns earlier and does not trigger it
    // again.
    if (context.afterCommit)
        context.afterCommit();
    return response;
}

void CallDispatcher::purgeExpiredKeys(QSqlDatabase& db) const
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 last = lastPurgeMs_.load();
    // When several threads find the hour over, the exchange lets one through and the others
    // return. The time starts at 0, so the first keyed write after construction purges.
    if (now - last < purgeEveryMs || !lastPurgeMs_.compare_exchange_strong(last, now))
        return;
    runQuery(db, QStringLiteral("DELETE FROM CHAMADAIDEMP WHERE DTREGISTRO < :oldest"),
             {{QStringLiteral(":oldest"), now - retentionMs_}});
}

} // namespace appserver
