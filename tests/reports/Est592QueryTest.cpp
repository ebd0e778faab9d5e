/*
 * Runs the EST592 definition against newly seeded demonstration data and checks which withdrawal
 * numbers come back for different filter values. SetUp seeds through one named connection, closes
 * it, then opens a second one called "est592", which withdrawalsListed looks up by name and
 * TearDown removes. The same test body runs once on SQLite, in a temporary folder, and once on
 * PostgreSQL, in a schema that is dropped afterwards.
 */
#include "appserver/DatabaseUrl.h"
#include "appserver/DemoSeed.h"
#include "erpclient/SharedDatabase.h"
#include "reports/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

enum class Backend { Sqlite, Postgres };

/// The EST592 query on the demonstration data, on every database at hand.
class Est592Query : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        QString address;
        if (GetParam() == Backend::Sqlite) {
            address = "sqlite:" + dir_.filePath("erp.db");
        } else {
            // Without an address the PostgreSQL run is skipped, but under CI it fails, so a badly
            // configured build cannot pass unnoticed. Both macros return from SetUp before schema_
            // is set; TearDown still runs and then finds no schema to drop.
            const QString pg = qEnvironmentVariable("ERP_TEST_PG");
            if (pg.isEmpty()) {
                if (qgetenv("CI") == "true")
                    FAIL() << "ERP_TEST_PG is not set under CI";
                GTEST_SKIP() << "ERP_TEST_PG not set";
            }
            // a schema of its own: test processes run side by side on one database
            schema_ = QStringLiteral("r_%1_%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(QRandomGenerator::global()->generate());
            // The schema is appended as the first query parameter, so ERP_TEST_PG has to be an
            // address without a query part.
            address = pg + "?schema=" + schema_;
        }
        const appserver::DatabaseUrl url = appserver::DatabaseUrl::parse(address);
        {
            QSqlDatabase writer = url.open("est592-seed");
            appserver::DemoSeedOptions options;
            options.password = "seed-password";
            options.iterations = 1000;
            // the dates the cases name, without the demo's withdrawals of the day
            options.withdrawalsOnTheProcessingDate = false;
            appserver::seedDemo(writer, options);
        }
        // The inner block has destroyed the writer handle by now. Qt warns when a connection is
        // removed while a handle to it is still alive.
        QSqlDatabase::removeDatabase("est592-seed");
        if (GetParam() == Backend::Sqlite)
            erpclient::SharedDatabase::openSqlite(url.sqlitePath(), "est592");
        else
            erpclient::SharedDatabase::openPostgres(address, "est592");
        url_ = address;
    }

    void TearDown() override
    {
        QSqlDatabase::removeDatabase("est592");
        // Only the PostgreSQL run sets schema_; the SQLite file disappears together with dir_.
        if (schema_.isEmpty())
            return;
        {
            QSqlDatabase writer = appserver::DatabaseUrl::parse(url_).open("est592-drop");
            QSqlQuery(writer).exec("DROP SCHEMA " + schema_ + " CASCADE");
        }
        QSqlDatabase::removeDatabase("est592-drop");
    }

    /// The withdrawal numbers the report lists for 0001, every product, D − 7 to D.
    QStringList withdrawalsListed(const QString& warehouse, const QString& types)
    {
        reports::Report report(
            reports::ReportDefinition::load(QDir(ERP_DEFINITIONS_DIR).filePath("EST592.json")));
        const QDate today = QDate::currentDate();
        // Letters sort after digits, so the upper product code takes in every numeric code that
        // begins with 03001, from 030010001 on.
        report.run(QSqlDatabase::database("est592"),
                   {{"P_CDFILIAL", "0001"},
                    {"P_CDPRODINI", "030010001"},
                    {"P_CDPRODFIN", "03001zzzz"},
                    {"P_CDALMOX", warehouse},
                    {"P_CDLOCESTQ", ""},
                    {"P_CDTIPORETI", types},
                    {"P_DTINICIAL", today.addDays(-7).startOfDay()},
                    {"P_DTFINAL", today.startOfDay()}});
        QStringList numbers;
        // The query gives one row per item, so a withdrawal's number repeats; keeping its first
        // occurrence leaves the numbers in report order.
        for (int row = 0; row < report.rows().rows.size(); ++row) {
            const QString number = report.rows().value(row, "NRCTRLMOVEST").toString();
            if (!numbers.contains(number))
                numbers.append(number);
        }
        return numbers;
    }

    QTemporaryDir dir_;
    QString schema_;
    QString url_;
};

TEST_P(Est592Query, BindsEveryFilter)
{
    // This unfiltered list is the expected value of later cases, so its size is checked first: two
    // empty lists would also compare equal.
    const QStringList all = withdrawalsListed("", "");
    EXPECT_EQ(all.size(), 2) << "D − 6 and D − 3; D − 10 lies outside";
    struct Case {
        const char* name;
        QString warehouse, types;
        QStringList expected;
    };
    // In the last case the doubled quotes stand for single ones, so the whole entry is one code,
    // 01') OR ('1'='1, which no withdrawal has.
    const Case cases[] = {
        {"EntryWarehouseOfBoth", "02", "", all},
        {"AnotherWarehouse", "01", "", {}},
        {"TwoTypesWithTheirs", "", "'01','03'", all},
        {"OneTypeWithNone", "", "'02'", {}},
        {"ATypeThatTriesToEndTheText", "", "'01'') OR (''1''=''1'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withdrawalsListed(c.warehouse, c.types), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, Est592Query,
                         testing::Values(Backend::Sqlite, Backend::Postgres), [](const auto& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
