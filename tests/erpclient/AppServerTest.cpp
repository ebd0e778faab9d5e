#include "appserver/AppServer.h"

#include "HeadlessFixture.h"
#include "appserver/testing/SelfSignedCertificate.h"
#include "appserver/testing/TestServer.h"
#include "erpclient/CallPrefetch.h"
#include "erpclient/Consiste.h"
#include "erpclient/HttpTransport.h"
#include "erpclient/ServerError.h"
#include "erpclient/Session.h"
#include "erpclient/SharedDatabase.h"
#include "erpclient/StockRoutines.h"
#include "erpclient/TADOIBQuery.h"
#include "erpclient/TMessages.h"
#include "erpclient/TNetConnection.h"
#include "erpclient/testing/FaultInjectingTransport.h"
#include "platform/data/Abort.h"

using namespace erpclient;
using platform::data::DataPacket;

namespace {

// The client library against a real application server on a fresh demonstration database.
class AppServerTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        // Emptied before the login so that nothing left by an earlier test can pass for something
        // the server sent.
        session().clear();
        session().login("127.0.0.1", server.port(), "ADMIN", server.password());
        for (TNetConnection* net : {&netRetProdAcab, &netEstoque}) {
            // Error answers come back as values to inspect; a test that wants the exception
            // switches this on itself.
            net->ThrowException = false;
            // The handler reads the session when it runs, not when it is assigned, so it sees the
            // address that login left there.
            net->OnBeforeConnect = [](TNetConnection& c) {
                c.Host = session().WebURL;
                c.Port = session().WebPort;
            };
        }
        netRetProdAcab.ServerName = "Est59000.rdmRetProdAcab";
        netEstoque.ServerName = "Est00000.rdmEstoque";
    }
    void TearDown() override
    {
        HeadlessTest::TearDown();
        // The session lets go of the database connection before Qt removes it; Qt warns when a
        // connection is removed while still in use. Tests that never opened "shared" pass through
        // here too, and removing an unknown name does nothing.
        session().setDatabaseConnection({});
        QSqlDatabase::removeDatabase("shared");
        session().clear();
    }

    // Declared before the connections and therefore destroyed after them, so they never outlive
    // the server they talk to.
    appserver::testing::TestServer server;
    TNetConnection netRetProdAcab, netEstoque;
};

TEST_F(AppServerTest, LoginFillsTheSessionFromTheServer)
{
    EXPECT_EQ(session().Operador, "ADMIN");
    EXPECT_FALSE(session().Token.isEmpty());
    EXPECT_TRUE(session().DataProc("0001").isValid());
    // The mask has 2 + 3 + 4 = 9 digit places, which agrees with the 9 that TamAcNivel gives for
    // "3" on the next line.
    EXPECT_EQ(session().DBPict(0), "99.999.9999;0; ");
    EXPECT_EQ(session().DBPictObj(0).TamAcNivel("3"), 9);

    // A separate Session keeps the failed login away from the one the fixture opened. FAIL returns
    // from the test instead of throwing, so the catch below cannot swallow it.
    Session other;
    try {
        other.login("127.0.0.1", server.port(), "ADMIN", "senha errada");
        FAIL() << "a wrong password logged in";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Operador ou senha inválidos.");
    }
    EXPECT_TRUE(other.Token.isEmpty());
}

TEST_F(AppServerTest, LogoutEndsTheSessionOnTheServer)
{
    // Copied first, because logout empties the session's own Token.
    const QString token = session().Token;
    session().logout();
    EXPECT_TRUE(session().Token.isEmpty());
    Session other;
    try {
        // Presenting the old token from a fresh Session shows that the server has forgotten it,
        // not just that the client cleared its field.
        other.loadFromServer("127.0.0.1", server.port(), token);
        FAIL() << "the token still opens a session";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Sessão inválida ou expirada; entre novamente.");
    }
    session().logout(); // nothing left to end
}

TEST_F(AppServerTest, AnHttpsServerIsReachedOverTlsWhenItsCertificateIsTrusted)
{
    // Declared before tlsServer, so it is destroyed after the server that uses its files.
    const appserver::testing::SelfSignedCertificate certificate;
    appserver::AppServerOptions options;
    // The second server shares the fixture's database, which is why ADMIN's password from the
    // first server is valid on it.
    options.databaseUrl = server.databaseUrl();
    options.tlsCertificateFile = certificate.certificateFile();
    options.tlsKeyFile = certificate.keyFile();
    appserver::AppServer tlsServer(options);
    tlsServer.start();
    // The variable holds for the whole process. It is set for the trusting login and unset before
    // the other one, so the two logins differ just in whether the certificate is trusted.
    qputenv("SSL_CERT_FILE", certificate.certificateFile().toLocal8Bit());
    Session overTls;
    // A failure here does not end the test, so the qunsetenv below is still reached.
    EXPECT_NO_THROW(
        overTls.login("https://127.0.0.1", tlsServer.port(), "ADMIN", server.password()));
    EXPECT_EQ(overTls.Operador, "ADMIN");
    qunsetenv("SSL_CERT_FILE");
    Session untrusting;
    EXPECT_THROW(
        untrusting.login("https://127.0.0.1", tlsServer.port(), "ADMIN", server.password()),
        platform::Error);
}

