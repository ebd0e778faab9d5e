// Postings through HTTP against the physical limit: the rows a posting writes, written again by
// as many direct clients in the fewest statements. Back-dated postings are bench_backdated's.
#include "PostingFixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>
#include <appserver/DatabaseUrl.h>
#include <appserver/SqlStatement.h>
#include <appserver/ThreadConnection.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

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

// ten components: the table's eight and two more
QVariantList tenComponentWithdrawal(QSqlDatabase& db, const QString& branch = "0002",
                                    const QDate& date = QDate::currentDate())
{
    WithdrawalDraft draft;
    draft.branch = branch;
    draft.finished = "000030";
    draft.warehouse = draft.location = draft.lot = draft.subLot = " ";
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

QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    for (const QVariant& value : values)
        query.addBindValue(value);
    exec(query);
    return query;
}

QList<QSqlRecord> records(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = run(db, sql, values);
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    return rows;
}

// every reference row of 0002 under `code`, a table after the tables its keys point to
void copyBranch(QSqlDatabase& db, const QString& code)
{
    const QStringList postingTables{"LANCTOEST", "ITLANCTOEST", "RETIPRODACAB", "SALDOESTOQUE"};
    QStringList left;
    for (const QString& table : db.tables()) {
        if (db.record(table).indexOf("CDFILIAL") >= 0 && !postingTables.contains(table.toUpper()))
            left << table;
    }
    while (!left.isEmpty()) {
        QStringList failed;
        for (const QString& table : left) {
            const QSqlRecord columns = db.record(table);
            QStringList names, picked;
            for (int i = 0; i < columns.count(); ++i) {
                names << columns.fieldName(i);
                picked << (columns.fieldName(i).compare("CDFILIAL", Qt::CaseInsensitive) == 0
                               ? QStringLiteral("'%1'").arg(code)
                               : columns.fieldName(i));
            }
            QSqlQuery copy(db);
            if (!copy.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE CDFILIAL "
                                          "= '0002'")
                               .arg(table, names.join(','), picked.join(','))))
                failed << table;
        }
        if (failed.size() == left.size())
            throw std::runtime_error("branch copy failed");
        left = failed;
    }
}

// Branches that post as 0002 does (negative stock allowed, so postings never run short), 0002
// first and then copies of it, their posting tables empty.
QStringList branches(QSqlDatabase& db, int count)
{
    static std::map<QString, QStringList> made; // by database
    QStringList& codes = made[db.connectionName()];
    while (codes.size() < count) {
        const QString code = codes.isEmpty()
                                 ? QStringLiteral("0002")
                                 : QStringLiteral("9%1").arg(codes.size(), 3, 10, QLatin1Char('0'));
        if (!codes.isEmpty())
            copyBranch(db, code);
        codes << code;
    }
    return codes.mid(0, count);
}

/// The rows one posting wrote, read back from the database: the limit writes them again under
/// new numbers, so it writes exactly what the server writes.
struct PostingRows {
    QList<QSqlRecord> postings; ///< LANCTOEST, entry and exit
    QList<QSqlRecord> lines;    ///< ITLANCTOEST
    QSqlRecord withdrawal;      ///< RETIPRODACAB
    QList<QSqlRecord> balances; ///< SALDOESTOQUE, the day's row of every position moved
    QList<QSqlRecord> nodes;    ///< SALDOFAIXA, the index nodes the posting stored
};

// the branch's index nodes, to tell which ones a posting stored
QList<QSqlRecord> indexNodes(QSqlDatabase& db, const QString& branch)
{
    return records(db, "SELECT * FROM SALDOFAIXA WHERE CDFILIAL = ?", {branch});
}

bool sameValues(const QSqlRecord& a, const QSqlRecord& b)
{
    for (int i = 0; i < a.count(); ++i) {
        if (a.value(i) != b.value(i))
            return false;
    }
    return true;
}

// the nodes of `after` that `before` does not hold as they are
QList<QSqlRecord> storedNodes(const QList<QSqlRecord>& before, const QList<QSqlRecord>& after)
{
    QList<QSqlRecord> stored;
    for (const QSqlRecord& node : after) {
        if (std::none_of(before.begin(), before.end(),
                         [&](const QSqlRecord& old) { return sameValues(old, node); }))
            stored.append(node);
    }
    return stored;
}

