/*
 * Covers what a newly installed server needs before its first use: an operator account in an empty
 * database and a readable configuration file. FirstOperator migrates an empty schema on each
 * backend, then adds operators through OperatorAccounts and reads the table back. ConfigFile
 * writes small files into a temporary folder and checks what ServerConfig takes from them or how
 * it refuses them.
 */
#include "ServerHarness.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <appserver/DatabaseUrl.h>
#include <appserver/OperatorAccounts.h>
#include <appserver/Schema.h>
#include <appserver/ServerConfig.h>
#include <gtest/gtest.h>
#include <platform/data/Abort.h>

using appserver::OperatorAccounts;
using namespace appserver::tests;

namespace {

// A database as the first start of an installed server leaves it: the schema and no data.
class FirstOperator : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        SKIP_UNAVAILABLE_BACKEND(GetParam());
        // Twelve hexadecimal digits give each test its own PostgreSQL schema, so that runs sharing
        // a server do not meet. SQLite needs no such name, as its file lies in the test's own
        // folder.
        const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(12);
        url = GetParam() == Backend::Sqlite
                  ? QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("erp.sqlite"))
                  : *postgresAddress() + QStringLiteral("?schema=t_") + unique;
        db = appserver::DatabaseUrl::parse(url).open(connection);
        appserver::migrateSchema(db);
    }
    void TearDown() override
    {
        // The schema has to be dropped while the connection is still open. A database that was not
        // opened, as after a skip, has nothing to drop.
        if (GetParam() == Backend::Postgresql && db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA %1 CASCADE")
                                   .arg(appserver::DatabaseUrl::parse(url).schema()));
        db.close();
        // The member is replaced by an empty handle because Qt wants no handle of a connection
        // left when the connection is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    // code, full access and active flags of every operator
    QStringList operators()
    {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral(
            "SELECT CDOPERADOR, IDACESSOTOTAL, IDATIVO FROM OPERADOR ORDER BY CDOPERADOR")));
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString() +
                        query.value(2).toString();
        return rows;
    }

    QTemporaryDir folder;
    QString url;
    // The name is the same in each test, so TearDown has to remove the connection before the next
    // SetUp opens it again.
    const QString connection = QStringLiteral("first-operator-test");
    QSqlDatabase db;
};

std::string name(const ::testing::TestParamInfo<Backend>& info)
{
    return backendName(info.param);
}

// The code is trimmed and put in upper case before it is stored: " admin " becomes "ADMIN". The
// two letters after it in the row are full access and active, both "S".
TEST_P(FirstOperator, TheOneNamedOnAFreshDatabaseGetsEveryRightAndThenHisPassword)
{
    EXPECT_TRUE(OperatorAccounts::addFirstOperator(db, QStringLiteral(" admin ")));
    EXPECT_EQ(operators(), QStringList{QStringLiteral("ADMIN SS")});
    // Even an empty password does not match an account that has none yet.
    EXPECT_FALSE(OperatorAccounts::verify(db, QStringLiteral("ADMIN"), QString()))
        << "no password until one is set";
    OperatorAccounts::setPassword(db, QStringLiteral("ADMIN"), QStringLiteral("Senha-1"), 1000);
    EXPECT_TRUE(OperatorAccounts::verify(db, QStringLiteral("ADMIN"), QStringLiteral("Senha-1")));
}

// Any existing operator blocks the addition, whether the code is new or the same. The call then
// returns false instead of throwing, and the table keeps its one row.
TEST_P(FirstOperator, OnceThereIsAnOperatorNoOtherIsAdded)
{
    ASSERT_TRUE(OperatorAccounts::addFirstOperator(db, QStringLiteral("ADMIN")));
    EXPECT_FALSE(OperatorAccounts::addFirstOperator(db, QStringLiteral("OUTRO")));
    EXPECT_FALSE(OperatorAccounts::addFirstOperator(db, QStringLiteral("ADMIN")));
    EXPECT_EQ(operators(), QStringList{QStringLiteral("ADMIN SS")});
    // Setting a password does not create the account: OUTRO was not added above, so this throws.
    EXPECT_THROW(
        OperatorAccounts::setPassword(db, QStringLiteral("OUTRO"), QStringLiteral("x"), 1000),
        platform::Error);
}

TEST_P(FirstOperator, ACodeTheColumnCannotHoldIsRefused)
{
    // Blanks count as an empty code once trimmed, and the last code has 13 characters. Each
    // refusal is an error, unlike the false returned when an operator already exists.
    for (const char* code : {"", "   ", "OPERADOR12345"}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(OperatorAccounts::addFirstOperator(db, QString::fromLatin1(code)),
                     platform::Error);
    }
    EXPECT_TRUE(operators().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, FirstOperator,
                         ::testing::Values(Backend::Sqlite, Backend::Postgresql), name);

// The configuration file the packaged service reads.
class ConfigFile : public ::testing::Test {
protected:
    // Each call writes to the same path and truncates it, so the file holds the text of the latest
    // call. The local QFile closes on return, which flushes the text before anyone reads it.
    QString write(const QByteArray& text)
    {
        const QString path = folder.filePath(QStringLiteral("erp-appserver.conf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(ConfigFile, ReadsTheDatabaseAndTheListenAddressPastItsComments)
{
    const appserver::ServerConfig config = appserver::ServerConfig::read(
        write("# the branch's database\n"
              "database=postgresql://erp@10.0.0.5:5432/estoque?schema=filial,norte\n"
              "; loopback only\n"
              "listen=127.0.0.1:8400\n"
              "tls-cert=/etc/erp-retirada/tls/cert.pem\n"
              "tls-key=/etc/erp-retirada/tls/key.pem\n"));
    // The comma is part of the value and must not split it into a list, as an INI reader may do.
    EXPECT_EQ(config.databaseUrl, "postgresql://erp@10.0.0.5:5432/estoque?schema=filial,norte");
    EXPECT_EQ(config.listen, "127.0.0.1:8400");
    EXPECT_EQ(config.tlsCertificateFile, "/etc/erp-retirada/tls/cert.pem");
    EXPECT_EQ(config.tlsKeyFile, "/etc/erp-retirada/tls/key.pem");

    // Keys that are not set read as empty texts and are no error.
    const appserver::ServerConfig empty = appserver::ServerConfig::read(write("# nothing set\n"));
    EXPECT_TRUE(empty.databaseUrl.isEmpty());
    EXPECT_TRUE(empty.listen.isEmpty());
}

// A path that leads to a folder gets the same message as one that leads nowhere.
TEST_F(ConfigFile, AMissingFileOrAMisspeltKeyIsOneClearError)
{
    struct Case {
        const char* name;
        QString path;
        const char* says;
    };
    const QList<Case> cases{
        {"missing file", folder.filePath(QStringLiteral("none.conf")), "não encontrado"},
        {"a folder", folder.path(), "não encontrado"},
        {"misspelt key", write("databse=sqlite:/tmp/x.sqlite\n"), "Chave desconhecida"},
        {"key in a section", write("[server]\nlisten=0.0.0.0:8400\n"), "server/listen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            appserver::ServerConfig::read(c.path);
            // Without this line a read that throws nothing would pass unnoticed.
            ADD_FAILURE() << "read without an error";
        } catch (const platform::Error& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says)))
                << error.message().toStdString();
        }
    }
}

} // namespace
