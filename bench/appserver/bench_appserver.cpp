// Application server speed: the withdrawal list of 100,000 rows over HTTP on both databases against
// the same SQL run directly (through QtSql and through the database's own C client), with and
// without the client's load into a record set; and the stock position call, of one place and of
// every place, on ledgers of 10,000 and 1,000,000 lines.
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <appserver/AppServer.h>
#include <appserver/DatabaseUrl.h>
#include <appserver/PasswordHash.h>
#include <appserver/RetProdAcabMethods.h>
#include <appserver/Schema.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <collaborators/ServerAnswer.h>
#include <erpclient/HttpTransport.h>
#include <fstream>
#include <httplib.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <platform/data/RecordSet.h>
#include <platform/data/WireValue.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Day 0 of the generated data: withdrawals and ledger lines are dated by adding days to it.
const QDate firstDay(2024, 1, 1);

// Turns a failed statement into an exception that carries its text, so a benchmark does not go on
// with a half-made database.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error(sql.toStdString());
}

// a prepared INSERT run once per row
class Inserter {
public:
    // The statement is prepared here once; row then binds by position, so its values must come in
    // the order of the ? marks and be as many.
    Inserter(QSqlDatabase& db, const QString& sql) : query_(db) { query_.prepare(sql); }
    void row(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values[i]);
        if (!query_.exec())
            throw std::runtime_error("insert failed");
    }

private:
    QSqlQuery query_;
};

