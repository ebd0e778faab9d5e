// What the clerk waits for on leaving a header input of a new withdrawal: the date, the finished
// product and the warehouse, each from the focus move to the outcome through the headless model,
// against a real application server on SQLite. Where the check calls the server, the same calls
// made bare on the same connection are the limit, measured in the same run ("ratio").
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "appserver/testing/TestServer.h"
#include "bench/ModuleSession.h"
#include "collaborators/RdmRetProdAcab.h"
#include "erpclient/SharedDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

namespace Key = platform::ui::Key;
using platform::ui::Control;

std::unique_ptr<appserver::testing::TestServer> theServer;

appserver::testing::TestServer& server()
{
    return *theServer;
}

// The entry screen of branch 0001 with a new withdrawal begun, as the clerk has it.
struct NewWithdrawal {
    platform::ui::HeadlessBackend backend;
    std::unique_ptr<platform::ui::Application> app;
    TfrmRetProdAcab* screen = nullptr;

    NewWithdrawal()
    {
        app = startModuleSession(server(), backend, QStringLiteral("0001"), false);
        IniProc();
        screen = retProdAcabUnit().frmRetProdAcab;
        confirmFilterAsItOpens(backend, *app);
        enter(*screen->medCdFilial, QStringLiteral("0001"), *screen->dbgPadrao);
        app->click(*screen->sbtIncluir);
    }

    ~NewWithdrawal()
    {
        app.reset();
        ModuleUnload();
    }

    void enter(Control& input, const QString& text, Control& next)
    {
        app->focus(input);
        auto* edit = dynamic_cast<platform::ui::Edit*>(&input);
        while (edit && !edit->text().isEmpty())
            app->pressKey(Key::Backspace);
        app->typeText(text);
        app->focus(next);
    }

    void requireNoErrors(benchmark::State& state) const
    {
        if (!backend.errors().isEmpty())
            state.SkipWithError(backend.errors().join('\n').toStdString().c_str());
    }
};

// Each iteration: `into` gets the focus and the bare server calls run (neither timed by the
// benchmark), then the focus leaves `into` for `next`. Timing both in every round keeps the
// ratio honest on a machine whose load drifts.
void leaveRepeatedly(benchmark::State& state, NewWithdrawal& entry, Control& into, Control& next,
                     const std::function<void()>& bareCalls,
                     const std::function<void()>& prepare = {})
{
    QElapsedTimer timer;
    qint64 check = 0, limit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (prepare)
            prepare();
        entry.app->focus(into);
        if (bareCalls) {
            timer.start();
            bareCalls();
            limit += timer.nsecsElapsed();
        }
        state.ResumeTiming();
        timer.start();
        entry.app->focus(next);
        check += timer.nsecsElapsed();
    }
    entry.requireNoErrors(state);
    const double rounds = double(state.iterations());
    state.counters["check_us"] = double(check) / rounds / 1e3;
    if (bareCalls) {
        state.counters["limit_us"] = double(limit) / rounds / 1e3;
        state.counters["ratio"] = double(check) / double(limit);
    }
}

void BM_LeaveTheDate(benchmark::State& state)
{
    NewWithdrawal entry;
    TfrmRetProdAcab& s = *entry.screen;
    // no server call: the rule runs on the parameters loaded with the branch
    leaveRepeatedly(state, entry, *s.dbdDtMoviEstq, *s.dbeProdAcab, {});
}
BENCHMARK(BM_LeaveTheDate)->Unit(benchmark::kMicrosecond);

void BM_LeaveTheFinishedProduct(benchmark::State& state)
{
    NewWithdrawal entry;
    TfrmRetProdAcab& s = *entry.screen;
    entry.enter(*s.dbeProdAcab, QStringLiteral("030010001"), *s.dbeCdAlmox);
    const QString levels = QString::number(erpclient::session().DBPictObj(0).GetTtNiveis());
    leaveRepeatedly(
        state, entry, *s.dbeProdAcab, *s.dbeCdAlmox,
        [&] {
            benchmark::DoNotOptimize(collaborators::RdmRetProdAcab::GetProdAcab(
                s.netRetProdAcab, QStringLiteral("030010001"), levels, QStringLiteral("0001"),
                QStringLiteral("IND")));
        },
        // an accepted product locks its input: opened again for every round
        [&] { s.dbeProdAcab->setEnabled(true); });
}
BENCHMARK(BM_LeaveTheFinishedProduct)->Unit(benchmark::kMicrosecond);

void BM_LeaveTheWarehouse(benchmark::State& state)
{
    NewWithdrawal entry;
    TfrmRetProdAcab& s = *entry.screen;
    entry.enter(*s.dbeCdAlmox, QStringLiteral("02"), *s.dbeCdLocal);
    leaveRepeatedly(state, entry, *s.dbeCdAlmox, *s.dbeCdLocal, [&] {
        erpclient::HabilitaOperador(s.netEstoque, QStringLiteral("0001"),
                                    erpclient::session().Operador, QStringLiteral("02"), QString());
    });
}
BENCHMARK(BM_LeaveTheWarehouse)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qtApplication(argc, argv);
    theServer = std::make_unique<appserver::testing::TestServer>();
    erpclient::SharedDatabase::openSqlite(server().databasePath(), QStringLiteral("shared"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theServer.reset();
    return 0;
}
