/*
 * Exercises the server over HTTP: logins and sessions, malformed requests, many clients at once,
 * batches of reads and the end of sessions. The Transport tests run once for each backend, on a
 * harness that SetUp builds anew; the Sessions tests build their own SQLite harness where they
 * need other options or a session to end. Most requests go through the harness and come back as a
 * status with a JSON body, while some tests use a raw HTTP client to control the connection.
 * Several tests also read or change the database directly, to see or cause what the server does
 * not report.
 */
#include "ServerHarness.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QSqlQuery>
#include <appserver/testing/TestServer.h>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <latch>
#include <thread>

using namespace appserver::tests;

namespace {

class Transport : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // This has to come before the harness, which needs the PostgreSQL address. A skip returns
        // from SetUp and the test body does not run, so the null server is not used.
        SKIP_UNAVAILABLE_BACKEND(GetParam());
        server = std::make_unique<ServerHarness>(GetParam());
    }
    // Sent without a token, as a login comes before any session.
    HttpAnswer login(const QString& operatorCode, const QString& password) const
    {
        const QJsonObject body{{"operator", operatorCode}, {"password", password}};
        return server->post("/v1/login", QJsonDocument(body).toJson().toStdString(), {});
    }
    std::unique_ptr<ServerHarness> server;
};

// GoogleTest appends this to the test's name and accepts only letters, digits and underscores
// there.
std::string name(const ::testing::TestParamInfo<Backend>& info)
{
    return backendName(info.param);
}

TEST_P(Transport, LoginGivesATokenThatOpensCalls)
{
    // The second code is in lower case: the server accepts it and answers with the code in
    // capitals.
    for (const char* operatorCode : {"ADMIN", "estoque"}) {
        SCOPED_TRACE(operatorCode);
        const HttpAnswer answer = login(operatorCode, server->password);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body.value("operator").toString(), QString(operatorCode).toUpper());
        const QString token = answer.body.value("token").toString();
        EXPECT_GE(token.size(), 40);
        // The token is used at once, since a text of the right length alone would not prove that a
        // session exists.
        EXPECT_EQ(server->call("Est59000.rdmRetProdAcab", "GetTipoReti", {}, token).status, 200);
    }
}

// Status and message are the same in both cases, so an answer does not tell whether the operator
// exists.
TEST_P(Transport, LoginRefusesAWrongOperatorOrPasswordAlike)
{
    const HttpAnswer wrongPassword = login("ADMIN", server->password + "x");
    const HttpAnswer unknownOperator = login("NINGUEM", server->password);
    for (const HttpAnswer& answer : {wrongPassword, unknownOperator}) {
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(answer.errorMessage(), "Operador ou senha inválidos.");
        EXPECT_FALSE(answer.body.contains("token"));
    }
}

TEST_P(Transport, PasswordsAreStoredOnlyAsSaltedHashes)
{
    QSqlQuery query(server->db());
    ASSERT_TRUE(query.exec("SELECT DSSENHA FROM OPERADOR ORDER BY CDOPERADOR"));
    QStringList hashes;
    while (query.next())
        hashes << query.value(0).toString();
    // The count is asserted because the last check reads entries 0 and 1, which would not exist in
    // a shorter list.
    ASSERT_EQ(hashes.size(), 2);
    for (const QString& hash : hashes) {
        EXPECT_TRUE(hash.startsWith("pbkdf2-sha256$"));
        EXPECT_FALSE(hash.contains(server->password));
    }
    EXPECT_NE(hashes[0], hashes[1]) << "same password, different salt";
}

TEST_P(Transport, SessionGivesTheOperatorAndEveryBranchsProcessingDate)
{
    const HttpAnswer answer = server->get("/v1/session", server->estoqueToken);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.value("operator").toString(), "ESTOQUE");
    const QJsonObject dates = answer.body.value("processingDates").toObject();
    // QJsonObject keeps its keys sorted, so the list can be compared in order.
    EXPECT_EQ(dates.keys(), QStringList({"0001", "0002", "0003", "0004", "0005", "0006"}));
    // Dates travel as an object with the member "$date". Branch 0001 stands at today, branch 0002
    // a day behind; for the latter left(10) cuts the time of day off, so 2026-01-02T00:00:00
    // becomes 2026-01-02.
    EXPECT_EQ(dates.value("0001").toObject().value("$date").toString(),
              QDate::currentDate().startOfDay().toString(Qt::ISODate));
    EXPECT_EQ(dates.value("0002").toObject().value("$date").toString().left(10),
              QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    EXPECT_EQ(answer.body.value("productPicture").toString(), "99.999.9999");
}