PostingRows rowsOf(QSqlDatabase& db, const QString& branch, const QString& number,
                   const QList<QSqlRecord>& nodesBefore)
{
    PostingRows rows;
    rows.nodes = storedNodes(nodesBefore, indexNodes(db, branch));
    const QList<QSqlRecord> header = records(
        db, "SELECT * FROM RETIPRODACAB WHERE CDFILIAL = ? AND NRCTRLMOVEST = ?", {branch, number});
    if (header.size() != 1)
        throw std::runtime_error("posting not found");
    rows.withdrawal = header.first();
    const QVariantList postings{branch, rows.withdrawal.value("NRLANESTENTR"),
                                rows.withdrawal.value("NRLANESTSAID")};
    rows.postings = records(
        db, "SELECT * FROM LANCTOEST WHERE CDFILIAL = ? AND NRLANCESTQ IN (?, ?)", postings);
    rows.lines = records(
        db, "SELECT * FROM ITLANCTOEST WHERE CDFILIAL = ? AND NRLANCESTQ IN (?, ?)", postings);
    rows.balances =
        records(db,
                "SELECT S.* FROM SALDOESTOQUE S WHERE EXISTS (SELECT 1 FROM ITLANCTOEST I"
                " WHERE I.CDFILIAL = ? AND I.NRLANCESTQ IN (?, ?) AND S.CDFILIAL = I.CDFILIAL"
                " AND S.CDPRODESTO = I.CDPRODMOVI AND S.CDALMOXARIFE = I.CDALMOXARIFE"
                " AND S.CDLOCALESTOQ = I.CDLOCALESTOQ AND S.NRLOTEESTQ = I.NRLOTEESTQ"
                " AND S.NRSUBLOTE = I.NRSUBLOTE AND S.DTSALDO = I.DTLANCMOVI)",
                postings);
    if (rows.postings.size() != 2 || rows.lines.isEmpty() || rows.balances.isEmpty() ||
        rows.nodes.isEmpty())
        throw std::runtime_error("posting rows not found");
    return rows;
}

QString columnList(const QSqlRecord& record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names.join(',');
}

// one multi-row INSERT of `count` rows shaped as `record`
QString multiRowInsert(const QString& table, const QSqlRecord& record, qsizetype count)
{
    const QString row =
        QStringLiteral("(%1)").arg(QStringList(record.count(), QStringLiteral("?")).join(','));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table, columnList(record), QStringList(count, row).join(','));
}

// "NAME TYPE" of each column of the record, as a JSON rows select wants them
QStringList typedColumns(const QSqlRecord& record)
{
    QStringList columns;
    for (int i = 0; i < record.count(); ++i) {
        const int type = record.field(i).metaType().id();
        const char* sqlType = type == QMetaType::Double     ? "DOUBLE PRECISION"
                              : type == QMetaType::Int      ? "INTEGER"
                              : type == QMetaType::LongLong ? "BIGINT"
                              : type == QMetaType::QDate    ? "DATE"
                                                            : "TEXT";
        columns << QStringLiteral("%1 %2").arg(record.fieldName(i), QLatin1String(sqlType));
    }
    return columns;
}

// on PostgreSQL, one part of a statement of data-modifying parts: the rows bound as JSON rows
QString jsonRowsWrite(const QString& table, const QSqlRecord& record, const QString& conflict = {})
{
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM (%3) R%4")
        .arg(table, columnList(record), jsonRowsSelect(typedColumns(record)), conflict);
}

// what an upsert keyed by `key` does on a conflict: the other columns take the new values
QString onConflictUpdate(const QSqlRecord& record, const QStringList& key)
{
    QStringList updates;
    for (int i = 0; i < record.count(); ++i) {
        if (!key.contains(record.fieldName(i), Qt::CaseInsensitive))
            updates << QStringLiteral("%1 = excluded.%1").arg(record.fieldName(i));
    }
    return QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
        .arg(key.join(','), updates.join(','));
}

