// Clients that misbehave on the transport, each from a loopback address of its own, while an
// honest client on 127.0.0.1 goes on calling.
#include "ServerHarness.h"

#include <QJsonDocument>
#include <QStringList>
#include <appserver/OperatorAccounts.h>
#include <appserver/PasswordHash.h>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace appserver::tests;
using Clock = std::chrono::steady_clock;

namespace {

// Each test starts a SQLite-backed server in SetUp, puts it under one kind of abuse through
// hand-written sockets or a crowd of threads, and then checks status codes, memory or the speed of
// honest calls. RawConnection can send what a well-behaved HTTP library would not, while
// honestCallSeconds goes through httplib and is the yardstick for how much other clients suffer.
// Most of the abuse comes from other loopback addresses, so a limit kept per address does not fall
// on the honest client. Threads have to be joined before a test body ends, because they use the
// fixture's server.
const std::string tipoReti =
    R"({"module":"Est59000.rdmRetProdAcab","method":"GetTipoReti","args":[]})";

// The second field of statm is the resident set in pages, hence the page size: 25,600 pages of
// 4096 bytes give 100 MB. The server runs inside this process, so the figure covers its memory
// together with the test's own. An unreadable file gives 0.
double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// A TCP connection to the server from the given loopback address, written to by hand.
class RawConnection {
public:
    RawConnection(const char* source, int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    /// False once the server has closed or reset the connection.
    bool send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the whole test process. The first write after the server's close may
        // still succeed, since the reset only comes back afterwards.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    /// What the server wrote within the time, up to its close.
    std::string receive(std::chrono::milliseconds within)
    {
        std::string answer;
        const auto until = Clock::now() + within;
        char buffer[4096];
        while (Clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            // The wait is at least 1 ms: the time left may have passed zero since the loop's
            // check, and poll takes a negative timeout as waiting without end.
            if (::poll(&p, 1, int(std::max<long>(1, left.count()))) <= 0)
                break;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is the server's orderly close and a negative value a reset; what arrived before
            // either is still returned.
            if (n <= 0)
                break;
            answer.append(buffer, size_t(n));
        }
        return answer;
    }
    /// The status of the answer the server wrote, 0 for none.
    int status(std::chrono::milliseconds within = std::chrono::seconds(5))
    {
        // This returns only at the server's close or when the time is up, which is why loginFrom
        // and the length test ask for Connection: close. On a connection left open the whole time
        // would be spent.
        const std::string answer = receive(within);
        // The prefix is nine characters long, so atoi starts at the code and stops at the space
        // behind it: "HTTP/1.1 431 ..." gives 431.
        return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

/// The status of a login sent from the address.
int loginFrom(const char* source, int port, const std::string& operatorCode,
              const std::string& password)
{
    // Operator and password are pasted in without JSON escaping, so they must hold no quotes or
    // backslashes.
    const std::string body =
        R"({"operator":")" + operatorCode + R"(","password":")" + password + "\"}";
    RawConnection c(source, port);
    c.send("POST /v1/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
           "application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body);
    return c.status();
}

// Qt's message handler is a plain function without user data, so what it collects has to live in
// static storage. The list outlasts a test and is therefore cleared before use.
QStringList& loggedWarnings()
{
    static QStringList warnings;
    return warnings;
}

// While installed it replaces Qt's normal output, so messages of other types are dropped.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        loggedWarnings() << message;
}

class HostileLoad : public ::testing::Test {
protected:
    void SetUp() override { server = std::make_unique<ServerHarness>(Backend::Sqlite); }

    /// Seconds one honest call takes on a connection of its own; 99 when it is not answered.
    double honestCallSeconds() const
    {
        httplib::Client client("127.0.0.1", server->port());
        client.set_connection_timeout(3, 0);
        client.set_read_timeout(3, 0);
        // The clock starts before the connection exists, since httplib connects on the first
        // request. Time spent waiting to be accepted is thus part of the result.
        const auto start = Clock::now();
        const auto answer = client.Post(
            "/v1/call", {{"Authorization", "Bearer " + server->adminToken.toStdString()}}, tipoReti,
            "application/json");
        // 99 lies above every limit the tests set, so a refused or lost call fails the same check
        // as a slow one.
        if (!answer || answer->status != 200)
            return 99;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    /// How many of `calls` honest calls were answered within a second.
    int answeredWithinASecond(int calls) const
    {
        int answered = 0;
        for (int i = 0; i < calls; ++i)
            answered += honestCallSeconds() < 1.0 ? 1 : 0;
        return answered;
    }

    // Destroyed with the fixture object, which GoogleTest creates anew for each test.
    std::unique_ptr<ServerHarness> server;
};

TEST_F(HostileLoad, SlowHeadersAndSlowBodiesHoldUpNoOtherCall)
{
    std::vector<std::unique_ptr<RawConnection>> slowHeaders, slowBodies;
    // This opens 120 connections. The first kind never sends the blank line that ends its headers;
    // the second promises 100,000 bytes of body and delivers one.
    for (int i = 0; i < 60; ++i) {
        slowHeaders.push_back(std::make_unique<RawConnection>("127.0.0.2", server->port()));
        slowHeaders.back()->send("POST /v1/call HTTP/1.1\r\nHost: x\r\n");
        slowBodies.push_back(std::make_unique<RawConnection>("127.0.0.3", server->port()));
        slowBodies.back()->send("POST /v1/call HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n"
                                "Content-Type: application/json\r\n\r\n{");
    }
    std::atomic<bool> done{false};
    // A byte every 300 ms keeps each connection from looking idle, so a timeout on silence alone
    // would not free what it holds. A send to a connection already dropped returns false and the
    // loop goes on with the rest.
    std::thread trickle([&] {
        while (!done) {
            for (auto& c : slowHeaders)
                c->send("X");
            for (auto& c : slowBodies)
                c->send(" ");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    const int answered = answeredWithinASecond(6);
    done = true;
    trickle.join();
    RecordProperty("answered_of_6", answered);
    EXPECT_EQ(answered, 6);
}

TEST_F(HostileLoad, IdleConnectionsHoldUpNoOtherCall)
{
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 500; ++i)
        idle.push_back(std::make_unique<RawConnection>("127.0.0.2", server->port()));
    // Timed apart from the six that follow because it comes right after the connections open, when
    // the server has had the least time to drop any of them.
    const double first = honestCallSeconds();
    const int answered = answeredWithinASecond(6);
    RecordProperty("first_call_ms", int(first * 1000));
    RecordProperty("answered_of_6", answered);
    EXPECT_LT(first, 1.0);
    EXPECT_EQ(answered, 6);
}

TEST_F(HostileLoad, EndlessHeadersAreRefusedEarlyAndCostNoMemory)
{
    const double before = residentMegabytes();
    // One chunk is 1000 lines of 20 bytes, 20,000 bytes in all. The long flood would thus send 40
    // MB and the eight shorter ones 2 MB each, so a server that kept the long flood's headers
    // would exceed the 20 MB allowed below.
    const std::string lines = [] {
        std::string chunk;
        for (int i = 0; i < 1000; ++i)
            chunk += "X-Filler: abcdefgh\r\n";
        return chunk;
    }();
    // one connection sending 2,000,000 header lines, then 8 sending 100,000 at once
    const auto flood = [&](int thousands) {
        RawConnection c("127.0.0.2", server->port());
        bool open = c.send("POST /v1/call HTTP/1.1\r\nHost: x\r\n");
        // The loop ends at the first failed send. Expecting 431 afterwards, and not just a broken
        // connection, means the refusal has to reach a client that is still writing.
        for (int i = 0; i < thousands && open; ++i)
            open = c.send(lines);
        return c.status(std::chrono::seconds(2));
    };
    EXPECT_EQ(flood(2000), 431);
    std::vector<std::thread> floods;
    std::atomic<int> refused{0};
    for (int i = 0; i < 8; ++i)
        floods.emplace_back([&] { refused += flood(100) == 431 ? 1 : 0; });
    for (std::thread& f : floods)
        f.join();
    const double growth = residentMegabytes() - before;
    RecordProperty("rss_growth_mb", int(growth));
    EXPECT_EQ(refused.load(), 8);
    EXPECT_LT(growth, 20.0);
    EXPECT_LT(honestCallSeconds(), 1.0);
}

TEST_F(HostileLoad, SmugglingShapesOfLengthAreRefused)
{
    const std::string body = tipoReti;
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // The head ends without its blank line, so that each case can add its own length headers.
    const std::string head = "POST /v1/call HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                             "Authorization: Bearer " +
                             server->adminToken.toStdString() + "\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    // Chunk sizes are hexadecimal: the 69-byte body is announced as 45, and a chunk of size 0 ends
    // it.
    const std::string chunk = [&] {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", body.size());
        return size + body + "\r\n0\r\n\r\n";
    }();
    // The two accepted shapes come first and show that head, token and chunk are good, so a 400
    // further down is due to the lengths alone. Length and chunked are tried in both orders,
    // because the result must not depend on which header is read first.
    const struct {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"one length", head + length + "\r\n" + body, 200},
        {"chunked alone", head + chunked + "\r\n" + chunk, 200},
        {"two different lengths", head + length + "Content-Length: 5\r\n\r\n" + body, 400},
        {"length and chunked", head + length + chunked + "\r\n" + chunk, 400},
        {"chunked and length", head + chunked + length + "\r\n" + chunk, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection("127.0.0.1", server->port());
        ASSERT_TRUE(connection.send(c.request));
        EXPECT_EQ(connection.status(), c.status);
    }
}

TEST_F(HostileLoad, BigArgumentsLeaveNoMemoryBehind)
{
    // The argument is 10,485,760 nines, about 10 MB. The body is built before the first memory
    // reading, so its own size does not count as growth.
    const std::string body =
        callBody("Est59000.rdmRetProdAcab", "GetParamFilial", {QString(10 << 20, QLatin1Char('9'))})
            .toStdString();
    const double before = residentMegabytes();
    std::vector<std::thread> clients;
    // Sixteen clients send two calls each, so up to 160 MB of bodies can be under way at once. The
    // answers are not looked at; what counts is the memory still held after the joins.
    for (int t = 0; t < 16; ++t)
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", server->port());
            client.set_read_timeout(60, 0);
            for (int i = 0; i < 2; ++i)
                client.Post("/v1/call",
                            {{"Authorization", "Bearer " + server->adminToken.toStdString()}}, body,
                            "application/json");
        });
    for (std::thread& client : clients)
        client.join();
    const double after = residentMegabytes() - before;
    RecordProperty("rss_growth_after_storm_mb", int(after));
    EXPECT_LT(after, 100.0);
    EXPECT_LT(honestCallSeconds(), 1.0);
}

TEST_F(HostileLoad, WrongPasswordsAreHeldBackByOperatorAndAddress)
{
    const int port = server->port();
    const std::string right = server->password.toStdString();
    loggedWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    std::vector<int> guesses;
    for (int i = 0; i < 6; ++i)
        guesses.push_back(loginFrom("127.0.0.2", port, "ADMIN", "chute"));
    const int rightPasswordSameOperator = loginFrom("127.0.0.1", port, "ADMIN", right);
    const int otherOperatorSameAddress = loginFrom("127.0.0.2", port, "ESTOQUE", right);
    const int otherOperatorOtherAddress = loginFrom("127.0.0.1", port, "ESTOQUE", right);
    qInstallMessageHandler(previous);

    EXPECT_EQ(guesses, (std::vector<int>{401, 401, 401, 429, 429, 429}));
    EXPECT_EQ(rightPasswordSameOperator, 429);
    EXPECT_EQ(otherOperatorSameAddress, 429);
    EXPECT_EQ(otherOperatorOtherAddress, 200);
    // One warning for each 401; the tries answered with 429 add no such line.
    EXPECT_EQ(loggedWarnings().filter("login failed for operator ADMIN from 127.0.0.2").size(), 3);
    EXPECT_FALSE(loggedWarnings().filter(QString::fromStdString(right)).size());
}

TEST_F(HostileLoad, ALoginStormLeavesOtherCallsAsFast)
{
    // each guess costs what it costs in production
    appserver::OperatorAccounts::setPassword(server->db(), "ADMIN", server->password,
                                             appserver::PasswordHash::defaultIterations);
    std::atomic<bool> done{false};
    std::atomic<int> attempts{0}, heldBack{0};
    std::vector<std::thread> guessers;
    for (int t = 0; t < 32; ++t)
        guessers.emplace_back([&, t] {
            const std::string source = "127.0.1." + std::to_string(t % 4 + 1);
            while (!done) {
                ++attempts;
                if (loginFrom(source.c_str(), server->port(), "ADMIN", "chute") == 429)
                    ++heldBack;
            }
        });
    double slowest = 0;
    for (int i = 0; i < 20; ++i)
        slowest = std::max(slowest, honestCallSeconds());
    done = true;
    for (std::thread& guesser : guessers)
        guesser.join();
    RecordProperty("slowest_call_ms", int(slowest * 1000));
    RecordProperty("attempts", attempts.load());
    RecordProperty("held_back", heldBack.load());
    EXPECT_LT(slowest, 0.5);
    // Both counters are final after the joins. Out of 1000 attempts, more than 900 must have been
    // answered with 429.
    EXPECT_GT(heldBack.load(), attempts.load() * 9 / 10);
}

} // namespace
