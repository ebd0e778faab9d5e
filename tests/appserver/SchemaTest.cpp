/*
 * Checks that migrating an up-to-date, filled database again changes neither version nor data, and
 * that the client's lookup texts with NVL run on both backends. The fixture seeds a database
 * through ServerHarness, and rows() then queries it over the harness's own connection, without
 * going through HTTP. The last test registers the SQL functions on a separate read-only SQLite
 * connection to the file of a TestServer.
 */
#include "ServerHarness.h"
#include "platform/sql/SqlFunctions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <appserver/Schema.h>
#include <appserver/testing/TestServer.h>
#include <gtest/gtest.h>

using namespace appserver::tests;

namespace {

class Schema : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The harness must not be built for a backend that is not there; its constructor needs the
        // PostgreSQL address.
        SKIP_UNAVAILABLE_BACKEND(GetParam());
        server = std::make_unique<ServerHarness>(GetParam());
    }
    // Runs a query with named parameters and gives the first column of each row as text, in row
    // order; a null becomes an empty string.
    QStringList rows(const QString& sql, const QVariantMap& parameters)
    {
        QSqlQuery query(server->db());
        query.prepare(sql);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            query.bindValue(it.key(), it.value());
        // A failing query marks the test as failed but still returns an empty list, so a caller
        // that expects no rows cannot pass by an SQL error.
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
    std::unique_ptr<ServerHarness> server;
};

std::string name(const ::testing::TestParamInfo<Backend>& info)
{
    return backendName(info.param);
}

TEST_P(Schema, MigratingAgainKeepsTheVersionAndTheData)
{
    EXPECT_EQ(appserver::schemaVersion(server->db()), appserver::currentSchemaVersion());
    // The database is already at the current version, as the line before checks, so this run has
    // no step left to apply.
    appserver::migrateSchema(server->db());
    EXPECT_EQ(appserver::schemaVersion(server->db()), appserver::currentSchemaVersion());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM FILIAL", {}), QStringList({"6"}));
}

// the client's own lookup texts run as they stand
TEST_P(Schema, TheClientsWarehouseAndLocationLookupsRunWithNvl)
{
    // A null filter turns the last condition into CDALMOXARIFE = CDALMOXARIFE, which holds for
    // every code, so 01, 02 and 03 come back; with "02" only that one does. The null is passed as
    // a QVariant that still has the string type, since an empty string would be a value and not a
    // null on PostgreSQL.
    const QString warehouses = "SELECT CDALMOXARIFE, DSALMOXARIFE\nFROM ALMOXARIFADO\n"
                               "WHERE (CDFILIAL     = :P_CDFILIAL) AND\n"
                               "      (CDALMOXARIFE <> ' ')                  AND \n"
                               "      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))\n"
                               "ORDER BY CDALMOXARIFE";
    EXPECT_EQ(rows(warehouses, {{":P_CDFILIAL", "0001"},
                                {":P_CDALMOXARIFE", QVariant(QMetaType(QMetaType::QString))}}),
              QStringList({"01", "02", "03"}));
    EXPECT_EQ(rows(warehouses, {{":P_CDFILIAL", "0001"}, {":P_CDALMOXARIFE", "02"}}),
              QStringList({"02"}));
    EXPECT_TRUE(rows(warehouses, {{":P_CDFILIAL", "0002"},
                                  {":P_CDALMOXARIFE", QVariant(QMetaType(QMetaType::QString))}})
                    .isEmpty());

    const QString locations = "SELECT CDLOCALESTOQ, DSLOCALESTOQ\nFROM LOCALESTOQUE\n"
                              "WHERE (CDFILIAL     = :P_CDFILIAL)     AND\n"
                              "      (CDALMOXARIFE = :P_CDALMOXARIFE) AND\n"
                              "      (CDLOCALESTOQ <>' ')                              AND\n"
                              "      (CDLOCALESTOQ = NVL(:P_CDLOCALESTOQ, CDLOCALESTOQ))\n"
                              "ORDER BY CDLOCALESTOQ";
    EXPECT_EQ(rows(locations, {{":P_CDFILIAL", "0001"},
                               {":P_CDALMOXARIFE", "01"},
                               {":P_CDLOCALESTOQ", QVariant(QMetaType(QMetaType::QString))}}),
              QStringList({"0101", "0102"}));
    // With "T" in the second parameter the OR holds for every row and the branch code no longer
    // matters: all six branches come back. With an empty text only 0003 matches.
    const QString branches =
        "SELECT\n   CDFILIAL,   NMFILIAL,   CDEMPRESA,\n   CDINSCMUNI, CDINSCESTA, CDSERIE,\n"
        "   CDSEGMER\nFROM\n   FILIAL\nWHERE\n"
        "   ((CDFILIAL = :P_CDFILIAL) OR (:P_TCDFILIAL = 'T'))\nORDER BY\n   CDFILIAL";
    EXPECT_EQ(rows(branches, {{":P_CDFILIAL", "0003"}, {":P_TCDFILIAL", ""}}),
              QStringList({"0003"}));
    EXPECT_EQ(rows(branches, {{":P_CDFILIAL", "0003"}, {":P_TCDFILIAL", "T"}}).size(), 6);
}

INSTANTIATE_TEST_SUITE_P(Backends, Schema, ::testing::Values(Backend::Sqlite, Backend::Postgresql),
                         name);

TEST(SqlFunctions, AReadOnlySqliteConnectionGetsNvlToo)
{
    appserver::testing::TestServer server;
    // Qt keeps connection names for the whole process, so a random one cannot replace another
    // connection.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the life of the handle and the query before removeDatabase(), which
        // needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(server.databasePath());
        // Connect options take effect on opening, so they must be set before open().
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        ASSERT_TRUE(db.open());
        // SQLite keeps added functions per connection and not in the file, so each new connection
        // has to register them after it is opened.
        platform::sql::registerSqlFunctions(db);
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("SELECT NVL(NULL, 'b'), NVL('a', 'b'), NVL(NULL, 2.5)"));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), "b");
        EXPECT_EQ(query.value(1).toString(), "a");
        EXPECT_EQ(query.value(2).toDouble(), 2.5);
        // Proves that the connection really is read-only, and so that registering NVL needs no
        // write access.
        EXPECT_FALSE(QSqlQuery(db).exec("DELETE FROM FILIAL"));
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