struct BadRequest {
    const char* caseName;
    std::string path;
    std::string body;
    bool withToken;
    int status;
};

TEST_P(Transport, BadRequestsGetAClearErrorAndTheServerGoesOn)
{
    // The prefix stops after "method": so that each case can add the method's name and the rest of
    // the object.
    const std::string call = R"({"module":"Est59000.rdmRetProdAcab","method":)";
    // The statuses follow how far a request gets: 400 for a body of the wrong shape, 401 without a
    // session, 404 for an unknown path, module or method, 422 for arguments that do not fit the
    // method, and 413 for a body that is too large. The last case is 17 MiB of spaces, which is no
    // JSON either, so 413 also shows that the size is judged first.
    const BadRequest cases[] = {
        {"malformed JSON", "/v1/call", "{\"module\":", true, 400},
        {"not an object", "/v1/call", "[1,2]", true, 400},
        {"no method", "/v1/call", R"({"module":"Est59000.rdmRetProdAcab","args":[]})", true, 400},
        {"args not a list", "/v1/call", call + R"("GetTipoReti","args":{}})", true, 400},
        {"idempotency key not a text", "/v1/call",
         call + R"("GetTipoReti","args":[],"idempotencyKey":5})", true, 400},
        {"login without password", "/v1/login", R"({"operator":"ADMIN"})", false, 400},
        {"no token", "/v1/call", call + R"("GetTipoReti","args":[]})", false, 401},
        {"unknown module", "/v1/call", R"({"module":"Est99999.rdmNada","method":"X","args":[]})",
         true, 404},
        {"unknown method", "/v1/call", call + R"("Apaga","args":[]})", true, 404},
        {"unknown path", "/v1/nada", "{}", true, 404},
        {"too few arguments", "/v1/call", call + R"("GetParamFilial","args":[]})", true, 422},
        {"too many arguments", "/v1/call", call + R"("GetTipoReti","args":[1]})", true, 422},
        {"a number for a text", "/v1/call", call + R"("GetParamFilial","args":[1]})", true, 422},
        {"a text for a date", "/v1/call",
         call + R"("GetRetiProdAcab","args":["T","2026-01-01",null,"T","0001","T","3"]})", true,
         422},
        {"a fraction for an integer", "/v1/call",
         R"({"module":"Est00000.rdmEstoque","method":"ConsultaPosEstLanc","args":)"
         R"(["0001","000003","01","0101","","",{"$date":"2026-01-01T00:00:00"},"","0001",1.5,-1]})",
         true, 422},
        {"a broken wire value", "/v1/call",
         call + R"("GetParamFilial","args":[{"$date":"ontem"}]})", true, 422},
        {"an oversized body", "/v1/call", std::string(17 * 1024 * 1024, ' '), true, 413},
    };
    for (const BadRequest& c : cases) {
        SCOPED_TRACE(c.caseName);
        const HttpAnswer answer =
            server->post(c.path, c.body, c.withToken ? server->adminToken : QString());
        EXPECT_EQ(answer.status, c.status);
        // Each refusal must carry a message as well as a status, since a client shows that text.
        EXPECT_FALSE(answer.errorMessage().isEmpty());
    }
    // A valid call at the end shows that none of the refusals above left the server unable to
    // answer.
    EXPECT_EQ(server->call("Est59000.rdmRetProdAcab", "GetTipoReti", {}).status, 200);
}

TEST_P(Transport, AnInvalidTokenIsRefused)
{
    // The second token is a valid one with a character added, so a match on its beginning alone
    // would let it in.
    for (const QString& token : {QString("abc"), server->adminToken + "x"}) {
        const HttpAnswer answer = server->call("Est59000.rdmRetProdAcab", "GetTipoReti", {}, token);
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(server->get("/v1/session", token).status, 401);
    }
}

