// Application server speed: the withdrawal list over HTTP against the same SQL run directly,
// and the stock position call on ledgers of 10,000 and 1,000,000 lines.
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
#include <httplib.h>
#include <map>
#include <memory>
#include <platform/data/WireValue.h>

namespace {

using Clock = std::chrono::steady_clock;

const QDate firstDay(2024, 1, 1);

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error(sql.toStdString());
}

// a prepared INSERT run once per row
class Inserter {
public:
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

QString number(qint64 n)
{
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

/// A database with the reference rows the calls need and a server on it.
class Fixture {
public:
    Fixture()
    {
        url_ = QStringLiteral("sqlite:") + folder_.filePath(QStringLiteral("bench.sqlite"));
        db_ = appserver::DatabaseUrl::parse(url_).open(QUuid::createUuid().toString());
        appserver::migrateSchema(db_);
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
        for (int p = 0; p < products; ++p)
            product.row({code(p), QStringLiteral("03001%1").arg(p, 4, 10, QLatin1Char('0')),
                         QStringLiteral("Produto de teste número %1").arg(p), "UN", code(p), 1.0,
                         "S", "IND"});
        Inserter op(db_, "INSERT INTO OPERADOR VALUES (?, ?, ?, 'S', 'S')");
        op.row({"ADMIN", "Administrador",
                appserver::PasswordHash::make(QUuid::createUuid().toString(), 1000)});
        db_.commit();
    }

    void withdrawals(int count)
    {
        db_.transaction();
        Inserter row(db_,
                     "INSERT INTO RETIPRODACAB (CDFILIAL, NRCTRLMOVEST, NRLANESTENTR, CDFILIALSAID,"
                     " NRLANESTSAID, DTMOVIESTQ, CDALMOXENTR, CDLCESTENTR, CDPRODUTO, CDFILIALENTR,"
                     " CDALMOXSAID, CDLCESTSAID, QTTOTLANCTO, CDPRODMOVI, VRTOTLANCTO, VRUNILANCTO,"
                     " CDFILIMOVI, CDTIPORETI, CDOPERADOR)"
                     " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 1; i <= count; ++i)
            row.row({"0001", number(i), number(2 * i), "0001", number(2 * i - 1),
                     firstDay.addDays(i % 1000), "01", "0101", code(i % products), "0001", "01",
                     "0101", 1.0 + i % 7, code(i % products), 12.5 * (1 + i % 7), 12.5, "0001",
                     "01", "ADMIN"});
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
        const int perPosting = 50;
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
            moved[{p, d}] += 2.0;
        }
        Inserter balance(db_,
                         "INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE,"
                         " CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, DTSALDO, QTSALDO, VRCUSTOMEDIO,"
                         " VRCUSTOBRUT) VALUES ('0001', ?, '01', '0101', 'L1', '01', ?, ?, 5, 5)");
        std::map<int, double> running;
        for (const auto& [key, quantity] : moved) {
            running[key.first] += quantity;
            balance.row({code(key.first), firstDay.addDays(key.second), running[key.first]});
        }
        db_.commit();
    }

    void startServer()
    {
        appserver::AppServerOptions options;
        options.databaseUrl = url_;
        server_ = std::make_unique<appserver::AppServer>(options);
        server_->start();
        token_ = server_->addTrustedToken("ADMIN");
    }

    /// POST /v1/call; answers the size of the body received.
    size_t call(httplib::Client& client, const QString& module, const QString& method,
                const QVariantList& args) const
    {
        QJsonArray wire;
        for (const QVariant& arg : args)
            wire.append(platform::data::toWire(arg));
        const QJsonObject body{{"module", module}, {"method", method}, {"args", wire}};
        const auto answer = client.Post(
            "/v1/call", {{"Authorization", "Bearer " + token_.toStdString()}},
            QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        if (!answer || answer->status != 200 || answer->body.find("\"error\"") != std::string::npos)
            throw std::runtime_error(
                "call failed: " +
                (answer ? std::to_string(answer->status) + " " + answer->body.substr(0, 300)
                        : std::string("no answer")));
        return answer->body.size();
    }

    QSqlDatabase& db() { return db_; }
    int port() const { return server_->port(); }
    static constexpr int products = 200;
    static QString code(int p) { return QStringLiteral("%1").arg(p + 1, 6, 10, QLatin1Char('0')); }

private:
    QTemporaryDir folder_;
    QString url_;
    QSqlDatabase db_;
    std::unique_ptr<appserver::AppServer> server_;
    QString token_;
};

double directSeconds(QSqlDatabase& db)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(appserver::withdrawalListSql() + QStringLiteral(" ORDER BY R.NRCTRLMOVEST"));
        query.bindValue(":branch", "0001");
        query.exec();
        qint64 rows = 0;
        while (query.next()) {
            for (int i = 0; i < 22; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        if (rows != 100000)
            throw std::runtime_error("unexpected row count");
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BM_GetRetiProdAcabAllDates(benchmark::State& state)
{
    Fixture fixture;
    fixture.withdrawals(100000);
    fixture.startServer();
    const double direct = directSeconds(fixture.db());
    httplib::Client client("127.0.0.1", fixture.port());
    client.set_read_timeout(120, 0);
    double total = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bytes = fixture.call(client, "Est59000.rdmRetProdAcab", "GetRetiProdAcab",
                             {"T", QVariant(), QVariant(), "T", "0001", "T", "3"});
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["ratio"] = total / double(state.iterations()) / direct;
    state.counters["direct_ms"] = direct * 1000;
    state.counters["body_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_GetRetiProdAcabAllDates)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StockPosition(benchmark::State& state)
{
    Fixture fixture;
    fixture.ledger(int(state.range(0)));
    fixture.startServer();
    httplib::Client client("127.0.0.1", fixture.port());
    client.set_read_timeout(120, 0);
    int i = 0;
    for (auto _ : state) {
        const QString product = Fixture::code(i++ % Fixture::products);
        fixture.call(client, "Est00000.rdmEstoque", "ConsultaPosEstLanc",
                     {"0001", product, "01", "0101", "L1", "01", QDate(2026, 12, 18).startOfDay(),
                      "", "0001", 1, -1});
    }
    state.counters["ledger_lines"] = double(state.range(0));
}
BENCHMARK(BM_StockPosition)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// the transport's own cost: a call that reads a few rows, over a kept connection
void BM_SmallCall(benchmark::State& state)
{
    Fixture fixture;
    fixture.startServer();
    httplib::Client client("127.0.0.1", fixture.port());
    client.set_read_timeout(120, 0);
    for (auto _ : state)
        fixture.call(client, "Est59000.rdmRetProdAcab", "GetTipoReti", {});
}
BENCHMARK(BM_SmallCall)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
