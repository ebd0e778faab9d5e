/*
 * Tests operators' passwords against the hashes in OPERADOR, replaces those hashes and creates the
 * very first operator. Operator codes go through normalCode before they reach SQL, so " ana " and
 * "ANA" name the same row. Hashing is left to PasswordHash, and a failed statement becomes a
 * platform::Error with the driver's text. An operator made by addFirstOperator cannot pass verify
 * until setPassword has stored a hash.
 */
#include "OperatorAccounts.h"

#include "PasswordHash.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

// Expects a code already in normal form. An empty result stands for three cases alike: no such
// operator, an inactive one, or a null DSSENHA.
QString storedHash(QSqlDatabase& db, const QString& operatorCode)
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT DSSENHA FROM OPERADOR WHERE CDOPERADOR = ? AND IDATIVO = 'S'"));
    query.addBindValue(operatorCode);
    if (!query.exec())
        throw platform::Error(query.lastError().text());
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

QString OperatorAccounts::normalCode(const QString& code)
{
    return code.trimmed().toUpper();
}

bool OperatorAccounts::verify(QSqlDatabase& db, const QString& operatorCode,
                              const QString& password)
{
    const QString stored = storedHash(db, normalCode(operatorCode));
    if (stored.isEmpty()) {
        // The refusal is already decided: matching against this decoy only spends a derivation's
        // time. Being static, the decoy is hashed once and reused.
        static const QString decoy = PasswordHash::make(QStringLiteral("decoy"));
        PasswordHash::matches(password, decoy);
        return false;
    }
    return PasswordHash::matches(password, stored);
}

void OperatorAccounts::setPassword(QSqlDatabase& db, const QString& operatorCode,
                                   const QString& password, int iterations)
{
    if (password.isEmpty())
        throw platform::Error(QStringLiteral("A senha não pode ser vazia."));
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE OPERADOR SET DSSENHA = ? WHERE CDOPERADOR = ?"));
    update.addBindValue(PasswordHash::make(password, iterations));
    update.addBindValue(normalCode(operatorCode));
    if (!update.exec())
        throw platform::Error(update.lastError().text());
    // An UPDATE that finds no row is no SQL error, so an unknown code shows up only as 0 affected
    // rows.
    if (update.numRowsAffected() != 1)
        throw platform::Error(
            QStringLiteral("Operador %1 não cadastrado.").arg(normalCode(operatorCode)));
}

bool OperatorAccounts::exists(QSqlDatabase& db, const QString& operatorCode)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM OPERADOR WHERE CDOPERADOR = ? AND IDATIVO = 'S'"));
    query.addBindValue(normalCode(operatorCode));
    if (!query.exec())
        throw platform::Error(query.lastError().text());
    return query.next();
}

bool OperatorAccounts::addFirstOperator(QSqlDatabase& db, const QString& operatorCode)
{
    const QString code = normalCode(operatorCode);
    if (code.isEmpty() || code.size() > 12)
        throw platform::Error(
            QStringLiteral("Código de operador inválido: \"%1\" (de 1 a 12 caracteres).")
                .arg(code));
    QSqlQuery insert(db);
    // The emptiness test is part of the insert itself. With any operator in the table, active or
    // not, it adds 0 rows and the method returns false.
    insert.prepare(
        QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, IDACESSOTOTAL, IDATIVO)"
                       " SELECT ?, ?, 'S', 'S' WHERE NOT EXISTS (SELECT 1 FROM OPERADOR)"));
    insert.addBindValue(code);
    // The code also serves as NMOPERADOR.
    insert.addBindValue(code);
    if (!insert.exec())
        throw platform::Error(insert.lastError().text());
    return insert.numRowsAffected() == 1;
}

} // namespace appserver