/// One client of the limit, on its own connection, in one transaction: the numbers, then both
/// posting headers, every line, the withdrawal, every balance and every index node. SQLite
/// writes each table in one multi-row insert or upsert; PostgreSQL writes them all in one
/// statement of data-modifying parts, the rows as JSON (faster there than as many values).
/// It runs them through the server's own statements (kept prepared, bound as the server
/// binds), so the database layer is not what tells the two apart.
class LimitClient {
public:
    LimitClient(const QString& url, const PostingRows& rows, const QString& branch)
        : owner_(QUuid::createUuid().toString(QUuid::Id128))
    {
        db_ = threadConnection(DatabaseUrl::parse(url), owner_);
        sqlite_ = !isPostgresql(db_);
        numbers_ = {branch, branch};
        const QStringList position{"CDFILIAL",     "CDPRODESTO", "CDALMOXARIFE",
                                   "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"};
        const QString oldEntry = rows.withdrawal.value("NRLANESTENTR").toString();
        for (const auto& [postingRows, table] :
             {std::pair{rows.postings, "LANCTOEST"}, std::pair{rows.lines, "ITLANCTOEST"}}) {
            addTable(table, postingRows, branch);
            const int column = postingRows[0].indexOf("NRLANCESTQ");
            for (qsizetype row = 0; row < postingRows.size(); ++row)
                postingCells_.append({tables_.size() - 1, row, column,
                                      postingRows[row].value(column).toString() == oldEntry});
        }
        addTable("RETIPRODACAB", {rows.withdrawal}, branch);
        withdrawalTable_ = tables_.size() - 1;
        for (const char* name : {"NRCTRLMOVEST", "NRLANESTENTR", "NRLANESTSAID"})
            withdrawalColumns_.append(rows.withdrawal.indexOf(name));
        for (const auto& [quantityRows, table, column, key] :
             {std::tuple{rows.balances, "SALDOESTOQUE", "QTSALDO", QStringList{"DTSALDO"}},
              std::tuple{rows.nodes, "SALDOFAIXA", "QTMOVIMENTO",
                         QStringList{"NRNIVEL", "NRFAIXA"}}}) {
            addTable(table, quantityRows, branch,
                     onConflictUpdate(quantityRows[0], position + key));
            const int at = quantityRows[0].indexOf(column);
            for (qsizetype row = 0; row < quantityRows.size(); ++row)
                quantityCells_.append({.table = tables_.size() - 1,
                                       .row = row,
                                       .column = at,
                                       .base = quantityRows[row].value(at).toDouble()});
        }
        if (sqlite_) {
            for (Table& table : tables_)
                table.text =
                    multiRowInsert(table.name, table.first, table.values.size()) + table.conflict;
            return;
        }
        QStringList parts;
        for (const Table& table : std::as_const(tables_))
            parts << jsonRowsWrite(table.name, table.first, table.conflict);
        // every part but the last is a data-modifying one of the WITH
        const QString last = parts.takeLast();
        QStringList named;
        for (qsizetype i = 0; i < parts.size(); ++i)
            named << QStringLiteral("W%1 AS (%2)").arg(i).arg(parts[i]);
        writes_ = QStringLiteral("WITH %1 %2").arg(named.join(QStringLiteral(", ")), last);
    }
    ~LimitClient()
    {
        db_ = QSqlDatabase();
        releaseThreadConnection(owner_);
    }

