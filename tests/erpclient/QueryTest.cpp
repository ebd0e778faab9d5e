/*
 * Checks how TADOIBQuery picks its SQL text by database driver, turns named parameters into
 * positional ones and reads rows through the session's shared connection. The QueryDialect tests
 * need no database content; the QueryOnDatabase tests run the same queries on SQLite and, where
 * ERP_TEST_PG is set, on PostgreSQL. For those, SetUp fills a database through a writing
 * connection named seed, drops that connection, and opens the reading one named shared, which the
 * session then hands to the queries. The declare functions give each query its texts, so a test
 * only sets parameters, opens the query and compares the rows.
 */
#include "erpclient/Session.h"
#include "erpclient/SharedDatabase.h"
#include "erpclient/SqlText.h"
#include "erpclient/TADOIBQuery.h"
#include "platform/data/Abort.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace erpclient;
using platform::data::FieldDef;

namespace {

// The rows are chosen to catch a missing filter: codes of a single blank must be left out by the
// queries, warehouse 000001 exists in two branches, and location 000010 exists in two warehouses
// of branch 0001.
const QStringList kSeed = {
    "CREATE TABLE FILIAL (CDFILIAL VARCHAR(4), NMFILIAL VARCHAR(30), CDEMPRESA VARCHAR(2),"
    " CDINSCMUNI VARCHAR(16), CDINSCESTA VARCHAR(16), CDSERIE VARCHAR(5), CDSEGMER VARCHAR(5))",
    "INSERT INTO FILIAL VALUES ('0001','Matriz','01','','','1','SEG1')",
    "INSERT INTO FILIAL VALUES ('0002','Filial Norte','01','','','1','')",
    "INSERT INTO FILIAL VALUES ('0003','Filial Sul','01','','','1','SEG2')",
    "CREATE TABLE ALMOXARIFADO (CDFILIAL VARCHAR(4), CDALMOXARIFE VARCHAR(6), DSALMOXARIFE "
    "VARCHAR(30))",
    "INSERT INTO ALMOXARIFADO VALUES ('0001',' ','sem almoxarifado')",
    "INSERT INTO ALMOXARIFADO VALUES ('0001','000001','Central')",
    "INSERT INTO ALMOXARIFADO VALUES ('0001','000002','Expedição')",
    "INSERT INTO ALMOXARIFADO VALUES ('0002','000001','Norte')",
    "CREATE TABLE LOCALESTOQUE (CDFILIAL VARCHAR(4), CDALMOXARIFE VARCHAR(6),"
    " CDLOCALESTOQ VARCHAR(6), DSLOCALESTOQ VARCHAR(30))",
    "INSERT INTO LOCALESTOQUE VALUES ('0001','000001',' ','sem local')",
    "INSERT INTO LOCALESTOQUE VALUES ('0001','000001','000010','Prateleira A')",
    "INSERT INTO LOCALESTOQUE VALUES ('0001','000001','000020','Prateleira B')",
    "INSERT INTO LOCALESTOQUE VALUES ('0001','000002','000010','Doca')",
};

// Stops at the first statement that fails, since the inserts need the tables before them. It has
// to return void because ASSERT_TRUE returns from the function; that return leaves only run, not
// its caller.
void run(QSqlDatabase& db, const QStringList& statements)
{
    QSqlQuery query(db);
    for (const QString& statement : statements)
        ASSERT_TRUE(query.exec(statement))
            << statement.toStdString() << ": " << query.lastError().text().toStdString();
}

// The three lookups of the withdrawal screen, as it declares them.
void declareFilial(TADOIBQuery& q)
{
    // With P_TCDFILIAL set to T the second condition is true for every row, so the code in
    // P_CDFILIAL no longer matters; with any other value only the matching branch remains.
    q.SQL = {"SELECT",
             "   CDFILIAL,   NMFILIAL,   CDEMPRESA,",
             "   CDINSCMUNI, CDINSCESTA, CDSERIE,",
             "   CDSEGMER",
             "FROM",
             "   FILIAL",
             "WHERE",
             "   ((CDFILIAL = :P_CDFILIAL) OR (:P_TCDFILIAL = 'T'))",
             "ORDER BY",
             "   CDFILIAL"};
    q.SQL_ORACLE = q.SQL_MSSQL = q.SQL_IB = q.SQL;
    FieldDef code;
    code.name = "CDFILIAL";
    code.size = 4;
    code.label = "Código";
    q.addField(code);
    FieldDef name;
    name.name = "NMFILIAL";
    name.size = 30;
    name.label = "Nome";
    q.addField(name);
    // These columns belong to the record but are marked as not visible. Spelling out std::pair for
    // the first element fixes the type of the list, which lets the others be written as plain
    // braces.
    for (auto [field, size] : {std::pair{"CDEMPRESA", 2},
                               {"CDINSCMUNI", 16},
                               {"CDINSCESTA", 16},
                               {"CDSERIE", 5},
                               {"CDSEGMER", 5}}) {
        FieldDef hidden;
        hidden.name = field;
        hidden.size = size;
        hidden.visible = false;
        q.addField(hidden);
    }
}

// A cleared parameter is null, so NVL gives back the column itself and the condition compares
// CDALMOXARIFE with itself, which holds for every row with a code. Only the way to write this
// differs between the dialects.
void declareAlmoxarifado(TADOIBQuery& q)
{
    q.SQL = {"SELECT CDALMOXARIFE, DSALMOXARIFE",
             "FROM ALMOXARIFADO",
             "WHERE (CDFILIAL     = :P_CDFILIAL) AND",
             "      (CDALMOXARIFE <> ' ')                  AND ",
             "      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))",
             "ORDER BY CDALMOXARIFE"};
    q.SQL_ORACLE = q.SQL;
    q.SQL_MSSQL = q.SQL;
    // The dialect texts are copies patched by line index, so adding or moving a line in SQL means
    // changing the indexes 1 and 4 here and the index 4 used by the dialect test.
    q.SQL_MSSQL[4] = "      (CDALMOXARIFE = ISNULL(:P_CDALMOXARIFE, CDALMOXARIFE))";
    q.SQL_IB = q.SQL;
    q.SQL_IB[1] = "FROM ALMOXARIFADO, PARAM(:P_CDALMOXARIFE) P_CDALMOXARIFE";
    q.SQL_IB[4] = "      (CDALMOXARIFE = NVLSTR(P_CDALMOXARIFE.PARAM, CDALMOXARIFE))";
}

// Sets only the general text and leaves the dialect texts empty, which the dialect test uses to
// check the fallback.
void declareLocalizacao(TADOIBQuery& q)
{
    q.SQL = {"SELECT CDLOCALESTOQ, DSLOCALESTOQ",
             "FROM LOCALESTOQUE",
             "WHERE (CDFILIAL     = :P_CDFILIAL)     AND",
             "      (CDALMOXARIFE = :P_CDALMOXARIFE) AND",
             "      (CDLOCALESTOQ <>' ')                              AND",
             "      (CDLOCALESTOQ = NVL(:P_CDLOCALESTOQ, CDLOCALESTOQ))",
             "ORDER BY CDLOCALESTOQ"};
}

// Collects one field from every row in query order. It leaves the record set at its end, so a test
// that wants to read the current row afterwards must open the query again.
QStringList column(TADOIBQuery& q, const QString& field)
{
    QStringList values;
    auto& rows = q.recordSet();
    for (rows.first(); !rows.eof(); rows.next())
        values.append(rows.fieldByName(field).asString());
    return values;
}

// ---- dialect choice, without any server ---------------------------------------------------

TEST(QueryDialect, RunsTheTextOfTheConnectionsDialect)
{
    const struct {
        const char* driver;
        QString line;
    } cases[] = {
        {"QSQLITE", "      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))"},
        {"QPSQL", "      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))"},
        {"QOCI", "      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))"},
        {"QODBC", "      (CDALMOXARIFE = ISNULL(:P_CDALMOXARIFE, CDALMOXARIFE))"},
        {"QIBASE", "      (CDALMOXARIFE = NVLSTR(P_CDALMOXARIFE.PARAM, CDALMOXARIFE))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        const QString name = QString("dialect-%1").arg(c.driver);
        // The connection is registered but never opened, so the driver name is all that the choice
        // of text can rest on.
        QSqlDatabase::addDatabase(c.driver, name);
        TADOIBQuery qryAlmoxarifado("qryAlmoxarifado");
        declareAlmoxarifado(qryAlmoxarifado);
        qryAlmoxarifado.setDatabase(name);
        EXPECT_EQ(qryAlmoxarifado.activeText()[4], c.line);
        // a dialect without a text of its own runs the general one
        TADOIBQuery qryLocalizacao("qryLocalizacao");
        declareLocalizacao(qryLocalizacao);
        qryLocalizacao.setDatabase(name);
        EXPECT_EQ(qryLocalizacao.activeText(), qryLocalizacao.SQL);
        QSqlDatabase::removeDatabase(name);
    }
}

TEST(QueryDialect, ParametersBecomePositionalMarksOutsideLiterals)
{
    // Covers what a plain search for colons would get wrong: a lower-case name counts as its
    // upper-case form, a colon inside a quoted literal is text, and a double colon is a cast.
    // P_CDFILIAL is used twice and is listed twice, because each question mark needs its own value
    // in order.
    const SqlText text = SqlText::parse("WHERE ((CDFILIAL = :P_CDFILIAL) OR (:p_tcdfilial = 'T')) "
                                        "AND X = ':P_NOT' AND Y::TEXT = :P_CDFILIAL");
    EXPECT_EQ(text.positional,
              "WHERE ((CDFILIAL = ?) OR (? = 'T')) AND X = ':P_NOT' AND Y::TEXT = ?");
    EXPECT_EQ(text.paramOrder, (QStringList{"P_CDFILIAL", "P_TCDFILIAL", "P_CDFILIAL"}));
}

TEST(QueryDialect, AnUnknownParameterIsAClearError)
{
    TADOIBQuery qryFilial("qryFilial");
    declareFilial(qryFilial);
    // Parameters are known from the text alone, before any database is set, and their names are
    // found in either case.
    EXPECT_NO_THROW(qryFilial.ParamByName("p_cdfilial"));
    try {
        qryFilial.ParamByName("P_CDALMOXARIFE");
        FAIL() << "accepted a parameter the text does not have";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Parâmetro P_CDALMOXARIFE não existe na consulta qryFilial.");
    }
}

// ---- the same queries on every database at hand -------------------------------------------

enum class Backend { Sqlite, Postgres };

class QueryOnDatabase : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Sqlite)
            openSqlite();
        else
            openPostgres();
        // FAIL and GTEST_SKIP inside openPostgres return from that function only, so this line
        // still runs then. The test body does not, because gtest leaves it out after a fatal
        // failure or a skip in SetUp.
        session().setDatabaseConnection("shared");
    }
    void TearDown() override
    {
        // The session lets go of the connection before its name is removed, as Qt expects no user
        // of a connection to be left at that point.
        session().setDatabaseConnection({});
        QSqlDatabase::removeDatabase("shared");
    }

    void openSqlite()
    {
        ASSERT_TRUE(dir_.isValid());
        const QString file = dir_.filePath("erp.db");
        {
            // The block ends the life of the writer handle before removeDatabase; Qt warns and
            // breaks remaining handles if one still exists.
            QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "seed");
            writer.setDatabaseName(file);
            ASSERT_TRUE(writer.open());
            run(writer, kSeed);
        }
        QSqlDatabase::removeDatabase("seed");
        // Opened only after seeding, since this connection refuses writes.
        SharedDatabase::openSqlite(file, "shared");
    }

    void openPostgres()
    {
        const QByteArray url = qgetenv("ERP_TEST_PG");
        if (url.isEmpty()) {
            // A missing address is a skip on a developer's machine but a failure under CI, so the
            // PostgreSQL half cannot drop out there unnoticed.
            if (qgetenv("CI") == "true")
                FAIL() << "ERP_TEST_PG is not set under CI";
            GTEST_SKIP() << "ERP_TEST_PG not set";
        }
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase("QPSQL", "seed");
            const QUrl address(QString::fromUtf8(url));
            writer.setHostName(address.host());
            writer.setPort(address.port(5432));
            // The path of the address starts with a slash, so /erp gives the database name erp.
            writer.setDatabaseName(address.path().mid(1));
            writer.setUserName(address.userName());
            writer.setPassword(address.password());
            ASSERT_TRUE(writer.open()) << writer.lastError().text().toStdString();
            // a schema of its own: test processes run side by side on one database
            schema_ = QStringLiteral("q_%1_%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(QRandomGenerator::global()->generate());
            // The order matters: the schema must exist before search_path names it, and only after
            // that do the function and the tables, written without a schema, land in it.
            // PostgreSQL has no NVL of its own, so the queries depend on this function.
            run(writer, {QStringLiteral("CREATE SCHEMA %1").arg(schema_),
                         QStringLiteral("SET search_path = %1").arg(schema_),
                         // as the server's schema creates it
                         "CREATE OR REPLACE FUNCTION NVL(TEXT, TEXT) RETURNS TEXT"
                         " AS 'SELECT COALESCE($1, $2)' LANGUAGE SQL IMMUTABLE"});
            run(writer, kSeed);
        }
        QSqlDatabase::removeDatabase("seed");
        // The reading connection must name the same schema, or it would not find the tables just
        // created.
        SharedDatabase::openPostgres(QString::fromUtf8(url) + "?schema=" + schema_, "shared");
    }

    QTemporaryDir dir_;
    QString schema_;
};

