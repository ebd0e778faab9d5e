/*
 * Checks TNetConnection and the shared session against a local HTTP stub or an injected transport.
 * A test usually aims a connection at a port, makes a call and compares the result, the raised
 * message or the request the stub recorded. An error answer from the server can come back as a
 * value, while a failed transport or an unreadable answer is raised. The session and the transport
 * factory outlive a single test, so the fixture resets them around each one.
 */
#include "StubServer.h"
#include "erpclient/ServerError.h"
#include "erpclient/Session.h"
#include "erpclient/TNetConnection.h"
#include "platform/data/Abort.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace erpclient;

namespace {

class NetConnectionTest : public testing::Test {
protected:
    // The token set here is the one the stub should see as "Bearer secret-token", unless a test
    // replaces it or passes its own.
    void SetUp() override
    {
        session().clear();
        session().Token = "secret-token";
    }
    void TearDown() override
    {
        // Removes an injected factory, so that a transport that always fails does not reach the
        // tests that need the stub.
        setTransportFactory({});
        session().clear();
    }

    // Host and port are filled in by the connection's own hook, not here. They take effect when it
    // connects, which also happens on the first call if the test has not called Connect.
    void aimAt(TNetConnection& net, int port)
    {
        net.ServerName = "Est59000.rdmRetProdAcab";
        net.OnBeforeConnect = [port](TNetConnection& c) {
            c.Host = "127.0.0.1";
            c.Port = port;
        };
    }

    // Returns an empty string when nothing was raised, so comparing it with an expected text fails
    // in that case. Exceptions other than platform::Error pass through and fail the test.
    static QString failureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const platform::Error& error) {
            return error.message();
        }
        return {};
    }
};

TEST_F(NetConnectionTest, SendsTheCallAndWritesBackOnlyByReferenceArguments)
{
    StubServer server([](const httplib::Request&, httplib::Response& response) {
        // The keys under "args" are argument positions. Positions 0 and 1 were passed by reference
        // and are written back, 2 was passed by value and must stay as it was, and 9 lies beyond
        // the four arguments and must be ignored.
        StubServer::reply(
            response,
            R"({"result":"ok","args":{"0":"T2","1":{"$date":"2024-03-05T00:00:00"},"2":"changed","9":"no such argument"}})");
    });
    TNetConnection net;
    aimAt(net, server.port());
    net.Connect();
    ASSERT_TRUE(net.Connected());
    EXPECT_EQ(net.Host, "127.0.0.1");

    QString product = "T";
    QDateTime first(QDate(2024, 3, 1), QTime(0, 0));
    QString byValueText = "kept";
    const QVariant answer = net.call(
        "GetRetiProdAcab",
        {byRef(product), byRef(first), byValue(byValueText), byValue(QDateTime())}, "key-1");

    EXPECT_EQ(answer.toString(), "ok");
    EXPECT_EQ(product, "T2");
    EXPECT_EQ(first.date(), QDate(2024, 3, 5));
    EXPECT_EQ(byValueText, "kept");

    const QJsonObject request = server.lastRequest();
    EXPECT_EQ(server.lastPath(), "/v1/call");
    EXPECT_EQ(server.lastAuthorization(), "Bearer secret-token");
    EXPECT_EQ(request["module"].toString(), "Est59000.rdmRetProdAcab");
    EXPECT_EQ(request["method"].toString(), "GetRetiProdAcab");
    EXPECT_EQ(request["idempotencyKey"].toString(), "key-1");
    ASSERT_EQ(request["args"].toArray().size(), 4);
    EXPECT_TRUE(request["args"].toArray()[3].isNull()) << "an empty date travels as null";
    // The stub recorded the request before the answer was applied, so it holds "T" although
    // product is "T2" by now.
    EXPECT_EQ(request["args"].toArray()[0].toString(), "T");
    EXPECT_EQ(request["args"].toArray()[2].toString(), "kept");
}