    void post()
    {
        static std::atomic<int> serial{0};
        const int n = serial++;
        const QString withdrawal = QStringLiteral("L%1").arg(n, 9, 10, QLatin1Char('0'));
        const QString entry = QStringLiteral("E%1").arg(n, 9, 10, QLatin1Char('0'));
        const QString exit = QStringLiteral("S%1").arg(n, 9, 10, QLatin1Char('0'));
        for (const Cell& cell : std::as_const(postingCells_))
            at(cell) = cell.entry ? entry : exit;
        QVariantList& header = tables_[withdrawalTable_].values[0];
        header[withdrawalColumns_[0]] = withdrawal;
        header[withdrawalColumns_[1]] = entry;
        header[withdrawalColumns_[2]] = exit;
        for (const Cell& cell : std::as_const(quantityCells_))
            at(cell) = cell.base - n;
        // SQLite writes one transaction at a time: taking turns here spares the busy handler's
        // sleeps, which would make the limit easy to beat
        std::unique_lock turn(writer, std::defer_lock);
        if (sqlite_)
            turn.lock();
        sqlite_ ? SqlStatement(db_, "BEGIN IMMEDIATE").exec() : void(db_.transaction());
        {
            SqlStatement numbers(db_, numbersText);
            for (const QVariant& value : std::as_const(numbers_))
                numbers.add(value);
            numbers.exec();
            while (numbers.next())
                benchmark::DoNotOptimize(numbers.value(0));
        }
        if (sqlite_) {
            for (const Table& table : std::as_const(tables_)) {
                SqlStatement statement(db_, table.text);
                for (const QVariantList& row : table.values) {
                    for (const QVariant& value : row)
                        statement.add(value);
                }
                statement.exec();
            }
            SqlStatement(db_, "COMMIT").exec();
            return;
        }
        SqlStatement writes(db_, writes_);
        for (const Table& table : std::as_const(tables_))
            writes.addRows(jsonRows(table.values));
        writes.exec();
        if (!db_.commit())
            throw std::runtime_error("commit failed");
    }

private:
    static inline const QString numbersText = QStringLiteral(
        "INSERT INTO SEQUENCIA (CDFILIAL, CDSEQUENCIA, NRULTIMO) VALUES (?, 'RETIRADA', 1),"
        " (?, 'LANCTOEST', 2) ON CONFLICT (CDFILIAL, CDSEQUENCIA) DO UPDATE"
        " SET NRULTIMO = SEQUENCIA.NRULTIMO + excluded.NRULTIMO RETURNING NRULTIMO");

    /// A table's rows as the limit writes them; the cells that change from posting to posting
    /// are set before each one.
    struct Table {
        QString name;
        QSqlRecord first; ///< a stored row, for the columns
        QString conflict; ///< what an upsert does on a conflict; empty for an insert
        QString text;     ///< SQLite's statement
        QList<QVariantList> values;
    };
    /// A cell that changes: a posting number (entry or exit) or a quantity (its value less the
    /// posting's serial).
    struct Cell {
        qsizetype table;
        qsizetype row;
        int column;
        bool entry = false;
        double base = 0;
    };

    // the rows' values, their branch columns set to the client's branch
    void addTable(const QString& name, const QList<QSqlRecord>& rows, const QString& branch,
                  const QString& conflict = {})
    {
        Table& table = tables_.emplace_back();
        table.name = name;
        table.first = rows[0];
        table.conflict = conflict;
        for (const QSqlRecord& row : rows) {
            QVariantList& values = table.values.emplace_back();
            for (int i = 0; i < row.count(); ++i)
                values << (row.fieldName(i).startsWith("CDFILI", Qt::CaseInsensitive)
                               ? QVariant(branch)
                               : row.value(i));
        }
    }

    QVariant& at(const Cell& cell) { return tables_[cell.table].values[cell.row][cell.column]; }

    static QJsonArray jsonRows(const QList<QVariantList>& rows)
    {
        QJsonArray array;
        for (const QVariantList& row : rows) {
            QJsonArray cells;
            for (const QVariant& value : row)
                cells.append(jsonRowValue(value));
            array.append(cells);
        }
        return array;
    }

    static inline std::mutex writer;
    QString owner_;
    QSqlDatabase db_;
    bool sqlite_ = false;
    QVariantList numbers_;
    QList<Table> tables_; ///< LANCTOEST, ITLANCTOEST, RETIPRODACAB, SALDOESTOQUE, SALDOFAIXA
    QList<Cell> postingCells_, quantityCells_;
    qsizetype withdrawalTable_ = 0;
    QList<int> withdrawalColumns_; ///< NRCTRLMOVEST, NRLANESTENTR, NRLANESTSAID
    QString writes_;               ///< PostgreSQL's one statement
};

