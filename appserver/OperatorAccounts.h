#pragma once

#include <QString>

class QSqlDatabase;

namespace appserver {

/// Operators' passwords: checked and changed, only ever as salted hashes.
class OperatorAccounts {
public:
    /// Normal form of an operator code as typed (codes are upper case).
    static QString normalCode(const QString& code);

    /// True when the active operator exists and the password is his; an unknown operator costs
    /// the same time as a wrong password, so the answer does not tell which was wrong.
    static bool verify(QSqlDatabase& db, const QString& operatorCode, const QString& password);

    /// Raises platform::Error when the operator does not exist or the password is empty.
    static void setPassword(QSqlDatabase& db, const QString& operatorCode, const QString& password,
                            int iterations);

    static bool exists(QSqlDatabase& db, const QString& operatorCode);

    /// On a database without operators (a fresh install), adds the operator with access to
    /// every branch, warehouse and location and no password yet; true when it did. Raises
    /// platform::Error for a code that is empty or longer than the column.
    static bool addFirstOperator(QSqlDatabase& db, const QString& operatorCode);
};

} // namespace appserver
