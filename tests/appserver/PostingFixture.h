#pragma once

#include "ServerHarness.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <appserver/PostingRecord.h>
#include <platform/data/DataPacket.h>

namespace appserver::tests {

/// A withdrawal as the entry screen sends it for posting, built from the demo seed.
struct WithdrawalDraft {
    QString branch = QStringLiteral("0001");
    /// The session's branch (FiliProc), which numbers and holds the two postings; empty: the
    /// withdrawal's own.
    QString sessionBranch;
    QString finished = QStringLiteral("000030"); ///< CDPRODUTO
    double quantity = 1;
    QDate date = QDate::currentDate();
    QString type = QStringLiteral("01");
    QString warehouse = QStringLiteral("02"), location = QStringLiteral("0201");
    QString lot = QStringLiteral("L2026-001"), subLot = QStringLiteral("01");
    QString operatorCode = QStringLiteral("ADMIN");
    bool acceptIrregular = false;
    /// extra component items (CDPRODUTO, quantity) after the composition's
    QList<std::pair<QString, double>> extraItems;
};

/// A posting answer: the error records and the withdrawal number, and the arguments it changed.
struct PostingAnswer {
    int status = 0;
    QString errorMessage;              ///< of an error answer
    platform::data::DataPacket errors; ///< CDERRO, CDOBJETO, CDOBJETO2
    QString number;
    QMap<int, QVariant> changedArgs; ///< by position

    QStringList codes() const;
};

/// The place the seed keeps a branch's components in.
void componentPlace(const QString& branch, const QString& stockProduct, PostingRecord& line);

/// The 16 arguments of a new withdrawal, its items exploded from the composition.
QVariantList newWithdrawalArgs(QSqlDatabase& db, const WithdrawalDraft& draft);

/// The 16 arguments that change a posted withdrawal's quantity (header and every item).
QVariantList alterQuantityArgs(QSqlDatabase& db, const QString& branch, const QString& number,
                               double quantity);

/// The 16 arguments that delete a posted withdrawal.
QVariantList reversalArgs(QSqlDatabase& db, const QString& branch, const QString& number,
                          bool acceptIrregular = false);

PostingAnswer confirm(const ServerHarness& server, const QVariantList& args,
                      const QString& token = {}, const QString& idempotencyKey = {});

/// Every balance row against the sum of the ledger lines up to its day; empty when they agree
/// and every day with lines has its row.
QStringList ledgerMismatches(QSqlDatabase& db);

/// A lot of the test's own, so a posting may name it.
void registerLot(QSqlDatabase& db, const QString& branch, const QString& stockProduct,
                 const QString& lot, const QString& subLot);

int countRows(QSqlDatabase& db, const QString& table);
/// The first column of the first row, read to the end so no read snapshot stays open.
QString firstValue(QSqlDatabase& db, const QString& sql, const QVariantMap& parameters = {});
double balanceOn(QSqlDatabase& db, const QString& branch, const QString& stockProduct,
                 const QDate& day, double* unitCost = nullptr);

} // namespace appserver::tests
