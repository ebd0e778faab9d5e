/*
 * Prepares the global session in steps: openSharedDatabase opens the database and gives the
 * session its connection name, then loadSession or login fills the session from the server, and
 * both end in setBranch. The database must be open before either is called with an empty branch,
 * because the default branch is read from it.
 */
#include "host/SessionSetup.h"

#include "erpclient/Session.h"
#include "erpclient/SharedDatabase.h"
#include "platform/data/Abort.h"

#include <QSqlQuery>

namespace host {

using erpclient::session;

void SessionSetup::openSharedDatabase(const QString& databaseUrl)
{
    const QString name = QString::fromLatin1(databaseConnection);
    // An unknown prefix is also thrown inside the try, so it gets the same message with the URL as
    // a failed opening.
    try {
        // mid(7) drops "sqlite:", so sqlite:dados.db opens dados.db; a postgresql URL is passed on
        // whole.
        if (databaseUrl.startsWith(QLatin1String("sqlite:")))
            erpclient::SharedDatabase::openSqlite(databaseUrl.mid(7), name);
        else if (databaseUrl.startsWith(QLatin1String("postgresql://")))
            erpclient::SharedDatabase::openPostgres(databaseUrl, name);
        else
            throw platform::Error(QStringLiteral("use sqlite:CAMINHO ou postgresql://..."));
    } catch (const platform::Error& error) {
        throw platform::Error(QStringLiteral("Não foi possível abrir o banco compartilhado %1: %2")
                                  .arg(databaseUrl, error.message()));
    }
    session().setDatabaseConnection(name);
}

QString SessionSetup::firstBranch()
{
    QSqlQuery query(session().database());
    // A failed query and an empty table both give an empty code, which setBranch then rejects.
    if (query.exec(QStringLiteral("SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL")) && query.next())
        return query.value(0).toString();
    return {};
}

void SessionSetup::loadSession(const QString& host, int port, const QString& token,
                               const QString& branch)
{
    try {
        session().loadFromServer(host, port, token);
    } catch (const platform::Error& error) {
        throw platform::Error(QStringLiteral("Servidor de aplicação %1:%2 inacessível: %3")
                                  .arg(host)
                                  .arg(port)
                                  .arg(error.message()));
    }
    setBranch(branch);
}

void SessionSetup::login(const QString& host, int port, const QString& operatorCode,
                         const QString& password, const QString& branch)
{
    session().login(host, port, operatorCode, password);
    setBranch(branch);
}

// A given code is trimmed and padded, so "7" becomes "0007"; a longer one is not cut.
void SessionSetup::setBranch(const QString& branch)
{
    // branch codes are four digits with leading zeros
    const QString code =
        branch.isEmpty() ? firstBranch() : branch.trimmed().rightJustified(4, QLatin1Char('0'));
    // Checked before the assignment, so a rejected code leaves the session's current branch as it
    // was.
    if (code.isEmpty() || !session().DataProc(code).isValid())
        throw platform::Error(QStringLiteral("Filial %1 não cadastrada no servidor.").arg(code));
    session().FiliProc = code;
}

} // namespace host