TEST_F(AppServerTest, CallsByNameWithArgumentsByReference)
{
    netRetProdAcab.Connect();
    // The locals passed with byRef can be written by the call. The three strings go in as "T" and
    // are checked to hold "T" afterwards; the two dates go in null.
    QString product = "T";
    QDateTime first, last;
    QString allDates = "T";
    QString segment = "T";
    const QVariant answer = netRetProdAcab.call(
        "getRetiProdAcab", {byRef(product), byRef(first), byRef(last), byRef(allDates),
                            byValue("0001"), byRef(segment), byValue("3")});
    // Checked before CheckResultServ, which would answer a server error with a message box and an
    // abandon instead of showing its text in the test output.
    ASSERT_FALSE(isServerError(answer)) << answer.value<ServerError>().message.toStdString();
    const DataPacket list = CheckResultServ(answer, true, 0);
    EXPECT_GE(list.fieldIndex("NRCTRLMOVEST"), 0);
    EXPECT_EQ(product, "T");
    EXPECT_EQ(allDates, "T");
    EXPECT_EQ(segment, "T");

    const QVariantList parameters =
        netRetProdAcab.call("GetParamFilial", {byValue("0001")}).toList();
    // Has to stop the test on failure, since the next line indexes the list.
    ASSERT_EQ(parameters.size(), 2);
    const DataPacket branch = parameters[0].value<DataPacket>().inRows();
    ASSERT_EQ(branch.rows.size(), 1);
    EXPECT_EQ(branch.rows[0][branch.fieldIndex("IDUTILALMOX")].toString(), "S");
}

TEST_F(AppServerTest, ErrorAnswersAreReportedByCheckResultServ)
{
    // The same call shape as a good one but with "9" as the level, which the server answers with
    // an error value.
    const QVariant badLevel = netRetProdAcab.call(
        "GetProdAcab", {byValue(""), byValue("9"), byValue("0001"), byValue("T")});
    ASSERT_TRUE(isServerError(badLevel));
    EXPECT_FALSE(app.dispatch([&] { CheckResultServ(badLevel, true, 0); }));
    // Comparing the whole list also proves that the message was shown once and nothing else was
    // reported.
    EXPECT_EQ(backend.errors(), QStringList{badLevel.value<ServerError>().message});
    EXPECT_FALSE(backend.lastError().isEmpty());

    // A method the server does not know is an error answer as well, not an exception, as long as
    // ThrowException is off.
    EXPECT_TRUE(isServerError(netRetProdAcab.call("MetodoInexistente")));
    netRetProdAcab.ThrowException = true;
    EXPECT_THROW(netRetProdAcab.call("GetTipoReti", {byValue("argumento a mais")}),
                 platform::Error);
}

TEST_F(AppServerTest, StockRoutinesRunOnTheStockModule)
{
    // Replaced before netEstoque makes its first call, so the stock routines run with ESTOQUE's
    // token and not with the ADMIN one from SetUp.
    session().Token = server.tokenFor("ESTOQUE");
    EXPECT_TRUE(app.dispatch([&] { HabilitaOperador(netEstoque, "0001", "ESTOQUE", "01", ""); }));
    // The same operator and branch as the line above; changing the warehouse from 01 to 03 is what
    // makes the routine refuse. The single error expected below shows that the allowed call
    // reported nothing.
    EXPECT_FALSE(app.dispatch([&] { HabilitaOperador(netEstoque, "0001", "ESTOQUE", "03", ""); }));
    EXPECT_EQ(backend.errors(),
              QStringList{"Operador ESTOQUE sem permissão para o almoxarifado 03 da filial 0001."});

    const DataPacket position = Consulta_PosEstLanc(netEstoque, "0001", "PRODUTO?", "", "", "", "",
                                                    session().DataProc("0001"), "", "0001", 1, -1);
    EXPECT_TRUE(position.rows.isEmpty()) << "an unknown product has no position";
    // An empty result still has to carry its field definitions, because callers look columns up by
    // name before they know whether there are rows.
    for (const char* field : {"QTESTOQDIA", "VRCUSTOPROD", "VRCUSTOBRUT", "CDPRODESTO"})
        EXPECT_GE(position.fieldIndex(field), 0) << field;
}

