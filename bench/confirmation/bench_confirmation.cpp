// Confirming a new withdrawal of ten components through the screen model against a real server
// on SQLite: the checks, the item pass, the packets, the call, the merge and the refresh. The
// ratio compares with the server's posting alone: the same request sent again over HTTP with a
// new idempotency key right after each confirmation, under the same load. calls_ratio is the ratio
// the screen's own server calls set by themselves: the posting and the confirmation's reads, each
// sent again alone, against the posting. Each run (each repetition) has a server of its own on a
// fresh database.
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "appserver/testing/TestServer.h"
#include "bench/ModuleSession.h"
#include "erpclient/HttpTransport.h"
#include "erpclient/SharedDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString mesa = QStringLiteral("030010001");
constexpr int componentCount = 10;

// The Mesa takes two more components, so its withdrawal has ten.
void addTwoComponents(const QString& databasePath)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench_seed");
        db.setDatabaseName(databasePath);
        db.open();
        QSqlQuery q(db);
        for (const char* component : {"000006", "000007"}) {
            q.prepare("INSERT INTO ITEMCOMPOS (CDPRODACAB, CDPRODUTO, QTITEMCOMPOS, NRSEQUE,"
                      " NRHRFABPROD, IDIMPPRODROT) VALUES ('000030', ?, 0.01, ?, '000030', 'S')");
            q.addBindValue(QString::fromLatin1(component));
            q.addBindValue(QStringLiteral("09%1").arg(component[5]));
            q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_seed"));
}

// Keeps the requests the screen sent, to be sent again alone.
class RecordingTransport : public erpclient::ServerTransport {
public:
    struct Sent {
        QString path;
        QByteArray body;
        bool posting() const { return body.contains("\"ConfirmaProdAcab\""); }
    };

    RecordingTransport(std::unique_ptr<erpclient::ServerTransport> inner, QList<Sent>& sent)
        : inner_(std::move(inner)), sent_(sent)
    {}
    erpclient::TransportReply get(const QString& path) override { return inner_->get(path); }
    erpclient::TransportReply post(const QString& path, const QByteArray& body) override
    {
        sent_.append({path, body});
        return inner_->post(path, body);
    }

private:
    std::unique_ptr<erpclient::ServerTransport> inner_;
    QList<Sent>& sent_;
};

struct Desk {
    appserver::testing::TestServer server;
    platform::ui::HeadlessBackend backend;
    std::unique_ptr<platform::ui::Application> app;
    TfrmRetProdAcab* screen = nullptr;
    QList<RecordingTransport::Sent> sent; ///< by the confirmation under way

    Desk()
    {
        addTwoComponents(server.databasePath());
        erpclient::SharedDatabase::openSqlite(server.databasePath(), QStringLiteral("shared"));
        erpclient::setTransportFactory([this](const QString& host, int port, const QString& token,
                                              const erpclient::TransportTimeouts& timeouts)
                                           -> std::unique_ptr<erpclient::ServerTransport> {
            return std::make_unique<RecordingTransport>(
                std::make_unique<erpclient::HttpTransport>(host, port, token, timeouts), sent);
        });
    }

    void open(const QString& branch)
    {
        app = startModuleSession(server, backend, branch, true);
        confirmFilterAsItOpens(backend, *app);
        IniProc();
        screen = retProdAcabUnit().frmRetProdAcab;
    }

    // the clerk includes a Mesa and leaves the header, which explodes it
    void include()
    {
        app->click(*screen->sbtIncluir);
        app->typeInto(*screen->dbeProdAcab, mesa);
        app->typeInto(*screen->medCdTipoReti, QStringLiteral("01"));
        app->typeInto(*screen->dbQuantidade, QStringLiteral("1"));
        app->focus(*screen->dbgItens);
    }

    // the posting request the screen sent last, under a new key: posted again as a new one
    QByteArray lastPostingAgain() const
    {
        QByteArray posting;
        for (const RecordingTransport::Sent& request : sent)
            if (request.posting())
                posting = request.body;
        QJsonObject request = QJsonDocument::fromJson(posting).object();
        request.insert(QStringLiteral("idempotencyKey"),
                       QUuid::createUuid().toString(QUuid::WithoutBraces));
        return QJsonDocument(request).toJson(QJsonDocument::Compact);
    }

    static void postDirectly(erpclient::HttpTransport& transport, const QByteArray& body,
                             const QString& path = QStringLiteral("/v1/call"))
    {
        const erpclient::TransportReply reply = transport.post(path, body);
        if (reply.status != 200 || reply.body.contains("\"error\""))
            throw std::runtime_error(reply.body.toStdString());
    }

    ~Desk()
    {
        app.reset();
        ModuleUnload();
        erpclient::setTransportFactory(nullptr);
    }
};

void BM_ConfirmingFromTheScreen(benchmark::State& state)
{
    // a fresh database for every run: each repetition starts from the same stock
    auto desk = std::make_unique<Desk>();
    Desk& d = *desk;
    d.open(QStringLiteral("0002"));
    const QString before = retProdAcabUnit().stNrRetirada;
    erpclient::HttpTransport transport(QStringLiteral("127.0.0.1"), d.server.port(),
                                       d.server.token(), {});
    QElapsedTimer timer;
    qint64 screenNs = 0, directNs = 0, readsNs = 0;
    int items = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.include();
        items = d.screen->cdsItemRetAcab.recordCount();
        d.sent.clear();
        state.ResumeTiming();
        timer.start();
        d.app->click(*d.screen->sbtConfirmar);
        screenNs += timer.nsecsElapsed();
        state.PauseTiming();
        calls = int(d.sent.size());
        // the limit under the same load, right after the screen's own; its body is made first
        const QByteArray again = d.lastPostingAgain();
        timer.start();
        Desk::postDirectly(transport, again);
        directNs += timer.nsecsElapsed();
        // the confirmation's reads sent alone: what its round trips cost without the screen
        QList<RecordingTransport::Sent> reads = d.sent;
        reads.removeIf([](const RecordingTransport::Sent& request) { return request.posting(); });
        timer.start();
        for (const RecordingTransport::Sent& read : std::as_const(reads))
            Desk::postDirectly(transport, read.body, read.path);
        readsNs += timer.nsecsElapsed();
        state.ResumeTiming();
    }
    if (items != componentCount || !d.backend.errors().isEmpty() ||
        d.screen->cdsRetiProdAcab.changeCount() != 0 || retProdAcabUnit().stNrRetirada == before)
        state.SkipWithError(qPrintable(QStringLiteral("the withdrawal was not posted: ") +
                                       d.backend.errors().join(QLatin1Char(' '))));
    state.counters["items"] = items;
    state.counters["server_calls"] = calls;
    const double limit = double(directNs) / double(state.iterations());
    const double measured = double(screenNs) / double(state.iterations());
    const double reads = double(readsNs) / double(state.iterations());
    state.counters["limit_ms"] = limit / 1e6;
    state.counters["reads_ms"] = reads / 1e6;
    state.counters["ratio"] = measured / limit;
    // the ratio of the same calls with no time spent in the screen: the least the calls allow
    state.counters["calls_ratio"] = (limit + reads) / limit;
}

BENCHMARK(BM_ConfirmingFromTheScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