/// The clients of one run meet here: the limit's and the server's timings start and end with
/// every client.
class Meeting {
public:
    void wait(int clients)
    {
        std::unique_lock lock(mutex_);
        const long round = round_;
        if (++arrived_ == clients) {
            arrived_ = 0;
            ++round_;
            lock.unlock();
            met_.notify_all();
            return;
        }
        met_.wait(lock, [&] { return round != round_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable met_;
    int arrived_ = 0;
    long round_ = 0;
};

Meeting meeting;
using Clock = std::chrono::steady_clock;

// seconds per posting of all the clients together, from the first start to the last end; the
// first thread's figure (the clock is read there)
template <class Post> double timedTogether(benchmark::State& state, int rounds, Post post)
{
    static Clock::time_point start;
    meeting.wait(state.threads());
    if (state.thread_index() == 0)
        start = Clock::now();
    for (int r = 0; r < rounds; ++r)
        post();
    meeting.wait(state.threads());
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds / state.threads();
}

// a call that reads a few rows, alone on a kept connection: what HTTP and the dispatch cost a
// posting before it does anything, and the limit does not pay
double smallCallSeconds(const ServerHarness& server)
{
    constexpr int calls = 200;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        server.call(QStringLiteral("Est59000.rdmRetProdAcab"), QStringLiteral("GetTipoReti"), {});
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

constexpr int warmUpRounds = 20;    // per client, before any timing
constexpr int postingsPerRun = 400; // of all the clients together

struct Shared {
    std::map<QString, QVariantList> args; // by branch
    std::optional<PostingRows> rows;
};

// Postings through HTTP against the limit, each client on its own branch when `ownBranches`.
// The limit is taken before and after (the postings grow the tables) with the same clients and
// branches; the ratio holds against their mean.
void postingThroughHttp(benchmark::State& state, Backend backend, bool ownBranches)
{
    if (backend == Backend::Postgresql && !postgresAddress()) {
        state.SkipWithError("ERP_TEST_PG not set");
        return;
    }
    ServerHarness& server = harness(backend);
    static std::map<Backend, Shared> shared;
    static std::mutex mutex;
    const int clients = state.threads();
    QString branch;
    {
        const std::lock_guard lock(mutex);
        Shared& mine = shared[backend];
        const QStringList codes = branches(server.db(), ownBranches ? clients : 1);
        branch = codes.value(ownBranches ? state.thread_index() : 0);
        for (const QString& code : codes) {
            if (!mine.args.count(code))
                mine.args[code] = tenComponentWithdrawal(server.db(), code);
        }
        if (!mine.rows) {
            const QList<QSqlRecord> nodesBefore = indexNodes(server.db(), "0002");
            const PostingAnswer answer = confirm(server, mine.args["0002"]);
            mine.rows = rowsOf(server.db(), "0002", answer.number, nodesBefore);
        }
    }
    const QVariantList& args = shared[backend].args[branch];
    LimitClient limit(server.url(), *shared[backend].rows, branch);
    const int rounds = postingsPerRun / clients;
    bool refused = false;
    const auto postThroughServer = [&] {
        const PostingAnswer answer = confirm(server, args);
        refused = refused || !answer.errorMessage.isEmpty() || !answer.codes().isEmpty();
    };
    for (int r = 0; r < warmUpRounds; ++r) {
        postThroughServer();
        limit.post();
    }
    const double before = timedTogether(state, rounds, [&] { limit.post(); });
    double measured = 0;
    for (auto _ : state) {
        // the loop runs once: the rounds are counted inside, every client meeting at both ends
        measured = timedTogether(state, rounds, postThroughServer);
    }
    const double after = timedTogether(state, rounds, [&] { limit.post(); });
    if (refused)
        state.SkipWithError("posting refused");
    state.SetItemsProcessed(rounds);
    if (state.thread_index() != 0)
        return;
    state.counters["posting_us"] = measured * 1e6;
    state.counters["limit_us"] = (before + after) / 2 * 1e6;
    state.counters["ratio"] = measured / ((before + after) / 2);
    state.counters["small_call_us"] = smallCallSeconds(server) * 1e6;
}

} // namespace

// one timed pass of `postingsPerRun` postings per run, shared by the clients
void clientCounts(benchmark::internal::Benchmark* b)
{
    for (const int clients : {1, 8, 16})
        b->Threads(clients)->Iterations(1);
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(postingThroughHttp, SQLite_OneBranch, Backend::Sqlite, false)
    ->Apply(clientCounts);
BENCHMARK_CAPTURE(postingThroughHttp, SQLite_OwnBranches, Backend::Sqlite, true)
    ->Apply(clientCounts);
BENCHMARK_CAPTURE(postingThroughHttp, PostgreSQL_OneBranch, Backend::Postgresql, false)
    ->Apply(clientCounts);
BENCHMARK_CAPTURE(postingThroughHttp, PostgreSQL_OwnBranches, Backend::Postgresql, true)
    ->Apply(clientCounts);
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servers.clear();
    return 0;
}