TEST_P(Transport, AKeyedReadKeepsNothingAndAnswersAfresh)
{
    // The same bytes are posted twice, key included, so a server that stored answers under the key
    // would repeat the first one.
    const std::string body =
        R"({"module":"Est59000.rdmRetProdAcab","method":"GetTipoReti","args":[],"idempotencyKey":"k-1"})";
    const HttpAnswer first = server->post("/v1/call", body, server->adminToken);
    ASSERT_EQ(first.status, 200);
    // The row is added behind the server's back. The second answer can differ from the first only
    // if the read really ran again.
    QSqlQuery(server->db())
        .exec("INSERT INTO TIPORETI (CDTIPORETI, NMTIPORETI) VALUES ('09', 'Teste')");
    const HttpAnswer repeated = server->post("/v1/call", body, server->adminToken);
    EXPECT_EQ(repeated.status, 200);
    EXPECT_NE(repeated.body, first.body);
    QSqlQuery kept(server->db());
    // The table has to stay empty: a read under a key leaves no record behind.
    kept.exec("SELECT COUNT(*) FROM CHAMADAIDEMP");
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toInt(), 0);
}

TEST_P(Transport, ManyClientsAtOnceAreAllServed)
{
    // The counter is shared by all client threads, hence atomic. EXPECT is left to the main
    // thread, after the joins.
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    // Each thread gets its own kept connection, so eight connections carry ten calls each, 80 in
    // all.
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&] {
            for (int j = 0; j < 10; ++j)
                if (server
                        ->call("Est00000.rdmEstoque", "ConsultaPosEstLanc",
                               {"0001", "000003", "", "", "", "", QDate::currentDate().startOfDay(),
                                "", "0001", 1, -1})
                        .status == 200)
                    ++served;
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(served.load(), 80);
}

// desktops starting together open many connections in the same instant
TEST_P(Transport, ABurstOfNewConnectionsIsAllAnswered)
{
    constexpr int connections = 64;
    std::atomic<int> answered{0};
    // The latch holds every thread until all 64 are ready, so that the connections are opened
    // together and not one by one as the threads start.
    std::latch start(connections);
    std::vector<std::thread> clients;
    for (int i = 0; i < connections; ++i)
        clients.emplace_back([&] {
            // The client connects on its first request, not here, so the connection is made after
            // the latch opens. The harness's kept client is passed over to make sure that each
            // connection is new.
            httplib::Client client("127.0.0.1", server->port());
            const httplib::Headers bearer{
                {"Authorization", "Bearer " + server->adminToken.toStdString()}};
            start.arrive_and_wait();
            const auto answer = client.Post(
                "/v1/call", bearer,
                R"({"module":"Est59000.rdmRetProdAcab","method":"GetTipoReti","args":[]})",
                "application/json");
            // A refused or dropped connection gives an empty result, so it is tested before the
            // status and simply goes uncounted.
            if (answer && answer->status == 200)
                ++answered;
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(answered.load(), connections);
}

// The calls are complete JSON texts already and are only joined: A and B give {"calls":[A,B]}, and
// an empty list gives {"calls":[]}.
QByteArray batchOf(const QList<QByteArray>& calls)
{
    return "{\"calls\":[" + calls.join(',') + "]}";
}

TEST_P(Transport, ABatchOfReadsAnswersEachAsItsOwnCallWould)
{
    const QString module = "Est59000.rdmRetProdAcab";
    // Two calls are meant to succeed and three to fail, each in its own way, so a failure in the
    // middle must neither stop the later calls nor shift their answers.
    const QList<QByteArray> calls{
        callBody(module, "GetTipoReti", {}),
        callBody(module, "ProdCtrlEst", {"030010001", "0001"}),
        callBody(module, "ProdCtrlEst", {"999999999", "0001"}), // a business refusal
        callBody(module, "GetItemCompos", {"0001"}),            // an argument short
        callBody(module, "Nada", {}),                           // no such method
    };
    const HttpAnswer batch =
        server->post("/v1/calls", batchOf(calls).toStdString(), server->adminToken);
    // The batch itself is answered with 200 although calls in it fail; each entry carries the
    // status and the body of its own call.
    ASSERT_EQ(batch.status, 200);
    const QJsonArray answers = batch.body.value("answers").toArray();
    ASSERT_EQ(answers.size(), calls.size());
    // Answers are matched to calls by position, so they have to come back in the order in which
    // the calls were sent.
    for (qsizetype i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].toStdString());
        const HttpAnswer alone =
            server->post("/v1/call", calls[i].toStdString(), server->adminToken);
        EXPECT_EQ(answers[i]["status"].toInt(), alone.status);
        EXPECT_EQ(answers[i]["body"].toObject(), alone.body);
    }
    // The loop would also pass if both ways gave the same wrong error, so one message is checked
    // word for word.
    EXPECT_EQ(answers[2]["body"]["error"]["message"].toString(),
              "Produto 999999999 não cadastrado.");
}

