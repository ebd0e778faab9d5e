// An answer sent in pieces while it is written reaches the client whole, or visibly broken.
#include <appserver/HttpServer.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <platform/data/Abort.h>

namespace {

using appserver::HttpRequest;
using appserver::HttpResponse;

// One piece is 307,200 bytes.
const std::string piece(300 * 1024, 'x'); // more than the kernel's buffers hold at once

struct Server {
    // Port 0 lets the system choose a free port, which post() reads from http.port() once the
    // server has started. The last argument writes the body of an answer that the server makes
    // itself from a status alone.
    explicit Server(appserver::HttpServer::Handler handler)
        : http({QStringLiteral("127.0.0.1"), 0, 2, 1 << 20, 64, 100, 5, 1 << 16, {}, {}},
               std::move(handler),
               [](int status) { return "{\"status\":" + std::to_string(status) + "}"; })
    {
        http.start();
    }
    httplib::Result post()
    {
        // Each request has a client of its own, so a connection broken by one answer cannot affect
        // another.
        httplib::Client client("127.0.0.1", http.port());
        return client.Post("/v1/call", "{}", "application/json");
    }
    appserver::HttpServer http;
};

} // namespace

TEST(StreamedAnswer, PiecesAndTheRestArriveAsOneBody)
{
    // The body that the handler returns is sent after the pieces, so the client should receive 8 *
    // 307,200 + 3 = 2,457,603 bytes.
    Server server([](const HttpRequest& req) {
        for (int i = 0; i < 8; ++i)
            req.stream->send(piece);
        return HttpResponse{200, "end", {}};
    });
    const httplib::Result answer = server.post();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    std::string whole;
    for (int i = 0; i < 8; ++i)
        whole += piece;
    EXPECT_EQ(answer->body.size(), whole.size() + 3);
    // EXPECT_TRUE on the comparison keeps a failure from printing two bodies of over 2 MB each.
    EXPECT_TRUE(answer->body == whole + "end");
}

TEST(StreamedAnswer, AFailureAfterTheFirstPieceBreaksTheAnswerInsteadOfShorteningIt)
{
    Server server([](const HttpRequest& req) -> HttpResponse {
        req.stream->send(piece);
        req.stream->send(piece);
        // By now the status line and the first pieces are on their way, so the answer can no
        // longer turn into a 500. Breaking it off is the only way left to tell the client.
        throw platform::Error(QStringLiteral("a database fault in the middle of the list"));
    });
    const httplib::Result answer = server.post();
    // The client reports a transfer that broke off as an empty result, not as a response with part
    // of the body.
    EXPECT_FALSE(answer) << "a short body was taken as the answer";
}

TEST(StreamedAnswer, AFailureBeforeAnyPieceIsAnsweredAsAServerError)
{
    // Nothing has been sent yet, so the status is still open. The answer holds the body made for
    // status 500 and not the exception's own text.
    Server server([](const HttpRequest&) -> HttpResponse { throw std::runtime_error("fault"); });
    const httplib::Result answer = server.post();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_EQ(answer->body, "{\"status\":500}");
}