// Pads to ten digits, so 7 becomes "0000000007": as text the numbers then sort as they do by
// value, which the list's ORDER BY on NRCTRLMOVEST relies on.
QString number(qint64 n)
{
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

enum class Database { Sqlite, Postgresql };

/// A database with the reference rows the calls need and a server on it; on PostgreSQL (at
/// ERP_TEST_PG) in a schema of its own, dropped at the end.
class Fixture {
public:
    // Makes the schema and the reference rows but starts no server: a benchmark first adds its
    // withdrawals or ledger, then calls startServer.
    explicit Fixture(Database database = Database::Sqlite)
    {
        // Sixteen hex digits, used both as the Qt connection name and as the end of the PostgreSQL
        // schema name, so fixtures alive at the same time do not meet.
        const QString name = QUuid::createUuid().toString(QUuid::Id128).left(16);
        url_ = database == Database::Sqlite
                   ? QStringLiteral("sqlite:") + folder_.filePath(QStringLiteral("bench.sqlite"))
                   : qEnvironmentVariable("ERP_TEST_PG") + QStringLiteral("?schema=b_") + name;
        db_ = appserver::DatabaseUrl::parse(url_).open(name);
        appserver::migrateSchema(db_);
        // One transaction around the inserts, so that SQLite does not commit to disk for each row.
        db_.transaction();
        exec(db_, "INSERT INTO FILIAL (CDFILIAL, NMFILIAL, CDEMPRESA, CDSEGMER, DTPROCESSA)"
                  " VALUES ('0001', 'Matriz', '01', 'IND', '2026-12-18')");
        exec(db_, "INSERT INTO PARAMFILIAL (CDFILIAL, IDUTILALMOX, IDUTILLCESTQ, IDUTILLOTE)"
                  " VALUES ('0001', 'S', 'S', 'S')");
        exec(db_, "INSERT INTO ALMOXARIFADO VALUES ('0001', '01', 'Almoxarifado Central')");
        exec(db_, "INSERT INTO LOCALESTOQUE VALUES ('0001', '01', '0101', 'Prateleira A1')");
        Inserter product(
            db_, "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, SGUNIDADE,"
                 " CDPRODESTO, VRFATOCONV, IDCNTRESTOQ, CDSEGMER) VALUES (?,?,?,?,?,?,?,?)");
        // Each product is its own stock product with a conversion factor of 1, so code(p) serves
        // as CDPRODUTO and as CDPRODESTO, and quantities need no conversion.
        for (int p = 0; p < products; ++p)
            product.row({code(p), QStringLiteral("03001%1").arg(p, 4, 10, QLatin1Char('0')),
                         QStringLiteral("Produto de teste número %1").arg(p), "UN", code(p), 1.0,
                         "S", "IND"});
        Inserter op(db_, "INSERT INTO OPERADOR VALUES (?, ?, ?, 'S', 'S')");
        // The password is a random UUID that is not kept, so nobody can log in with it; the calls
        // use the token startServer gets for ADMIN.
        op.row({"ADMIN", "Administrador",
                appserver::PasswordHash::make(QUuid::createUuid().toString(), 1000)});
        db_.commit();
    }

    ~Fixture()
    {
        // The server goes first, so that it no longer works on the schema when that is dropped.
        server_.reset();
        const QString schema = appserver::DatabaseUrl::parse(url_).schema();
        if (!schema.isEmpty())
            exec(db_, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }

    /// `count` withdrawals of branch 0001, a few hundred a statement
    void withdrawals(int count)
    {
        // A row has 19 values, so a statement binds 500 * 19 = 9,500 marks, well under
        // PostgreSQL's limit of 65,535; the list's 100,000 rows take 200 statements.
        constexpr int perStatement = 500;
        db_.transaction();
        Inserter rows(db_, QStringLiteral("INSERT INTO RETIPRODACAB (CDFILIAL, NRCTRLMOVEST,"
                                          " NRLANESTENTR, CDFILIALSAID, NRLANESTSAID, DTMOVIESTQ,"
                                          " CDALMOXENTR, CDLCESTENTR, CDPRODUTO, CDFILIALENTR,"
                                          " CDALMOXSAID, CDLCESTSAID, QTTOTLANCTO, CDPRODMOVI,"
                                          " VRTOTLANCTO, VRUNILANCTO, CDFILIMOVI, CDTIPORETI,"
                                          " CDOPERADOR) VALUES %1")
                               .arg(QStringList(perStatement,
                                                QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                                               "?,?)"))
                                        .join(',')));
        QVariantList values;
        for (int i = 1; i <= count; ++i) {
            // Row i takes 2i as its entry line and 2i - 1 as its exit line, so no number is used
            // twice: row 1 has 2 and 1, row 2 has 4 and 3. Quantities run from 1 to 7 at a unit
            // value of 12.5; row 8 has quantity 2 and total 25. The dates start over after 1,000
            // days, the products after 200 rows.
            values += QVariantList{"0001",
                                   number(i),
                                   number(2 * i),
                                   "0001",
                                   number(2 * i - 1),
                                   firstDay.addDays(i % 1000),
                                   "01",
                                   "0101",
                                   code(i % products),
                                   "0001",
                                   "01",
                                   "0101",
                                   1.0 + i % 7,
                                   code(i % products),
                                   12.5 * (1 + i % 7),
                                   12.5,
                                   "0001",
                                   "01",
                                   "ADMIN"};
            // The prepared text has room for exactly 500 rows, so they are sent when that many
            // have gathered.
            if (i % perStatement == 0) {
                rows.row(values);
                values.clear();
            }
        }
        // A count such as 750 would leave 250 rows that do not fill the statement; it is refused
        // before the commit, so none of the rows are stored.
        if (!values.isEmpty())
            throw std::runtime_error("withdrawals come in whole statements");
        db_.commit();
    }

    /// `lines` ledger lines over the products, one position each, with their daily balances.
    void ledger(int lines)
    {
        db_.transaction();
        Inserter header(db_, "INSERT INTO LANCTOEST VALUES ('0001', ?, ?, 'E', 'ADMIN')");
        Inserter line(
            db_, "INSERT INTO ITLANCTOEST (CDFILIAL, NRLANCESTQ, NRSEQUITEM, CDPRODUTO,"
                 " CDFILIMOVI, IDTIPOMOVI, IDORDEMCLC, DTLANCMOVI, CDALMOXARIFE, CDLOCALESTOQ,"
                 " NRLOTEESTQ, NRSUBLOTE, QTLANCTOEST, QTTOTLANCTO, VRTOTLANCTO, VRUNILANCTO,"
                 " VRLANCTOBRUT, VRLANCTOEST, CDPRODMOVI)"
                 " VALUES ('0001',?,?,?,'0001','1','1',?,'01','0101','L1','01',?,?,?,5,5,5,?)");
        // A posting's 50 lines always fall within one round of the 200 products, because 50
        // divides 200. All of them therefore have the same day, and the header written at its
        // first line carries the right date for the rest.
        const int perPosting = 50;
        // With 10,000 lines each product gets 50 of them, over 10 days; with 1,000,000 it gets
        // 5,000, over 1,000 days. The history grows in length, not in lines a day.
        const int days = std::max(1, lines / products / 5); // five lines a day per position
        std::map<std::pair<int, int>, double> moved;        // (product, day) -> quantity
        for (int i = 0; i < lines; ++i) {
            const int posting = i / perPosting;
            const int p = i % products;
            const int d = (i / products) % days;
            if (i % perPosting == 0)
                header.row({number(posting + 1), firstDay.addDays(d)});
            line.row({number(posting + 1),
                      QStringLiteral("%1").arg(i % perPosting + 1, 4, 10, QLatin1Char('0')),
                      code(p), firstDay.addDays(d), 2.0, 2.0, 10.0, code(p)});
            // Gathers what the daily balance needs while the lines are written: five lines of 2
            // make 10 for each product and day.
            moved[{p, d}] += 2.0;
        }
        Inserter balance(db_,
                         "INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE,"
                         " CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, DTSALDO, QTSALDO, VRCUSTOMEDIO,"
                         " VRCUSTOBRUT) VALUES ('0001', ?, '01', '0101', 'L1', '01', ?, ?, 5, 5)");
        std::map<int, double> running;
        // The map is sorted by product and then by day, so the sum for a product grows in date
        // order and is the closing balance of each day: 10 on the first, 20 on the second. In any
        // other order the stored balances would not match the lines.
        for (const auto& [key, quantity] : moved) {
            running[key.first] += quantity;
            balance.row({code(key.first), firstDay.addDays(key.second), running[key.first]});
        }
        db_.commit();
    }

    // Must run before port, token or a call is used. The data is already committed by then, so the
    // server's own connections see it.
    void startServer()
    {
        appserver::AppServerOptions options;
        options.databaseUrl = url_;
        server_ = std::make_unique<appserver::AppServer>(options);
        server_->start();
        token_ = server_->addTrustedToken("ADMIN");
    }

    /// The call's request body, as the client writes it.
    static QByteArray requestBody(const QString& module, const QString& method,
                                  const QVariantList& args)
    {
        // Kept apart from the sending so that a benchmark can write the body once, outside the
        // time it measures.
        QJsonArray wire;
        for (const QVariant& arg : args)
            wire.append(platform::data::toWire(arg));
        const QJsonObject body{{"module", module}, {"method", method}, {"args", wire}};
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    }

    /// POST /v1/call; answers the size of the body received.
    size_t call(httplib::Client& client, const QString& module, const QString& method,
                const QVariantList& args) const
    {
        return answer(client, module, method, args).size();
    }

    /// POST /v1/call; the body received.
    std::string answer(httplib::Client& client, const QString& module, const QString& method,
                       const QVariantList& args) const
    {
        QJsonArray wire;
        for (const QVariant& arg : args)
            wire.append(platform::data::toWire(arg));
        const QJsonObject body{{"module", module}, {"method", method}, {"args", wire}};
        const auto answer = client.Post(
            "/v1/call", {{"Authorization", "Bearer " + token_.toStdString()}},
            QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        // An answer with status 200 counts as failed too when its body holds "error" in quotes.
        // The search goes through the whole body on success, and so is part of the time
        // callSeconds measures. The message keeps the first 300 characters, as a list's body runs
        // to megabytes.
        if (!answer || answer->status != 200 || answer->body.find("\"error\"") != std::string::npos)
            throw std::runtime_error(
                "call failed: " +
                (answer ? std::to_string(answer->status) + " " + answer->body.substr(0, 300)
                        : std::string("no answer")));
        return std::move(answer->body);
    }

    QSqlDatabase& db() { return db_; }
    const QString& url() const { return url_; }
    int port() const { return server_->port(); }
    const QString& token() const { return token_; }
    static constexpr int products = 200;
    // Counts from one: product 0 is "000001" and product 199 is "000200". Withdrawals, ledger
    // lines and position reads all take their codes from here, so they meet the products the
    // constructor made.
    static QString code(int p) { return QStringLiteral("%1").arg(p + 1, 6, 10, QLatin1Char('0')); }

private:
    // Declared first and so destroyed last: the folder with the SQLite file outlives the server
    // and the database handle that use it.
    QTemporaryDir folder_;
    QString url_;
    QSqlDatabase db_;
    std::unique_ptr<appserver::AppServer> server_;
    QString token_;
};

constexpr int listRows = 100000;
// The direct readers go through columns 0 to 21 of each row, 2,200,000 values a round. It has to
// follow the columns of withdrawalListSql: if it fell short, the limits would read less than the
// call does.
constexpr int listColumns = 22;

QString listSql()
{
    // The statement comes from the server's own code, so a change to the list there changes the
    // limits with it; the order is added here.
    return appserver::withdrawalListSql() + QStringLiteral(" ORDER BY R.NRCTRLMOVEST");
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Guards the comparison: a limit that stopped early, on an error or on missing rows, would look
// fast and spoil the ratio.
void checkRows(qint64 rows)
{
    if (rows != listRows)
        throw std::runtime_error("unexpected row count");
}

// Each limit runs the list's statement and reads every value of every row, as the server must;
// its time includes freeing what it read, as the call's does.

double qtSqlSeconds(Fixture& fixture)
{
    const auto start = Clock::now();
    {
        QSqlQuery query(fixture.db());
        // Set before the statement runs, so that QtSql need not keep the rows already passed; the
        // loop goes forward once.
        query.setForwardOnly(true);
        query.prepare(listSql());
        query.bindValue(":branch", "0001");
        query.exec();
        qint64 rows = 0;
        while (query.next()) {
            // Nothing uses the values, so DoNotOptimize keeps the compiler from dropping the reads
            // that are being timed.
            for (int i = 0; i < listColumns; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        // This also stands in for checking exec: a statement that failed gives no rows, and the
        // count does not match.
        checkRows(rows);
    }
    return secondsSince(start);
}

/// The list through SQLite's C interface, on a connection of its own.
class SqliteClient {
public:
    explicit SqliteClient(const Fixture& fixture)
    {
        // Cuts the "sqlite:" that the fixture put before the path, since SQLite's C interface
        // wants the bare file name. Made for a fixture on SQLite only.
        const QByteArray path = fixture.url().mid(int(qstrlen("sqlite:"))).toUtf8();
        if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open_v2 failed");
    }
    ~SqliteClient() { sqlite3_close(db_); }

    double seconds()
    {
        const auto start = Clock::now();
        const QByteArray sql = listSql().toUtf8();
        // Prepared anew in each round, as qtSqlSeconds does, so both limits pay for parsing and
        // planning.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // The length 4 is in bytes, and SQLITE_STATIC lets SQLite use the literal without a copy,
        // as it outlives the statement.
        sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ":branch"), "0001", 4,
                          SQLITE_STATIC);
        qint64 rows = 0;
        // The loop ends on an error just as it does on the last row; checkRows tells the two apart
        // by the count.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < listColumns; ++i) {
                // Reads a float as the double it is stored as, and asks for the rest as text, so
                // no time goes into writing numbers out as digits that the row holds in binary.
                if (sqlite3_column_type(statement, i) == SQLITE_FLOAT)
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, i));
                else
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
            }
            ++rows;
        }
        sqlite3_finalize(statement);
        checkRows(rows);
        return secondsSince(start);
    }

