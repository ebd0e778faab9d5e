// Postings per second through HTTP against the physical limit: the same rows written by one
// direct SQL transaction. Back-dated postings are bench_backdated's.
#include "PostingFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <appserver/PacketQuery.h>
#include <appserver/PostingRecord.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <mutex>

using namespace appserver;
using namespace appserver::tests;

namespace {

// the servers go before the application object does, at the end of main
std::map<Backend, std::unique_ptr<ServerHarness>> servers;

ServerHarness& harness(Backend backend)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    auto& server = servers[backend];
    if (!server)
        server = std::make_unique<ServerHarness>(backend);
    return *server;
}

// ten component lines: the table's eight and two more of its MDF and tube
QVariantList tenComponentWithdrawal(QSqlDatabase& db, const QDate& date = QDate::currentDate(),
                                    const QString& finished = QStringLiteral("000030"))
{
    WithdrawalDraft draft;
    draft.branch = "0002";
    draft.finished = finished;
    draft.warehouse = draft.location = draft.lot = draft.subLot = " ";
    if (finished == QLatin1String("000030"))
        draft.extraItems = {{"000003", 1}, {"000002", 1}};
    draft.acceptIrregular = true;
    draft.date = date;
    return newWithdrawalArgs(db, draft);
}

void exec(QSqlQuery& query)
{
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

// an insert of one row of the table, every column the posting writes
QString rowInsert(const PostingTable& table)
{
    QStringList names, marks;
    for (const PostingColumn& column : table.columns) {
        names << column.name;
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table.name, names.join(','), marks.join(','));
}

void bindRow(QSqlQuery& query, const PostingTable& table, const QVariantMap& values)
{
    for (const PostingColumn& column : table.columns)
        query.addBindValue(values.value(column.name, column.kind == PostingColumn::Kind::Number
                                                         ? QVariant(1.0)
                                                         : QVariant(QStringLiteral(" "))));
}

// the rows one posting writes, by hand, with every column the server writes: 3 numbers,
// 2 posting headers, 11 lines, the header, 11 balances
double limitSecondsPerPosting(QSqlDatabase& db)
{
    static std::atomic<int> serial{0};
    QSqlQuery number(db), posting(db), line(db), header(db), balance(db);
    number.prepare(
        "UPDATE SEQUENCIA SET NRULTIMO = NRULTIMO + 1 WHERE CDFILIAL = '0002' AND CDSEQUENCIA = ?");
    posting.prepare(
        "INSERT INTO LANCTOEST (CDFILIAL, NRLANCESTQ, DTLANCESTQ, IDTIPOLANC, CDOPERADOR)"
        " VALUES ('0002', ?, ?, 'E', 'ADMIN')");
    line.prepare(rowInsert(lineTable()));
    header.prepare(rowInsert(withdrawalTable()));
    balance.prepare(
        "INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ,"
        " NRSUBLOTE, DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA, VRENTRADA,"
        " VRENTRADABRUT, QTSAIDA) VALUES ('0002', ?, ' ', ' ', ' ', ' ', ?, ?, 2, 2, 0, 0, 0, ?)"
        " ON CONFLICT (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE,"
        " DTSALDO) DO UPDATE SET QTSALDO = excluded.QTSALDO, VRCUSTOMEDIO = excluded.VRCUSTOMEDIO,"
        " VRCUSTOBRUT = excluded.VRCUSTOBRUT, QTENTRADA = excluded.QTENTRADA,"
        " VRENTRADA = excluded.VRENTRADA, VRENTRADABRUT = excluded.VRENTRADABRUT,"
        " QTSAIDA = excluded.QTSAIDA");
    const QDate day = QDate::currentDate();
    constexpr int rounds = 200;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r) {
        const QString key = QStringLiteral("L%1").arg(serial++, 8, 10, QLatin1Char('0'));
        db.transaction();
        for (const char* kind : {"RETIRADA", "LANCTOEST", "LANCTOEST"}) {
            number.addBindValue(QLatin1String(kind));
            exec(number);
        }
        for (const QString& suffix : {QStringLiteral("E"), QStringLiteral("S")}) {
            posting.addBindValue(key + suffix);
            posting.addBindValue(day);
            exec(posting);
        }
        for (int i = 1; i <= 11; ++i) {
            const QString product = QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'));
            bindRow(line, lineTable(),
                    {{"CDFILIAL", "0002"},
                     {"NRLANCESTQ", key + (i == 1 ? "E" : "S")},
                     {"NRSEQUITEM", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))},
                     {"CDPRODUTO", product},
                     {"CDFILIMOVI", "0002"},
                     {"IDTIPOMOVI", "3"},
                     {"IDORDEMCLC", "9"},
                     {"DTLANCMOVI", day},
                     {"CDPRODMOVI", product}});
            exec(line);
            balance.addBindValue(product);
            balance.addBindValue(day);
            balance.addBindValue(-double(r + 1));
            balance.addBindValue(double(r + 1));
            exec(balance);
        }
        bindRow(header, withdrawalTable(),
                {{"CDFILIAL", "0002"},
                 {"NRCTRLMOVEST", key},
                 {"NRLANESTENTR", key + "E"},
                 {"CDFILIALSAID", "0002"},
                 {"NRLANESTSAID", key + "S"},
                 {"DTMOVIESTQ", day},
                 {"CDPRODUTO", "000030"},
                 {"CDFILIALENTR", "0002"},
                 {"CDPRODMOVI", "000030"},
                 {"CDFILIMOVI", "0002"},
                 {"CDTIPORETI", "01"},
                 {"CDOPERADOR", "ADMIN"}});
        exec(header);
        db.commit();
    }
    return timer.nsecsElapsed() / 1e9 / rounds;
}

void postingThroughHttp(benchmark::State& state, Backend backend)
{
    if (backend == Backend::Postgresql && !postgresAddress()) {
        state.SkipWithError("ERP_TEST_PG not set");
        return;
    }
    ServerHarness& server = harness(backend);
    static std::map<Backend, QVariantList> args;
    static std::map<Backend, double> limit;
    static std::mutex mutex;
    {
        const std::lock_guard lock(mutex);
        if (!args.count(backend)) {
            args[backend] = tenComponentWithdrawal(server.db());
            limit[backend] = limitSecondsPerPosting(server.db());
        }
    }
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const PostingAnswer answer = confirm(server, args[backend]);
        if (!answer.errorMessage.isEmpty() || !answer.codes().isEmpty())
            state.SkipWithError("posting refused");
    }
    const double perPosting =
        timer.nsecsElapsed() / 1e9 / double(state.iterations()) / state.threads();
    state.SetItemsProcessed(state.iterations());
    state.counters["postings_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.thread_index() != 0)
        return;
    // the postings grow the tables: with one client the limit is taken again on the database they
    // left, and the ratio holds against the mean of before and after
    const double before = limit[backend];
    if (state.threads() == 1)
        limit[backend] = limitSecondsPerPosting(server.db());
    const double measured = (before + limit[backend]) / 2;
    state.counters["limit_us"] = measured * 1e6;
    state.counters["ratio"] = perPosting / measured;
}

} // namespace

BENCHMARK_CAPTURE(postingThroughHttp, SQLite, Backend::Sqlite)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_CAPTURE(postingThroughHttp, PostgreSQL, Backend::Postgresql)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servers.clear();
    return 0;
}
