/*
 * Keeps the operator's session in memory and exchanges it with the application server. Login posts
 * the credentials, takes the token from the answer and hands it to the loading step, which asks
 * for the session and fills the members. Logout uses the stored host, port and token to end it.
 * The rest of the program shares one instance through session().
 */
#include "erpclient/Session.h"

#include "erpclient/ServerTransport.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace erpclient {

QDateTime Session::DataProc(const QString& branch) const
{
    // value() gives an invalid date for an unknown branch without adding an entry to the map.
    return processingDates_.value(branch);
}

void Session::setDataProc(const QString& branch, const QDateTime& date)
{
    processingDates_[branch] = date;
}

QString Session::DBPict(int kind) const
{
    return DBPictObj(kind).editMask();
}

const TDBPicture& Session::DBPictObj(int kind) const
{
    // The result is a reference, so an unset kind needs an object that outlives the call; this
    // shared empty picture serves them all.
    static const TDBPicture none;
    auto it = pictures_.constFind(kind);
    return it == pictures_.constEnd() ? none : *it;
}

void Session::setDBPict(int kind, const QString& pictureMask)
{
    pictures_[kind] = TDBPicture(pictureMask);
}

QSqlDatabase Session::database() const
{
    // The false argument keeps Qt from opening a closed connection as a side effect of the lookup.
    return QSqlDatabase::database(databaseConnection_, false);
}

void Session::setDatabaseConnection(const QString& connectionName)
{
    databaseConnection_ = connectionName;
}

namespace {
// The server reports refusals inside the JSON body, as {"error": {"message": "..."}}. This must
// run before other members are read, since a refusal would otherwise look like an answer with
// empty values.
void raiseErrorAnswer(const QJsonObject& answer)
{
    if (answer.contains(QStringLiteral("error")))
        throw platform::Error(answer.value(QStringLiteral("error"))
                                  .toObject()
                                  .value(QStringLiteral("message"))
                                  .toString());
}
} // namespace

void Session::login(const QString& host, int port, const QString& operatorCode,
                    const QString& password)
{
    // The token is empty because the login itself produces it. loadFromServer then builds a second
    // transport that carries the new one.
    auto transport = makeTransport(host, port, QString(), TransportTimeouts{});
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("operator"), operatorCode},
                                                      {QStringLiteral("password"), password}})
                                .toJson(QJsonDocument::Compact);
    const QJsonObject answer =
        requestJson(*transport, host, port, QStringLiteral("/v1/login"), &body);
    raiseErrorAnswer(answer);
    loadFromServer(host, port, answer.value(QStringLiteral("token")).toString());
}

void Session::loadFromServer(const QString& host, int port, const QString& token)
{
    auto transport = makeTransport(host, port, token, TransportTimeouts{});
    const QJsonObject answer =
        requestJson(*transport, host, port, QStringLiteral("/v1/session"), nullptr);
    raiseErrorAnswer(answer);
    // Members change only from here on, after the answer was accepted, so a refused or unreachable
    // server leaves the previous session as it was.
    WebURL = host;
    WebPort = port;
    Token = token;
    Operador = answer.value(QStringLiteral("operator")).toString();
    // Dates are cleared first so that branches absent from the new answer do not keep those of an
    // earlier session.
    processingDates_.clear();
    const QJsonObject dates = answer.value(QStringLiteral("processingDates")).toObject();
    for (auto it = dates.begin(); it != dates.end(); ++it)
        processingDates_[it.key()] = platform::data::fromWire(it.value()).toDateTime();
    const QString picture = answer.value(QStringLiteral("productPicture")).toString();
    if (!picture.isEmpty())
        setDBPict(0, picture);
}

void Session::logout()
{
    // Without a token or host there is nothing to end, which also makes a second logout return at
    // once.
    if (Token.isEmpty() || WebURL.isEmpty())
        return;
    // the desktop is closing: it waits on the server only briefly
    const TransportTimeouts brief{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)};
    // A lost connection is ignored so that closing can go on and the token is still cleared below.
    try {
        makeTransport(WebURL, WebPort, Token, brief)->remove(QStringLiteral("/v1/session"));
    } catch (const TransportFailure&) {
    }
    Token.clear();
}

void Session::clear()
{
    *this = Session();
}

Session& session()
{
    static Session instance;
    return instance;
}

} // namespace erpclient