TEST_F(NetConnectionTest, ErrorAnswerIsAValueOrRaisedWithThrowException)
{
    StubServer server([](const httplib::Request&, httplib::Response& response) {
        StubServer::reply(response, R"({"error":{"message":"Filial inexistente."}})", 422);
    });
    TNetConnection net;
    aimAt(net, server.port());
    QString product = "T";

    // With ThrowException off, the server's message comes back inside the returned QVariant, so
    // the caller has to test it with isServerError before using it as a result.
    net.ThrowException = false;
    const QVariant answer = net.call("GetProdAcab", {byRef(product)});
    ASSERT_TRUE(isServerError(answer));
    EXPECT_EQ(answer.value<ServerError>().message, "Filial inexistente.");
    EXPECT_EQ(product, "T") << "an error answer writes nothing back";

    net.ThrowException = true;
    EXPECT_EQ(failureOf([&] { net.call("GetProdAcab"); }), "Filial inexistente.");
}

TEST_F(NetConnectionTest, ASessionTheServerNoLongerKnowsIsRenewedOnceAndTheCallSentAgain)
{
    // Accepts a single token and answers 401 to any other, so a call succeeds only after the
    // session has been renewed.
    StubServer server([](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Authorization") != "Bearer renewed-token")
            StubServer::reply(
                response,
                R"({"error":{"message":"Sessão inválida ou expirada; entre novamente."}})", 401);
        else
            StubServer::reply(response, R"({"result":"ok"})");
    });
    TNetConnection list, stock;
    aimAt(list, server.port());
    aimAt(stock, server.port());
    list.Connect();
    stock.Connect();
    int renewals = 0;
    // Must set the new token itself before returning true, because the repeated call is sent with
    // what the session then holds.
    session().RenewToken = [&] {
        ++renewals;
        session().Token = "renewed-token";
        return true;
    };

    EXPECT_EQ(list.call("GetTipoReti").toString(), "ok");
    EXPECT_EQ(stock.call("GetTipoReti").toString(), "ok") << "the other connection follows";
    // The first call got a 401, renewed the session and was sent again. The second connection went
    // through with the new token without asking for another renewal.
    EXPECT_EQ(renewals, 1);

    // not renewed (the clerk gave up the login): the server's own text
    session().Token = "expired-token";
    // Returning false ends the attempt: the call is not repeated with a new token, and the 401
    // answer is reported like any other server error.
    session().RenewToken = [] { return false; };
    TNetConnection later;
    aimAt(later, server.port());
    later.ThrowException = true;
    EXPECT_EQ(failureOf([&] { later.call("GetTipoReti"); }),
              "Sessão inválida ou expirada; entre novamente.");
}

TEST_F(NetConnectionTest, AnUnreachableServerIsNamedInTheError)
{
    int closedPort = 0;
    {
        // The stub lives just long enough to be given a free port. Once the block ends nothing
        // listens there, so the connection is refused.
        StubServer gone([](const httplib::Request&, httplib::Response&) {});
        closedPort = gone.port();
    }
    TNetConnection net;
    aimAt(net, closedPort);
    // Switching exceptions off covers error answers from the server. A transport failure is raised
    // all the same, as there is no answer to return.
    net.ThrowException = false;
    const QString message = failureOf([&] { net.call("GetTipoReti"); });
    // Only the start is compared, because the text after the colon comes from the transport and
    // may vary.
    EXPECT_TRUE(message.startsWith(
        QString("Não foi possível comunicar com o servidor de aplicação 127.0.0.1:%1: ")
            .arg(closedPort)))
        << message.toStdString();
}

TEST_F(NetConnectionTest, AServerThatDoesNotAnswerFailsWithinTheReadTime)
{
    StubServer server([](const httplib::Request&, httplib::Response& response) {
        // Has to stay well above the client's read time. With 300 ms allowed and 1500 ms needed,
        // finishing in under 1400 ms proves that the client gave up and did not wait for the
        // answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        StubServer::reply(response, R"({"result":null})");
    });
    TNetConnection net;
    aimAt(net, server.port());
    net.Timeouts.read = std::chrono::milliseconds(300);
    QElapsedTimer timer;
    timer.start();
    const QString message = failureOf([&] { net.call("GetTipoReti"); });
    EXPECT_LT(timer.elapsed(), 1400);
    EXPECT_TRUE(message.contains("servidor de aplicação 127.0.0.1")) << message.toStdString();
}

