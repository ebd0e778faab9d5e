#include "CallDispatcher.h"

#include "CallError.h"
#include "PacketQuery.h"
#include "WriteTransaction.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <platform/data/Abort.h>
#include <platform/data/WireValue.h>

namespace appserver {
namespace {

// false when another call already holds the key (its answer is then read instead)
bool claimKey(QSqlDatabase& db, const QString& operatorCode, const QString& key)
{
    SqlStatement insert(
        db, QStringLiteral(
                "INSERT INTO CHAMADAIDEMP (CDOPERADOR, CDCHAVE, DTREGISTRO) VALUES (?, ?, ?)"));
    insert.add(operatorCode);
    insert.add(key);
    insert.add(QDateTime::currentMSecsSinceEpoch());
    return insert.query().exec();
}

std::optional<QByteArray> storedAnswer(QSqlDatabase& db, const QString& operatorCode,
                                       const QString& key)
{
    SqlStatement query =
        runQuery(db,
                 QStringLiteral("SELECT DSRESPOSTA FROM CHAMADAIDEMP "
                                "WHERE CDOPERADOR = :op AND CDCHAVE = :key"),
                 {{QStringLiteral(":op"), operatorCode}, {QStringLiteral(":key"), key}});
    if (!query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toString().toUtf8();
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

} // namespace

QByteArray CallDispatcher::call(QSqlDatabase& db, const QString& operatorCode,
                                const QString& module, const QString& method, QVariantList args,
                                const QString& idempotencyKey) const
{
    const MethodSpec* spec = registry_.find(module, method);
    if (!spec)
        throw CallError(404, registry_.hasModule(module)
                                 ? QStringLiteral("Método %1 não existe em %2.").arg(method, module)
                                 : QStringLiteral("Módulo %1 não existe.").arg(module));
    MethodRegistry::checkArguments(*spec, args);
    CallContext context{db, operatorCode, args, {}};

    if (!spec->writes && idempotencyKey.isEmpty())
        return platform::data::answerToJsonBytes(spec->handler(context), context.changedArgs);

    if (idempotencyKey.size() > 100)
        throw CallError(400, QStringLiteral("Chave de idempotência longa demais."));
    std::optional<WriteTransaction> transaction(std::in_place, db);
    if (!idempotencyKey.isEmpty() && !claimKey(db, operatorCode, idempotencyKey)) {
        transaction.reset();
        if (const auto stored = storedAnswer(db, operatorCode, idempotencyKey))
            return *stored;
        throw platform::Error(
            QStringLiteral("Não foi possível registrar a chamada; tente novamente."));
    }
    const QVariant result = spec->handler(context);
    const QByteArray response = platform::data::answerToJsonBytes(result, context.changedArgs);
    if (!idempotencyKey.isEmpty())
        storeAnswer(db, operatorCode, idempotencyKey, response);
    transaction->commit();
    if (context.afterCommit)
        context.afterCommit();
    return response;
}

} // namespace appserver