private:
    sqlite3* db_ = nullptr;
};

/// The list through libpq, on a connection of its own, every value as the text it arrives in.
class PostgresClient {
public:
    explicit PostgresClient(const Fixture& fixture)
    {
        connection_ = PQconnectdb(qEnvironmentVariable("ERP_TEST_PG").toUtf8().constData());
        if (PQstatus(connection_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(connection_));
        // The list names its tables without a schema, so the path must point to the fixture's own;
        // otherwise the statement would look for them in the server's default schema.
        const QString schema = appserver::DatabaseUrl::parse(fixture.url()).schema();
        PQclear(PQexec(connection_,
                       QStringLiteral("SET search_path TO %1").arg(schema).toUtf8().constData()));
    }
    ~PostgresClient() { PQfinish(connection_); }

    double seconds()
    {
        const auto start = Clock::now();
        // libpq knows numbered parameters and not named ones. Each :branch in the text becomes the
        // same $1, so one value is enough however often it appears.
        const QByteArray sql = listSql().replace(QStringLiteral(":branch"), "$1").toUtf8();
        const char* branch = "0001";
        // PQexecParams returns when the whole result is in memory, so the loop below measures no
        // network. The parameter's type is left to the server to infer, and the last 0 asks for
        // text.
        PGresult* result =
            PQexecParams(connection_, sql.constData(), 1, nullptr, &branch, nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQerrorMessage(connection_));
        const int rows = PQntuples(result);
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < listColumns; ++i) {
                // Gives a pointer into the result and copies nothing, which makes this the lowest
                // of the limits in work per value.
                benchmark::DoNotOptimize(PQgetvalue(result, r, i));
                benchmark::DoNotOptimize(PQgetlength(result, r, i));
            }
        }
        PQclear(result);
        checkRows(rows);
        return secondsSince(start);
    }

