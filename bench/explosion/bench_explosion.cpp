// Leaving the header of a new withdrawal of a 500-component product, through the screen model
// against a real server on SQLite: the explosion the clerk waits for. Where the branch keeps no
// warehouses or lots every component also reads its stock position; there the ratio compares
// with the same server calls and queries made directly, in the same run.
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "appserver/testing/TestServer.h"
#include "bench/ModuleSession.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"
#include "erpclient/SharedDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Keys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Used both to seed the composition and to check the outcome, so the count made and the count
// expected cannot drift apart.
constexpr int componentCount = 500;
// The value stored as CDARVPROD and typed on the screen; the CDPRODUTO behind it is B00000.
const QString bigProduct = QStringLiteral("039990001");

// A finished product of 500 components, registered in every branch the benchmark uses.
void addBigProduct(const QString& databasePath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench_seed");
    db.setDatabaseName(databasePath);
    db.open();
    // One transaction holds 2504 inserts: four rows for each of 501 products, plus 500 composition
    // rows. Without it SQLite would commit every insert separately and the set-up would be far
    // slower.
    db.transaction();
    QSqlQuery q(db);
    // Shares the query q with the loop below, so each use prepares and binds afresh. Values bind
    // by position, and the code is bound twice, for CDPRODUTO and for CDPRODESTO.
    auto product = [&](const QString& code, const QString& tree, const QString& name) {
        q.prepare("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, SGUNIDADE, CDPRODESTO,"
                  " VRFATOCONV, IDCNTRESTOQ, CDSEGMER) VALUES (?, ?, ?, 'UN', ?, 1, 'S', 'IND')");
        q.addBindValue(code);
        q.addBindValue(tree);
        q.addBindValue(name);
        q.addBindValue(code);
        q.exec();
        for (const char* branch : {"0001", "0002"}) {
            q.prepare("INSERT INTO PRODFILIAL (CDFILIAL, CDPRODUTO, IDATIVO) VALUES (?, ?, 'S')");
            q.addBindValue(QString::fromLatin1(branch));
            q.addBindValue(code);
            q.exec();
        }
        // The same '01' that includeIn types as the withdrawal type.
        q.prepare("INSERT INTO PRODTIPORETI (CDTIPORETI, CDPRODUTO) VALUES ('01', ?)");
        q.addBindValue(code);
        q.exec();
    };
    product("B00000", bigProduct, "Máquina de ensaio");
    // Starts at 1 because B00000 is the finished product. For i = 7 the component is B00007, its
    // tree code 019000007 and its sequence 0007.
    for (int i = 1; i <= componentCount; ++i) {
        const QString code = QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'));
        product(code, QStringLiteral("019%1").arg(i, 6, 10, QLatin1Char('0')),
                QStringLiteral("Peça %1").arg(i));
        q.prepare("INSERT INTO ITEMCOMPOS (CDPRODACAB, CDPRODUTO, QTITEMCOMPOS, NRSEQUE,"
                  " NRHRFABPROD, IDIMPPRODROT) VALUES ('B00000', ?, 2, ?, '000030', 'S')");
        q.addBindValue(code);
        q.addBindValue(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        q.exec();
    }
    db.commit();
    db.close();
}

// Both benchmarks share one server and database, while app and screen live only from includeIn to
// close. Members are destroyed in reverse order, so app goes before the backend and server it was
// started with.
struct Desk {
    appserver::testing::TestServer server;
    platform::ui::HeadlessBackend backend;
    std::unique_ptr<platform::ui::Application> app;
    TfrmRetProdAcab* screen = nullptr;

    Desk()
    {
        addBigProduct(server.databasePath());
        erpclient::SharedDatabase::openSqlite(server.databasePath(), QStringLiteral("shared"));
    }

    // the clerk opens the screen on a branch, includes a withdrawal and fills its header
    void includeIn(const QString& branch)
    {
        app = startModuleSession(server, backend, branch, true);
        // the list as the filter opens, so the include is offered
        confirmFilterAsItOpens(backend, *app);
        IniProc();
        // Fetched again for every session, since close unloads the module and leaves the old
        // pointer unusable.
        screen = retProdAcabUnit().frmRetProdAcab;
        app->click(*screen->sbtIncluir);
        app->typeInto(*screen->dbeProdAcab, bigProduct);
        app->typeInto(*screen->medCdTipoReti, QStringLiteral("01"));
    }

    // Leaves the focus in the quantity, so that the caller's next focus move is what leaves the
    // header.
    void retypeQuantity(const QString& quantity)
    {
        app->focus(*screen->dbQuantidade);
        // The length is read once, before the first Backspace shortens the text.
        for (qsizetype i = screen->dbQuantidade->text().size(); i > 0; --i)
            app->pressKey(platform::ui::Key::Backspace);
        app->typeText(quantity);
    }

    // the server calls and queries the explosion makes, without the screen
    void explodeDirectly()
    {
        // Reads the branch and the date from the open withdrawal, so it must run before close. For
        // 500 components it makes one composition call, 500 product queries and 500 position
        // calls.
        platform::data::RecordSet composition;
        composition.setData(erpclient::CheckResultServ(
            collaborators::RdmRetProdAcab::GetItemCompos(screen->netRetProdAcab,
                                                         screen->medCdFilial->text(), bigProduct),
            true, 0));
        platform::data::RecordSet position;
        for (composition.first(); !composition.eof(); composition.next()) {
            const QString product = composition.fieldByName(QStringLiteral("CDPRODUTO")).asString();
            // Closed first so that Open runs the query again with the new parameter.
            screen->qryProduto.Close();
            screen->qryProduto.ParamByName(QStringLiteral("P_CDPRODUTO")).setAsString(product);
            screen->qryProduto.Open();
            position.setData(erpclient::Consulta_PosEstLanc(
                screen->netEstoque, screen->medCdFilial->text(), product, {}, {}, {}, {},
                screen->cdsRetiProdAcab.fieldByName(QStringLiteral("DTMOVIESTQ")).asDateTime(), {},
                {}, 1, -1));
        }
    }

    void close()
    {
        // The answer has to be waiting before the click that raises the question.
        backend.expectQuestion(QStringLiteral("Cancela"), platform::ui::DialogResult::Yes);
        app->click(*screen->sbtCancelar);
        app.reset();
        ModuleUnload();
    }
};

Desk& desk()
{
    // Built on first use, after main has created the QCoreApplication, and seeded once because a
    // second seeding would insert the same codes again.
    static Desk instance;
    return instance;
}

void BM_LeavingTheHeaderExplodes(benchmark::State& state, const char* branch, bool withLimit)
{
    Desk& d = desk();
    d.includeIn(QString::fromLatin1(branch));
    // Alternates the quantity 1, 2, 1, 2, so each round differs from the one before.
    bool two = false;
    QElapsedTimer timer;
    qint64 screenNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // a changed quantity makes the items be built again
        d.retypeQuantity(two ? QStringLiteral("2") : QStringLiteral("1"));
        two = !two;
        state.ResumeTiming();
        // Started after the typing, so screenNs covers only the focus move.
        timer.start();
        d.app->focus(*d.screen->dbgItens);
        screenNs += timer.nsecsElapsed();
    }
    // The count reflects the last round, whereas the errors are those the backend has gathered.
    if (d.screen->cdsItemRetAcab.recordCount() != componentCount || !d.backend.errors().isEmpty())
        state.SkipWithError(qPrintable(QStringLiteral("the explosion did not make every item: ") +
                                       d.backend.errors().join(QLatin1Char(' '))));
    state.counters["items"] = d.screen->cdsItemRetAcab.recordCount();
    if (withLimit) {
        constexpr int rounds = 5;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            d.explodeDirectly();
        // Both figures are nanoseconds per explosion, so different round counts still compare: 600
        // ms on the screen against 400 ms direct gives a ratio of 1.5.
        const double limit = double(timer.nsecsElapsed()) / rounds;
        const double measured = double(screenNs) / double(state.iterations());
        state.counters["limit_ms"] = limit / 1e6;
        state.counters["ratio"] = measured / limit;
    }
    // Reached after a failed check too, so the next benchmark can open its own session.
    d.close();
}

// No limit here: explodeDirectly reads a position for every component, which would not match the
// work on this branch.
BENCHMARK_CAPTURE(BM_LeavingTheHeaderExplodes, NoPositions0001, "0001", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_LeavingTheHeaderExplodes, WithPositions0002, "0002", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
