#pragma once

#include "erpclient/MsgEventFormSlot.h"
#include "erpclient/TDBPicture.h"

#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace erpclient {

/// The values of the operator's session, filled by the host after login (tests set them).
class Session {
public:
    QString FiliProc;      ///< the session's current branch code
    bool ModuFili = false; ///< the module is bound to FiliProc (the branch cannot be changed)
    QString Operador;
    QString WebURL; ///< host of the application server
    int WebPort = 0;
    QString Token; ///< bearer token of the login; never shown or logged
    /// Run when the server no longer knows the token (unused too long, ended elsewhere): gives
    /// the session a new one, a login again say, and answers whether it did. The host sets it;
    /// unset, the call fails with the server's text.
    std::function<bool()> RenewToken;
    MsgEventFormSlot MsgEventForm;

    /// Processing date of a branch; invalid when the session holds none for it.
    QDateTime DataProc(const QString& branch) const;
    void setDataProc(const QString& branch, const QDateTime& date);

    /// Edit mask of a picture kind (0 = product code); empty when not set.
    QString DBPict(int kind) const;
    const TDBPicture& DBPictObj(int kind) const;
    void setDBPict(int kind, const QString& pictureMask);

    /// Shared database connection of the client's own SQL (see SharedDatabase).
    QSqlDatabase database() const;
    void setDatabaseConnection(const QString& connectionName);
    const QString& databaseConnection() const { return databaseConnection_; }

    /// Asks the server for the session of a token (operator, processing dates and, when the
    /// server gives it, the product-code picture) and keeps host, port and token.
    /// Raises platform::Error when the server refuses or cannot be reached.
    void loadFromServer(const QString& host, int port, const QString& token);
    /// Logs the operator in and loads the session; the server's refusal is raised as
    /// platform::Error with its text ("Operador ou senha inválidos.").
    void login(const QString& host, int port, const QString& operatorCode, const QString& password);

    /// Ends the session on the server, when there is one; a server out of reach is left to
    /// expire it. The token is forgotten either way.
    void logout();

    /// Back to an empty session.
    void clear();

private:
    QMap<QString, QDateTime> processingDates_;
    QMap<int, TDBPicture> pictures_;
    QString databaseConnection_;
};

/// The process's one session.
Session& session();

} // namespace erpclient