TEST_F(NetConnectionTest, AnAnswerThatIsNoJsonIsAClearError)
{
    StubServer server([](const httplib::Request&, httplib::Response& response) {
        // The body cannot be parsed, so the HTTP status is the one useful detail left, and the
        // message must carry it.
        response.status = 502;
        response.set_content("<html>Bad gateway</html>", "text/html");
    });
    TNetConnection net;
    aimAt(net, server.port());
    EXPECT_EQ(failureOf([&] { net.call("GetTipoReti"); }),
              QString("Resposta inválida do servidor de aplicação 127.0.0.1:%1 (HTTP 502).")
                  .arg(server.port()));
}

// Stands for a network that drops every request.
class LostConnection : public ServerTransport {
public:
    TransportReply get(const QString&) override { throw TransportFailure("a conexão foi perdida"); }
    TransportReply post(const QString&, const QByteArray&) override
    {
        throw TransportFailure("a conexão foi perdida");
    }
};

TEST_F(NetConnectionTest, InjectedTransportCarriesEveryCallOfNewConnections)
{
    // The factory ignores the address it is given, so port 8211 needs no listener. The address
    // still appears in the message, followed by the text of the TransportFailure.
    setTransportFactory([](const QString&, int, const QString&, const TransportTimeouts&) {
        return std::make_unique<LostConnection>();
    });
    TNetConnection net;
    aimAt(net, 8211);
    EXPECT_EQ(failureOf([&] { net.call("GetTipoReti"); }),
              "Não foi possível comunicar com o servidor de aplicação 127.0.0.1:8211: a conexão "
              "foi perdida");
}

TEST_F(NetConnectionTest, SessionIsLoadedFromTheServer)
{
    StubServer server([](const httplib::Request&, httplib::Response& response) {
        // Dates are keyed by branch: "0001" has one, while a branch not listed, such as "0002",
        // must give an invalid date and not a default.
        StubServer::reply(
            response,
            R"({"operator":"ADMIN","processingDates":{"0001":{"$date":"2024-03-05T00:00:00"}},"productPicture":"99.999.9999"})");
    });
    session().loadFromServer("127.0.0.1", server.port(), "tok");
    EXPECT_EQ(server.lastPath(), "/v1/session");
    EXPECT_EQ(server.lastAuthorization(), "Bearer tok");
    EXPECT_EQ(session().Operador, "ADMIN");
    EXPECT_EQ(session().WebPort, server.port());
    EXPECT_EQ(session().DataProc("0001").date(), QDate(2024, 3, 5));
    EXPECT_FALSE(session().DataProc("0002").isValid());
    // The picture gets the suffix ";0; " to form an edit mask. Its three groups, 99, 999 and 9999,
    // give the three levels checked next.
    EXPECT_EQ(session().DBPict(0), "99.999.9999;0; ");
    EXPECT_EQ(session().DBPictObj(0).GetTtNiveis(), 3);
}

TEST_F(NetConnectionTest, RefusedSessionKeepsNothing)
{
    StubServer server([](const httplib::Request&, httplib::Response& response) {
        StubServer::reply(response, R"({"error":{"message":"Sessão expirada."}})", 401);
    });
    EXPECT_EQ(failureOf([&] { session().loadFromServer("127.0.0.1", server.port(), "old"); }),
              "Sessão expirada.");
    // The token "old" was refused, so the session must still hold the one from SetUp, and the port
    // must remain at its cleared value of 0.
    EXPECT_EQ(session().Token, "secret-token");
    EXPECT_EQ(session().WebPort, 0);
}

} // namespace
