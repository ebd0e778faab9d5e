#pragma once

#include "PasswordHash.h"

#include <QDate>
#include <QString>

class QSqlDatabase;

namespace appserver {

struct DemoSeedOptions {
    QString password; ///< of both demo operators; never built in
    int iterations = PasswordHash::defaultIterations;
    QDate today = QDate::currentDate(); ///< processing dates and postings lie around it
    /// Withdrawals dated on the processing dates, so the filter as it opens lists some; test
    /// scenarios leave them out to find those days empty and the balances of the day untouched.
    bool withdrawalsOnTheProcessingDate = true;
};

/// Fills an empty database with the demonstration data (SEED.md lists it), in one transaction.
/// Creates the schema first. Raises platform::Error when branches already exist.
void seedDemo(QSqlDatabase& db, const DemoSeedOptions& options);

} // namespace appserver