private:
    PGconn* connection_ = nullptr;
};

// What a call is held against: the same SQL through Qt's driver, or through the database's own C
// library.
enum class Limit { QtSql, NativeClient };
// How far the client's part goes in the time: up to the body received, or up to the rows loaded.
enum class Client { Receives, LoadsRecordSet };

// the list's databases and servers, shared by its cases; gone before main returns
std::map<Database, std::unique_ptr<Fixture>> listFixtures;

Fixture& listFixture(Database database)
{
    // Filled at first use, so a run filtered to one database builds that one alone. Later cases
    // find the same rows and a server already warm.
    auto& fixture = listFixtures[database];
    if (!fixture) {
        fixture = std::make_unique<Fixture>(database);
        fixture->withdrawals(listRows);
        fixture->startServer();
    }
    return *fixture;
}

// the call's time: the answer received, or received and loaded into a record set as the client
// does, everything it made freed
double callSeconds(Fixture& fixture, httplib::Client& client, Client side, size_t& bytes)
{
    // The clock starts before the request is written, so its making and the check of the answer in
    // Fixture::answer are counted with the transfer.
    const auto start = Clock::now();
    const std::string answer = fixture.answer(client, "Est59000.rdmRetProdAcab", "GetRetiProdAcab",
                                              {"T", QVariant(), QVariant(), "T", "0001", "T", "3"});
    bytes = answer.size();
    if (side == Client::LoadsRecordSet) {
        std::optional<platform::data::CallAnswer> read =
            platform::data::callAnswerFromJsonBytes(answer, platform::data::PacketForm::Columns);
        if (!read)
            throw std::runtime_error("answer not read");
        platform::data::RecordSet set;
        // The result is moved out of the answer, so the load is not charged for a second copy of
        // 100,000 rows.
        set.setData(collaborators::packetOf(std::move(read->result)));
        if (set.recordCount() != listRows)
            throw std::runtime_error("rows lost in the load");
    }
    // The parsed answer and the record set ended with the block above, so their release is in the
    // time.
    return secondsSince(start);
}