TEST_P(Transport, ABatchWhoseListLeavesInPiecesStillAnswersEveryCall)
{
    // withdrawals enough for the list's answer to go out in several pieces
    QSqlQuery insert(server->db());
    insert.prepare("INSERT INTO RETIPRODACAB (CDFILIAL, NRCTRLMOVEST, DTMOVIESTQ, CDPRODUTO)"
                   " VALUES ('0001', ?, ?, '000030')");
    // One transaction spares a commit for each of the 3000 rows, and the server sees none of them
    // until the commit below.
    server->db().transaction();
    for (int i = 0; i < 3000; ++i) {
        // The number is a 9 followed by i padded to nine digits: i = 7 gives 9000000007. The
        // padding keeps all numbers equally long and distinct.
        insert.addBindValue(QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0')));
        insert.addBindValue(QDate(2026, 12, 1));
        ASSERT_TRUE(insert.exec());
    }
    server->db().commit();
    const QString module = "Est59000.rdmRetProdAcab";
    // The long list comes first and a short answer second, so the test also shows that the batch
    // goes on correctly after an answer that left in pieces.
    const QList<QByteArray> calls{
        callBody(module, "GetRetiProdAcab", {"T", QVariant(), QVariant(), "T", "0001", "T", "3"}),
        callBody(module, "GetTipoReti", {})};
    const HttpAnswer batch =
        server->post("/v1/calls", batchOf(calls).toStdString(), server->adminToken);
    ASSERT_EQ(batch.status, 200);
    const QJsonArray answers = batch.body.value("answers").toArray();
    ASSERT_EQ(answers.size(), 2);
    for (qsizetype i = 0; i < calls.size(); ++i)
        EXPECT_EQ(answers[i]["body"].toObject(),
                  server->post("/v1/call", calls[i].toStdString(), server->adminToken).body);
    // This guards the test itself: the first answer has to exceed 262,144 bytes when written out
    // again as indented JSON, or the list would be too short to be sent in pieces.
    EXPECT_GT(QJsonDocument(answers[0].toObject()).toJson().size(), 256 * 1024);
}

TEST_P(Transport, ABatchIsRefusedWholeUnlessItHoldsOnlyAFewReads)
{
    const QString module = "Est59000.rdmRetProdAcab";
    // Valid by itself, so in the cases below the refusal comes from what surrounds it.
    const QByteArray read = callBody(module, "GetTipoReti", {});
    // The second case is the same read with an idempotency key, which is enough to bar it from a
    // batch. Seventeen calls are one above the limit of 16.
    const struct {
        const char* name;
        QByteArray body;
        QString token;
        int status;
        QString message;
    } cases[] = {
        {"a write", batchOf({read, callBody(module, "ConfirmaProdAcab", {})}), server->adminToken,
         400, "Um lote leva apenas leituras; ConfirmaProdAcab vai sozinha."},
        {"a key", batchOf({callBody(module, "GetTipoReti", {}, "chave-1")}), server->adminToken,
         400, "Um lote leva apenas leituras; GetTipoReti vai sozinha."},
        {"17 calls", batchOf(QList<QByteArray>(17, read)), server->adminToken, 400,
         "Um lote tem no máximo 16 chamadas."},
        {"no calls", batchOf({}), server->adminToken, 400,
         "O campo \"calls\" deve ser uma lista de chamadas."},
        {"no session", batchOf({read}), QString(), 401,
         "Sessão inválida ou expirada; entre novamente."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = server->post("/v1/calls", c.body.toStdString(), c.token);
        EXPECT_EQ(answer.status, c.status);
        // The message is read from the top of the body, not from an entry in a list of answers:
        // the batch is refused before any call gets an answer of its own.
        EXPECT_EQ(answer.errorMessage(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Transport,
                         ::testing::Values(Backend::Sqlite, Backend::Postgresql), name);

TEST(Sessions, ATokenExpiresAfterItsIdleTime)
{
    appserver::AppServerOptions options;
    // With no idle time allowed, the few milliseconds slept below are enough to outlast the
    // session that the harness opened.
    options.sessionIdleMinutes = 0;
    ServerHarness server(Backend::Sqlite, options);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.call("Est59000.rdmRetProdAcab", "GetTipoReti", {}).status, 401);
}

TEST(Sessions, ALogoutEndsTheSessionAtOnce)
{
    ServerHarness server(Backend::Sqlite);
    const QString token = server.adminToken;
    ASSERT_EQ(server.call("Est59000.rdmRetProdAcab", "GetTipoReti", {}, token).status, 200);
    const HttpAnswer logout = server.remove("/v1/session", token);
    EXPECT_EQ(logout.status, 200);
    EXPECT_EQ(logout.body, QJsonObject());
    // the token was trusted from memory a moment ago: the logout ends that too
    EXPECT_EQ(server.call("Est59000.rdmRetProdAcab", "GetTipoReti", {}, token).status, 401);
    // A second logout finds no session to end, so it is refused like any other request with a dead
    // token.
    EXPECT_EQ(server.remove("/v1/session", token).status, 401);
    // The other operator's session has to survive, since a logout ends only the session of its own
    // token.
    EXPECT_EQ(server.get("/v1/session", server.estoqueToken).status, 200);
}

TEST(Sessions, ALoginBeyondTheOperatorsLimitEndsTheLeastRecentlyUsedSession)
{
    appserver::AppServerOptions options;
    options.sessionsPerOperator = 2;
    ServerHarness server(Backend::Sqlite, options);
    // The harness's own session already counts as one of the two allowed. The first login fills
    // the limit, and the second ends that oldest session.
    QStringList tokens{server.adminToken};
    for (int i = 0; i < 2; ++i) {
        // The pause sets the sessions' times of last use apart, so that it is clear which one is
        // the oldest.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const QJsonObject body{{"operator", "ADMIN"}, {"password", server.password}};
        tokens << server.post("/v1/login", QJsonDocument(body).toJson().toStdString(), {})
                      .body.value("token")
                      .toString();
    }
    QList<int> statuses;
    // The tokens are tried only after both logins, because a request in between would count as use
    // and change which session has to go.
    for (const QString& token : tokens)
        statuses << server.get("/v1/session", token).status;
    EXPECT_EQ(statuses, (QList<int>{401, 200, 200}));
    // The limit is counted per operator, so three sessions of ADMIN leave the one of ESTOQUE
    // alone.
    EXPECT_EQ(server.get("/v1/session", server.estoqueToken).status, 200);
}

TEST(TestServerFixture, ServesTheDemoDataWithTrustedTokens)
{
    // This is a separate fixture from ServerHarness, so the test talks to it with a plain client
    // and builds the headers itself.
    appserver::testing::TestServer server;
    httplib::Client client("127.0.0.1", server.port());
    const auto answer = client.Get(
        "/v1/session", {{"Authorization", "Bearer " + server.tokenFor("ESTOQUE").toStdString()}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->body.find("\"ESTOQUE\""), std::string::npos);
    EXPECT_TRUE(QFile::exists(server.databasePath()));
    // The JSON is put together as text, so this works only for a password without quotes or
    // backslashes.
    const std::string login =
        R"({"operator":"ADMIN","password":")" + server.password().toStdString() + "\"}";
    EXPECT_EQ(client.Post("/v1/login", login, "application/json")->status, 200);
}

} // namespace