TEST_F(AppServerTest, ALostServerIsAClearErrorNamingIt)
{
    netRetProdAcab.Connect();
    // Proves that the connection works first, so the failure below can come from nothing but the
    // stop.
    ASSERT_NO_THROW(netRetProdAcab.call("GetTipoReti"));
    server.stop();
    try {
        // ThrowException is still off, yet this throws: a server that cannot be reached gives no
        // answer to return as a value.
        netRetProdAcab.call("GetTipoReti");
        FAIL() << "a stopped server answered";
    } catch (const platform::Error& error) {
        // Just the fixed beginning is compared; what follows the colon is the cause, whose wording
        // is left open.
        EXPECT_TRUE(error.message().startsWith(
            QString("Não foi possível comunicar com o servidor de aplicação 127.0.0.1:%1: ")
                .arg(session().WebPort)))
            << error.message().toStdString();
    }
}

TEST_F(AppServerTest, InjectedFaultsReachConnectionsMadeAfterwards)
{
    auto plan = std::make_shared<erpclient::testing::FaultPlan>();
    setTransportFactory(erpclient::testing::FaultInjectingTransport::factory(plan));
    // Faults are used up in the order they are queued, one per request: the first call loses the
    // connection, the second gets the server error and the third reaches the real server.
    plan->loseConnection();
    plan->serverException("Falha interna simulada.");
    TNetConnection net;
    net.ServerName = "Est59000.rdmRetProdAcab";
    net.ThrowException = false;
    // This connection has no OnBeforeConnect handler, so the address is copied by hand.
    net.Host = session().WebURL;
    net.Port = session().WebPort;

    EXPECT_THROW(net.call("GetTipoReti"), platform::Error);
    const QVariant failed = net.call("GetTipoReti");
    ASSERT_TRUE(isServerError(failed));
    EXPECT_EQ(failed.value<ServerError>().message, "Falha interna simulada.");
    EXPECT_FALSE(isServerError(net.call("GetTipoReti"))) << "the plan is used up";
    // The factory would outlast this test and its plan, so it is cleared for the connections of
    // later tests.
    setTransportFactory({});
}

// Counts what goes out, by path, on its way to the real server.
class PathCounter : public ServerTransport {
public:
    // Owns the transport it wraps but shares the list, which the test reads while the connection
    // holds this object.
    PathCounter(std::unique_ptr<ServerTransport> inner, std::shared_ptr<QStringList> paths)
        : inner_(std::move(inner)), paths_(std::move(paths))
    {}
    // Passed on without being recorded, so the expected lists below contain posts alone.
    TransportReply get(const QString& path) override { return inner_->get(path); }
    TransportReply post(const QString& path, const QByteArray& body) override
    {
        // Recorded before sending, so a request that then fails is counted too.
        paths_->append(path);
        return inner_->post(path, body);
    }

private:
    std::unique_ptr<ServerTransport> inner_;
    // Shared because the connection using this transport is a fixture member and may keep it after
    // the test body's own pointer is gone.
    std::shared_ptr<QStringList> paths_;
};

TEST_F(AppServerTest, PlannedReadsGoInOneRequestAndEachAnswersAsAlone)
{
    const auto productControl = [&](const char* product) {
        return netRetProdAcab.call("ProdCtrlEst", {byValue(product), byValue("0001")});
    };
    // Both answers are fetched singly, before the counter is installed, as the standard the
    // prefetched ones are compared with.
    const QVariant types = netRetProdAcab.call("GetTipoReti");
    const QVariant refused = productControl("999999999");
    auto paths = std::make_shared<QStringList>();
    setTransportFactory([paths](const QString& host, int port, const QString& token,
                                const TransportTimeouts& timeouts) {
        return std::make_unique<PathCounter>(
            std::make_unique<HttpTransport>(host, port, token, timeouts), paths);
    });
    // Without this the connection would keep the transport it already has, and nothing would be
    // counted.
    netRetProdAcab.Disconnect();
    const QList<PlannedCall> plan{{&netRetProdAcab, "GetTipoReti", {}},
                                  {&netRetProdAcab, "ProdCtrlEst", {"999999999", "0001"}},
                                  {&netRetProdAcab, "ProdCtrlEst", {"030010001", "0001"}}};

    {
        // Serves the planned answers while it is in scope, to calls that follow the plan's order
        // with the same arguments. The refusal of the second entry must not spoil the first or the
        // third.
        const CallPrefetch prefetch(plan);
        EXPECT_EQ(CheckResultServ(netRetProdAcab.call("GetTipoReti"), true, 0),
                  CheckResultServ(types, true, 0));
        const QVariant kept = productControl("999999999");
        ASSERT_TRUE(isServerError(kept));
        EXPECT_EQ(kept.value<ServerError>().message, refused.value<ServerError>().message);
        EXPECT_EQ(productControl("030010001").toString(), "S");
    }
    // Three calls were answered, yet a single post went out.
    EXPECT_EQ(*paths, QStringList{"/v1/calls"});

    // a call out of the plan goes alone, and so does every planned one after it
    paths->clear();
    {
        const CallPrefetch prefetch(plan);
        // This is the plan's third entry asked for first, so it no longer matches. It goes out
        // alone, and GetTipoReti after it does too, although it was in the batch: one "/v1/calls"
        // and two "/v1/call".
        EXPECT_EQ(productControl("030010001").toString(), "S");
        EXPECT_FALSE(isServerError(netRetProdAcab.call("GetTipoReti")));
    }
    EXPECT_EQ(*paths, (QStringList{"/v1/calls", "/v1/call", "/v1/call"}));

    // a question in between: what was read before it is read again after
    paths->clear();
    {
        const CallPrefetch prefetch(plan);
        EXPECT_FALSE(isServerError(netRetProdAcab.call("GetTipoReti")));
        backend.expectQuestion("Continua?", platform::ui::DialogResult::Yes);
        TMessages({"Pergunta|Continua?"})
            .ShowMsg("Pergunta", MsgDlgType::Confirmation, platform::ui::Buttons::YesNo);
        // Next in the plan, but the question came in between, so the batch's answer is dropped as
        // possibly out of date and a single "/v1/call" follows. GetTipoReti, asked before the
        // question, needed none.
        EXPECT_TRUE(isServerError(productControl("999999999")));
    }
    EXPECT_EQ(*paths, (QStringList{"/v1/calls", "/v1/call"}));
    setTransportFactory({});
}