// The list call against its limit, one of each per iteration: ratio = call time / limit time.
void BM_WithdrawalList(benchmark::State& state, Database database, Limit limit, Client side)
{
    if (database == Database::Postgresql && qEnvironmentVariableIsEmpty("ERP_TEST_PG")) {
        // Reported as an error of this case alone; the others still run, and no connection is
        // tried without a server to go to.
        state.SkipWithError("ERP_TEST_PG not set");
        return;
    }
    Fixture& fixture = listFixture(database);
    // At most one of the two is made. With both empty, limitSeconds falls back to QtSql on the
    // fixture's connection.
    std::unique_ptr<SqliteClient> sqlite;
    std::unique_ptr<PostgresClient> postgres;
    if (limit == Limit::NativeClient && database == Database::Sqlite)
        sqlite = std::make_unique<SqliteClient>(fixture);
    if (limit == Limit::NativeClient && database == Database::Postgresql)
        postgres = std::make_unique<PostgresClient>(fixture);
    httplib::Client client("127.0.0.1", fixture.port());
    client.set_read_timeout(120, 0);
    size_t bytes = 0;
    // a first round of each side, untimed, warms the server's and the database's caches
    callSeconds(fixture, client, side, bytes);
    const auto limitSeconds = [&] {
        return sqlite ? sqlite->seconds() : postgres ? postgres->seconds() : qtSqlSeconds(fixture);
    };
    limitSeconds();
    double callTotal = 0;
    double limitTotal = 0;
    for (auto _ : state) {
        // The two sides take turns within an iteration, so a machine that slows down during the
        // run slows both, and the ratio suffers less than if one side ran after the other.
        const double call = callSeconds(fixture, client, side, bytes);
        const double direct = limitSeconds();
        state.SetIterationTime(call);
        callTotal += call;
        limitTotal += direct;
    }
    // A ratio of sums, not a mean of ratios, so long rounds weigh more: calls of 300 and 500 ms
    // against limits of 200 and 200 ms give 800 / 400 = 2.
    state.counters["ratio"] = callTotal / limitTotal;
    state.counters["limit_ms"] = limitTotal / double(state.iterations()) * 1000;
    state.counters["body_MB"] = double(bytes) / 1e6;
}

