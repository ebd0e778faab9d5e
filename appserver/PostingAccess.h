#pragma once

#include <QList>
#include <QString>
#include <utility>

class QSqlDatabase;

namespace appserver {

struct PostingFacts;

/// Who may post where. Each check raises platform::Error with the refusal's text.
namespace PostingAccess {

/// The operator named by the call must be the session's own.
void checkOperator(const QString& sessionOperator, const QString& namedOperator);

/// The operator may work in each warehouse and location given (warehouse, location) of the
/// branch: every place with OPERADOR.IDACESSOTOTAL 'S', otherwise the places OPERALMOX grants.
void checkPlaces(QSqlDatabase& db, const PostingFacts& facts, const QString& operatorCode,
                 const QString& branch, const QList<std::pair<QString, QString>>& places);

/// Reads of a branch's stock and withdrawals need a right in that branch: full access, or a
/// warehouse grant there.
void checkBranchRead(QSqlDatabase& db, const QString& operatorCode, const QString& branch);

} // namespace PostingAccess
} // namespace appserver