TEST_F(AppServerTest, PlannedReadsWhoseRequestFailsEachGoAlone)
{
    auto plan = std::make_shared<erpclient::testing::FaultPlan>();
    setTransportFactory(erpclient::testing::FaultInjectingTransport::factory(plan));
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "the connection lost" : "the request refused");
        // One fault per round, and the batch request uses it up, so the single calls that follow
        // get through.
        lost ? plan->loseConnection() : plan->serverException("Falha interna simulada.");
        netRetProdAcab.Disconnect();
        // The failed batch is not reported to the caller: no exception leaves this block and both
        // calls still give good answers. The object ends with each round, so the second starts
        // with a plan of its own.
        const CallPrefetch prefetch({{&netRetProdAcab, "GetTipoReti", {}},
                                     {&netRetProdAcab, "ProdCtrlEst", {"030010001", "0001"}}});
        EXPECT_FALSE(isServerError(netRetProdAcab.call("GetTipoReti")));
        EXPECT_EQ(
            netRetProdAcab.call("ProdCtrlEst", {byValue("030010001"), byValue("0001")}).toString(),
            "S");
    }
    setTransportFactory({});
}

TEST_F(AppServerTest, QueriesAndBranchCheckReadTheServersDatabase)
{
    // Opens the server's own SQLite file directly, without going through a call. TearDown removes
    // the connection by this name.
    SharedDatabase::openSqlite(server.databasePath(), "shared");
    session().setDatabaseConnection("shared");

    EXPECT_TRUE(ValidaFilial("0001", true));
    EXPECT_FALSE(ValidaFilial("0009", false));
    EXPECT_FALSE(ValidaFilial("0006", false)) << "a branch no longer active";
    // The second argument decides how a bad branch is told: false just returns false, true shows
    // the message and abandons. The one error expected below confirms that the earlier checks were
    // silent.
    EXPECT_FALSE(app.dispatch([&] { ValidaFilial("0009", true); }));
    EXPECT_EQ(backend.errors(), QStringList{"Filial 0009 não cadastrada."});

    TADOIBQuery qryAlmoxarifado("qryAlmoxarifado");
    qryAlmoxarifado.SQL = {"SELECT CDALMOXARIFE, DSALMOXARIFE",
                           "FROM ALMOXARIFADO",
                           "WHERE (CDFILIAL     = :P_CDFILIAL) AND",
                           "      (CDALMOXARIFE <> ' ')                  AND ",
                           "      (CDALMOXARIFE = NVL(:P_CDALMOXARIFE, CDALMOXARIFE))",
                           "ORDER BY CDALMOXARIFE"};
    qryAlmoxarifado.ParamByName("P_CDFILIAL").setAsString("0001");
    // A null parameter makes NVL fall back to the column itself, so the last condition compares
    // CDALMOXARIFE with itself and filters by no particular warehouse.
    qryAlmoxarifado.ParamByName("P_CDALMOXARIFE").Clear();
    qryAlmoxarifado.Open();
    // On an empty result the loop below would check nothing and still pass.
    ASSERT_FALSE(qryAlmoxarifado.IsEmpty());
    auto& rows = qryAlmoxarifado.recordSet();
    for (rows.first(); !rows.eof(); rows.next())
        EXPECT_NE(rows.fieldByName("CDALMOXARIFE").asString(), " ");
}

} // namespace