// Five iterations whatever they take. UseManualTime makes the library report what SetIterationTime
// was given; the wall time of an iteration would count the limit's round along with the call's.
void listCase(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
}
// Eight cases follow: two databases, two limits and two client sides. The name in the macro is
// what a filter on the command line sees.
BENCHMARK_CAPTURE(BM_WithdrawalList, SQLite_QtSql, Database::Sqlite, Limit::QtSql, Client::Receives)
    ->Apply(listCase);
BENCHMARK_CAPTURE(BM_WithdrawalList, SQLite_sqlite3, Database::Sqlite, Limit::NativeClient,
                  Client::Receives)
    ->Apply(listCase);
BENCHMARK_CAPTURE(BM_WithdrawalList, SQLite_QtSql_RecordSetLoad, Database::Sqlite, Limit::QtSql,
                  Client::LoadsRecordSet)
    ->Apply(listCase);
BENCHMARK_CAPTURE(BM_WithdrawalList, SQLite_sqlite3_RecordSetLoad, Database::Sqlite,
                  Limit::NativeClient, Client::LoadsRecordSet)
    ->Apply(listCase);
BENCHMARK_CAPTURE(BM_WithdrawalList, PostgreSQL_QtSql, Database::Postgresql, Limit::QtSql,
                  Client::Receives)
    ->Apply(listCase);
BENCHMARK_CAPTURE(BM_WithdrawalList, PostgreSQL_libpq, Database::Postgresql, Limit::NativeClient,
                  Client::Receives)
    ->Apply(listCase);
BENCHMARK_CAPTURE(BM_WithdrawalList, PostgreSQL_QtSql_RecordSetLoad, Database::Postgresql,
                  Limit::QtSql, Client::LoadsRecordSet)
    ->Apply(listCase);
BENCHMARK_CAPTURE(BM_WithdrawalList, PostgreSQL_libpq_RecordSetLoad, Database::Postgresql,
                  Limit::NativeClient, Client::LoadsRecordSet)
    ->Apply(listCase);

// Works on Linux only: the second number of statm is the resident size in pages. With pages of
// 4,096 bytes, 25,000 of them give 102.4.
double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        throw std::runtime_error("no /proc/self/statm");
    std::fclose(statm);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// the highest resident size since the last reset, and its reset
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1e3;
    // Reached when no line begins with VmHWM. In the line found, substr(6) cuts the label, and
    // stod passes the blanks before the number and stops at the unit after it.
    throw std::runtime_error("no VmHWM");
}