TEST_P(QueryOnDatabase, BranchQueryListsOneOrEveryBranch)
{
    // No database is set on the query, so it runs on the connection that SetUp gave the session.
    TADOIBQuery qryFilial("qryFilial");
    declareFilial(qryFilial);
    const struct {
        const char* name;
        QString code, all;
        QStringList expected;
    } cases[] = {
        {"one branch", "0002", "", {"0002"}},
        {"every branch whatever the code", "0002", "T", {"0001", "0002", "0003"}},
        {"every branch with no code", "", "T", {"0001", "0002", "0003"}},
        {"unknown branch", "0009", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One query object serves all the cases, so each round also checks that closing, changing
        // the parameters and opening again brings new rows and not those of the round before.
        qryFilial.Close();
        qryFilial.ParamByName("P_CDFILIAL").setAsString(c.code);
        qryFilial.ParamByName("P_TCDFILIAL").setAsString(c.all);
        qryFilial.Open();
        EXPECT_EQ(qryFilial.IsEmpty(), c.expected.isEmpty());
        EXPECT_EQ(column(qryFilial, "CDFILIAL"), c.expected);
    }
    // column() has run to the end of the rows, so the query is opened again to stand on the first
    // row for the field checks below.
    qryFilial.Close();
    qryFilial.ParamByName("P_CDFILIAL").setAsString("0001");
    qryFilial.ParamByName("P_TCDFILIAL").setAsString("");
    qryFilial.Open();
    EXPECT_EQ(qryFilial.FieldByName("NMFILIAL").asString(), "Matriz");
    EXPECT_EQ(qryFilial.FieldByName("CDSEGMER").asString(), "SEG1");
    // Label and visibility come from the declaration in declareFilial; the database knows neither.
    EXPECT_EQ(qryFilial.FieldByName("CDFILIAL").def().label, "Código");
    EXPECT_FALSE(qryFilial.FieldByName("CDSEGMER").def().visible);
}

TEST_P(QueryOnDatabase, ClearedParameterMatchesEveryRowButTheBlankCode)
{
    TADOIBQuery qryAlmoxarifado("qryAlmoxarifado");
    declareAlmoxarifado(qryAlmoxarifado);
    qryAlmoxarifado.ParamByName("P_CDFILIAL").setAsString("0001");
    // Clear makes the parameter null, which is what lets every code through. The blank code is
    // kept out by its own condition, and the same code in branch 0002 by the branch filter.
    qryAlmoxarifado.ParamByName("P_CDALMOXARIFE").Clear();
    qryAlmoxarifado.Open();
    EXPECT_EQ(column(qryAlmoxarifado, "CDALMOXARIFE"), (QStringList{"000001", "000002"}));
    EXPECT_EQ(column(qryAlmoxarifado, "DSALMOXARIFE"), (QStringList{"Central", "Expedição"}));

    qryAlmoxarifado.Close();
    // P_CDFILIAL is not set again: parameter values outlast Close, and without the branch no row
    // would match.
    qryAlmoxarifado.ParamByName("P_CDALMOXARIFE").setAsString("000002");
    qryAlmoxarifado.Open();
    EXPECT_EQ(column(qryAlmoxarifado, "CDALMOXARIFE"), QStringList{"000002"});

    TADOIBQuery qryLocalizacao("qryLocalizacao");
    declareLocalizacao(qryLocalizacao);
    qryLocalizacao.ParamByName("P_CDFILIAL").setAsString("0001");
    qryLocalizacao.ParamByName("P_CDALMOXARIFE").setAsString("000001");
    qryLocalizacao.ParamByName("P_CDLOCALESTOQ").Clear();
    qryLocalizacao.Open();
    // Warehouse 000002 also has a location 000010, so a lost warehouse filter would show that code
    // twice.
    EXPECT_EQ(column(qryLocalizacao, "CDLOCALESTOQ"), (QStringList{"000010", "000020"}));

    qryLocalizacao.Close();
    qryLocalizacao.ParamByName("P_CDLOCALESTOQ").setAsString("000030");
    qryLocalizacao.Open();
    EXPECT_TRUE(qryLocalizacao.IsEmpty());
}

TEST_P(QueryOnDatabase, TheSharedConnectionOnlyReads)
{
    QSqlQuery write(session().database());
    // The seeded rows are there and both statements are valid, so a failure means that the
    // connection itself refused to write.
    EXPECT_FALSE(write.exec("UPDATE FILIAL SET NMFILIAL = 'x'"));
    EXPECT_FALSE(write.exec("DELETE FROM ALMOXARIFADO"));
}

TEST_P(QueryOnDatabase, ABrokenTextReportsTheDatabaseError)
{
    TADOIBQuery qryProduto("qryProduto");
    qryProduto.SQL = {"SELECT CDPRODESTO, VRFATOCONV", "FROM PRODUTO_INEXISTENTE"};
    try {
        qryProduto.Open();
        FAIL() << "opened a query on a missing table";
    } catch (const platform::Error& error) {
        // Only the prefix is compared, since the rest is the database's own message and differs
        // between SQLite and PostgreSQL.
        EXPECT_TRUE(error.message().startsWith("Erro na consulta qryProduto: "));
    }
    // A failed Open must leave the query closed, so that it can be corrected and opened again.
    EXPECT_FALSE(qryProduto.Active());
}

INSTANTIATE_TEST_SUITE_P(Databases, QueryOnDatabase,
                         testing::Values(Backend::Sqlite, Backend::Postgres), [](const auto& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
