// A back-dated posting at a position with 10,000, 100,000 and 1,000,000 later ledger lines, on
// SQLite and PostgreSQL, and how long another clerk's posting on another position of the branch
// waits meanwhile. The history is written by bulk statements, one line (and day) after another,
// and its index of net movements built as the schema's migration builds it. The ratio is to the
// same posting on a reference lot of 10,000 later lines, measured in turn with it: on a shared
// machine a figure taken minutes earlier can be off by as much as the history costs.
#include "PostingFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <appserver/StockIndex.h>
#include <benchmark/benchmark.h>
#include <future>
#include <memory>
#include <thread>

using namespace appserver;
using namespace appserver::tests;
using platform::data::ChangePacket;

namespace {

const QDate historyStart(1700, 1, 1); // the back-dated posting's day: every line comes after it
const QString historyLot = QStringLiteral("HIST");
const QString referenceLot = QStringLiteral("REF");
constexpr int referenceLines = 10000;

struct Database {
    std::unique_ptr<ServerHarness> server;
    int lines = 0; ///< later ledger lines of the history lot written so far
};

// the servers go before the application object does, at the end of main
std::map<Backend, Database> databases;

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// lines first..last of a lot, one a day from the day after historyStart, each an entry of one
// unit at 40; their posting numbers start with the lot's first letter
void appendHistory(QSqlDatabase& db, Backend backend, const QString& lot, int first, int last)
{
    const bool sqlite = backend == Backend::Sqlite;
    const QString numbers =
        sqlite ? QStringLiteral("WITH RECURSIVE N(I) AS (SELECT %1 UNION ALL SELECT I + 1 FROM N"
                                " WHERE I < %2) ")
                     .arg(first)
                     .arg(last)
               : QString();
    const QString from =
        sqlite ? QStringLiteral(" FROM N")
               : QStringLiteral(" FROM generate_series(%1, %2) AS N(I)").arg(first).arg(last);
    const QString number = (sqlite ? QStringLiteral("'%1' || printf('%09d', I)")
                                   : QStringLiteral("'%1' || lpad(I::text, 9, '0')"))
                               .arg(lot.left(1));
    const QString day = sqlite ? QStringLiteral("date('1700-01-01', '+' || I || ' days')")
                               : QStringLiteral("DATE '1700-01-01' + I");
    exec(db, numbers +
                 QStringLiteral("INSERT INTO LANCTOEST (CDFILIAL, NRLANCESTQ, DTLANCESTQ,"
                                " IDTIPOLANC) SELECT '0002', %1, %2, 'E'")
                     .arg(number, day) +
                 from);
    exec(db, numbers +
                 QStringLiteral(
                     "INSERT INTO ITLANCTOEST (CDFILIAL, NRLANCESTQ, NRSEQUITEM, CDPRODUTO,"
                     " CDFILIMOVI, DTLANCMOVI, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE,"
                     " QTLANCTOEST, QTTOTLANCTO, VRTOTLANCTO, CDPRODMOVI) SELECT '0002', %1,"
                     " '0001', '000003', '0002', %2, ' ', ' ', '%3', ' ', 1, 1, 40, '000003'")
                     .arg(number, day, lot) +
                 from);
    exec(db, numbers +
                 QStringLiteral(
                     "INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ,"
                     " NRLOTEESTQ, NRSUBLOTE, DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT,"
                     " QTENTRADA, VRENTRADA, VRENTRADABRUT, QTSAIDA) SELECT '0002', '000003',"
                     " ' ', ' ', '%2', ' ', %1, I, 40, 40, 1, 40, 40, 0")
                     .arg(day, lot) +
                 from);
    for (const QString& statement : StockIndex::rebuildStatements(db))
        exec(db, statement);
}

// the ten-component withdrawal of the posting benchmark, its items at a history's lot
QVariantList backDatedWithdrawal(QSqlDatabase& db, const QString& lot)
{
    WithdrawalDraft draft;
    draft.branch = "0002";
    draft.finished = "000030";
    draft.warehouse = draft.location = draft.lot = draft.subLot = " ";
    // two more lines of the table's own components: the server takes only the composition's
    draft.extraItems = {{"000003", 1}, {"000002", 1}};
    draft.acceptIrregular = true;
    draft.date = historyStart;
    QVariantList args = newWithdrawalArgs(db, draft);
    ChangePacket items = args[2].value<ChangePacket>();
    for (auto& change : items.changes)
        change.newValues["NRLOTEESTQ"] = lot;
    args[2] = QVariant::fromValue(items);
    return args;
}

// another clerk's withdrawal of today: another finished product, none of its positions shared
QVariantList otherClerkWithdrawal(QSqlDatabase& db)
{
    WithdrawalDraft draft;
    draft.branch = "0002";
    draft.finished = "000035";
    draft.warehouse = draft.location = draft.lot = draft.subLot = " ";
    draft.acceptIrregular = true;
    return newWithdrawalArgs(db, draft);
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// until the recomputing the back-dated postings left behind them is done; SQLite's log is
// then written back and PostgreSQL's dead rows vacuumed, so no posting measured pays for the
// rows written before it
double waitForRevaluation(QSqlDatabase& db)
{
    QElapsedTimer timer;
    timer.start();
    while (countRows(db, "SALDOPENDENTE") > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (db.driverName() == QLatin1String("QSQLITE"))
        exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    else
        exec(db, QStringLiteral("VACUUM SALDOESTOQUE"));
    return seconds;
}

void requirePosted(const PostingAnswer& answer)
{
    if (!answer.errorMessage.isEmpty() || !answer.codes().isEmpty())
        throw std::runtime_error(qPrintable(answer.errorMessage + answer.codes().join(",")));
}

struct Measured {
    qint64 nanoseconds = 0;        ///< to the posting's answer
    double revaluationSeconds = 0; ///< after it, to the end of its recomputation
    QString error;
};

// one back-dated posting timed, from a database with nothing left to recompute, then taken
// back, its recomputation done
Measured postAndTakeBack(ServerHarness& server, const QVariantList& args)
{
    waitForRevaluation(server.db());
    QElapsedTimer timer;
    timer.start();
    const PostingAnswer answer = confirm(server, args);
    Measured measured{timer.nsecsElapsed()};
    measured.error = answer.errorMessage + answer.codes().join(",");
    measured.revaluationSeconds = waitForRevaluation(server.db());
    if (measured.error.isEmpty())
        confirm(server, reversalArgs(server.db(), "0002", answer.number, true));
    return measured;
}

struct Waits {
    double duringPosting = 0;     ///< sent while the back-dated posting runs
    double duringRevaluation = 0; ///< sent after its answer, while its later rows are recomputed
};

// how much longer the other clerk's posting takes, sent while a back-dated one runs, than alone
Waits otherClerkWaits(ServerHarness& server, const QVariantList& backDated, double postingMs)
{
    const QVariantList other = otherClerkWithdrawal(server.db());
    waitForRevaluation(server.db());
    std::vector<double> alone;
    for (int i = 0; i < 3; ++i)
        alone.push_back(millisecondsOf([&] { requirePosted(confirm(server, other)); }));
    std::sort(alone.begin(), alone.end());

    std::promise<void> sent;
    PostingAnswer backDatedAnswer;
    std::thread first([&] {
        sent.set_value();
        backDatedAnswer = confirm(server, backDated);
    });
    sent.get_future().wait();
    // well inside the back-dated posting's own work
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(postingMs * 1000 / 3)));
    const double during = millisecondsOf([&] { requirePosted(confirm(server, other)); });
    first.join();
    requirePosted(backDatedAnswer);
    const double afterAnswer = millisecondsOf([&] { requirePosted(confirm(server, other)); });
    confirm(server, reversalArgs(server.db(), "0002", backDatedAnswer.number, true));
    waitForRevaluation(server.db());
    return {std::max(0.0, during - alone[1]), std::max(0.0, afterAnswer - alone[1])};
}

void backDatedPosting(benchmark::State& state, Backend backend)
{
    if (backend == Backend::Postgresql && !postgresAddress()) {
        state.SkipWithError("ERP_TEST_PG not set");
        return;
    }
    Database& database = databases[backend];
    if (!database.server) {
        database.server = std::make_unique<ServerHarness>(backend);
        // only for the measurement: the branch takes postings this far back, and keeps the
        // histories in lots of their own, which the server checks like any other
        exec(database.server->db(),
             QStringLiteral("UPDATE PARAMFILIAL SET IDLANCDTMENFIL = 'S', NRDIASSAIDFIL = %1,"
                            " IDUTILLOTE = 'S' WHERE CDFILIAL = '0002'")
                 .arg(historyStart.daysTo(QDate::currentDate()) + 1));
        exec(database.server->db(),
             QStringLiteral("INSERT INTO LOTEESTOQUE (CDFILIAL, CDPRODUTO, NRLOTEESTQ, NRSUBLOTE)"
                            " SELECT '0002', CDPRODUTO, L.LOTE, ' ' FROM PRODUTO,"
                            " (SELECT '%1' AS LOTE UNION ALL SELECT '%2') L")
                 .arg(historyLot, referenceLot));
        appendHistory(database.server->db(), backend, referenceLot, 1, referenceLines);
    }
    ServerHarness& server = *database.server;
    const int lines = int(state.range(0));
    if (database.lines < lines) {
        appendHistory(server.db(), backend, historyLot, database.lines + 1, lines);
        database.lines = lines;
    }
    const QVariantList args = backDatedWithdrawal(server.db(), historyLot);
    const QVariantList reference = backDatedWithdrawal(server.db(), referenceLot);
    // once unmeasured each: the server's connections and statements are made
    for (const QVariantList* posting : {&reference, &args}) {
        if (const QString error = postAndTakeBack(server, *posting).error; !error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    qint64 nanoseconds = 0;
    qint64 referenceNanoseconds = 0;
    double revaluationSeconds = 0;
    for (auto _ : state) {
        const Measured onReference = postAndTakeBack(server, reference);
        const Measured measured = postAndTakeBack(server, args);
        if (const QString error = onReference.error + measured.error; !error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(measured.nanoseconds / 1e9);
        referenceNanoseconds += onReference.nanoseconds;
        nanoseconds += measured.nanoseconds;
        revaluationSeconds += measured.revaluationSeconds;
    }
    const double milliseconds = nanoseconds / 1e6 / double(state.iterations());
    state.counters["later_ledger_lines"] = lines;
    state.counters["posting_ms"] = milliseconds;
    state.counters["reference_ms"] = referenceNanoseconds / 1e6 / double(state.iterations());
    state.counters["ratio"] = double(nanoseconds) / double(referenceNanoseconds);
    // after the answer: the later rows recomputed on the server's own thread
    state.counters["revaluation_s"] = revaluationSeconds / double(state.iterations());
    const Waits waits = otherClerkWaits(server, args, milliseconds);
    state.counters["other_clerk_wait_ms"] = waits.duringPosting;
    state.counters["wait_during_revaluation_ms"] = waits.duringRevaluation;
}

} // namespace

BENCHMARK_CAPTURE(backDatedPosting, SQLite, Backend::Sqlite)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(backDatedPosting, PostgreSQL, Backend::Postgresql)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases.clear();
    return 0;
}