void resetPeak()
{
    // Writing 5 sets the kernel's peak mark for the process back to its present resident size. The
    // stream is a temporary, so the write has reached the file when the statement ends.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The list as the desktop gets it: the client's transport, its one-pass reader, the screen's
// record set. Time from the request to the loaded set; the highest resident size on the way
// (server and client together) over that before; the memory the set holds while shown (its
// resident size with the set held less that once it is freed); and what the server kept after
// the call (resident size after less before, with the client's side freed).
void BM_DesktopList(benchmark::State& state, Database database)
{
    if (database == Database::Postgresql && qEnvironmentVariableIsEmpty("ERP_TEST_PG")) {
        state.SkipWithError("ERP_TEST_PG not set");
        return;
    }
    Fixture& fixture = listFixture(database);
    erpclient::HttpTransport transport(QStringLiteral("127.0.0.1"), fixture.port(), fixture.token(),
                                       erpclient::TransportTimeouts{});
    // Made once before the loop, so the time starts from a ready request. The arguments are those
    // of callSeconds, so both benchmarks ask for the same list.
    const QByteArray request =
        Fixture::requestBody("Est59000.rdmRetProdAcab", "GetRetiProdAcab",
                             {"T", QVariant(), QVariant(), "T", "0001", "T", "3"});
    double heldTotal = 0;
    double peakTotal = 0;
    double keptTotal = 0;
    for (auto _ : state) {
        // Gives freed heap pages back to the system; without it, what an earlier round left would
        // be in the starting size and hide growth.
        malloc_trim(0);
        const double before = residentMegabytes();
        resetPeak();
        const auto start = Clock::now();
        // Made outside the block that follows, so it outlives the reply and the parsed answer,
        // both of which are freed before the time is taken.
        auto set = std::make_unique<platform::data::RecordSet>();
        {
            const erpclient::TransportReply reply = transport.post("/v1/call", request);
            std::optional<platform::data::CallAnswer> read =
                platform::data::callAnswerFromJsonBytes(reply.body,
                                                        platform::data::PacketForm::Columns);
            if (reply.status != 200 || !read)
                throw std::runtime_error("answer not read");
            set->setData(collaborators::packetOf(std::move(read->result)));
        }
        state.SetIterationTime(secondsSince(start));
        if (set->recordCount() != listRows)
            throw std::runtime_error("rows lost in the load");
        // Removes the freed reading buffers from the resident size, so held counts the set and not
        // them. The peak mark is not lowered by this and can still be read afterwards.
        malloc_trim(0);
        peakTotal += peakMegabytes() - before;
        const double held = residentMegabytes();
        set.reset();
        malloc_trim(0);
        const double after = residentMegabytes();
        // From 200 before, 290 with the set held and 210 once it is freed, the set took 80 and 10
        // was kept. The client's side is gone by then, so what remains is put down to the server
        // in the same process.
        heldTotal += held - after;
        keptTotal += after - before;
    }
    state.counters["peak_MB"] = peakTotal / double(state.iterations());
    state.counters["set_MB"] = heldTotal / double(state.iterations());
    state.counters["server_kept_MB"] = keptTotal / double(state.iterations());
}
// Uses the fixtures the list cases built, or builds them when run alone; either way that happens
// before the timed loop.
BENCHMARK_CAPTURE(BM_DesktopList, SQLite, Database::Sqlite)->Apply(listCase);
BENCHMARK_CAPTURE(BM_DesktopList, PostgreSQL, Database::Postgresql)->Apply(listCase);

// A client that keeps its connection and sends each request's body at once, as the desktop's
// does: otherwise every call would measure a new connection, or the body waiting on an ACK.
httplib::Client keptClient(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(120, 0);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    return client;
}

// a position read on a long history: of one place, and of every place of the product (blank
// codes, as a composition's explosion reads it)
void BM_StockPosition(benchmark::State& state)
{
    // Built outside the timed loop. The library may call this function more than once while it
    // looks for an iteration count, and each call makes its ledger anew, so the large case takes
    // far longer than its figures show.
    Fixture fixture;
    fixture.ledger(int(state.range(0)));
    fixture.startServer();
    httplib::Client client = keptClient(fixture.port());
    const bool onePlace = state.range(1) != 0;
    // The codes are the ones ledger writes. It gives each product a single position, so both forms
    // find the same stock and differ in how it is searched for.
    const QVariantList place =
        onePlace ? QVariantList{"01", "0101", "L1", "01"} : QVariantList{"", "", "", ""};
    int i = 0;
    for (auto _ : state) {
        // Moves on to another product each time, from "000001" to "000200" and round again, so the
        // figure is not that of one position read over and over.
        const QString product = Fixture::code(i++ % Fixture::products);
        // The date lies after the last ledger day, which is 2026-09-26 with 1,000 days, so the
        // whole history comes before it.
        fixture.call(client, "Est00000.rdmEstoque", "ConsultaPosEstLanc",
                     QVariantList{"0001", product} + place +
                         QVariantList{QDate(2026, 12, 18).startOfDay(), "", "0001", 1, -1});
    }
    state.counters["ledger_lines"] = double(state.range(0));
}
// Four runs, each ledger size with one place and with blank codes; a time that hardly grows from
// the small ledger to the large one shows a read that does not depend on the history.
BENCHMARK(BM_StockPosition)
    ->ArgsProduct({{10000, 1000000}, {1, 0}})
    ->ArgNames({"lines", "one_place"})
    ->Unit(benchmark::kMicrosecond);

// the transport's own cost: a call that reads a few rows, over a kept connection
void BM_SmallCall(benchmark::State& state)
{
    // Holds the reference rows alone, so little of the time is the database's; the server and the
    // connection are ready before the loop.
    Fixture fixture;
    fixture.startServer();
    httplib::Client client = keptClient(fixture.port());
    for (auto _ : state)
        fixture.call(client, "Est59000.rdmRetProdAcab", "GetTipoReti", {});
}
BENCHMARK(BM_SmallCall)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stops the servers and drops the PostgreSQL schema here. Left to static destruction, the
    // fixtures would still run SQL after main, when Qt's own static data may be gone.
    listFixtures.clear();
    return 0;
}
