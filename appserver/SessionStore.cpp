#include "SessionStore.h"

#include <platform/data/Abort.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace appserver {
namespace {

// a use refreshes the stored time at most this often, sparing a write per request
constexpr qint64 touchIntervalMs = 30000;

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

QString SessionStore::open(QSqlDatabase& db, const QString& operatorCode) const
{
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    const QString token = QString::fromLatin1(
        random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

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
    return token;
}

std::optional<QString> SessionStore::operatorFor(QSqlDatabase& db, const QString& token) const
{
    if (token.isEmpty())
        return std::nullopt;
    const QString hash = tokenHash(token);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT CDOPERADOR, DTULTIMOUSO FROM SESSAO WHERE DSTOKENHASH = ?"));
    query.addBindValue(hash);
    run(query);
    if (!query.next())
        return std::nullopt;
    const QString operatorCode = query.value(0).toString();
    const qint64 lastUse = query.value(1).toLongLong();
    query.finish();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastUse > idleTimeoutMs_)
        return std::nullopt;
    if (now - lastUse > touchIntervalMs) {
        QSqlQuery touch(db);
        touch.prepare(QStringLiteral("UPDATE SESSAO SET DTULTIMOUSO = ? WHERE DSTOKENHASH = ?"));
        touch.addBindValue(now);
        touch.addBindValue(hash);
        run(touch);
    }
    return operatorCode;
}

} // namespace appserver
