// Loading, walking and the change packet of big withdrawal lists.
#include "platform/data/RecordSet.h"
#include "platform/data/WireValue.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace platform::data;

namespace {

// Size stays 0 for the fields declared without a width, here the date and the Float ones.
FieldDef field(const char* name, FieldType type, int size = 0)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = type;
    def.size = size;
    return def;
}

// the 22 fields of the withdrawal list, in the list's order
QList<FieldDef> headerFields()
{
    const auto S = FieldType::String;
    const auto F = FieldType::Float;
    return {field("CDFILIAL", S, 4),      field("NRCTRLMOVEST", S, 10),
            field("NRLANESTENTR", S, 10), field("CDFILIALSAID", S, 4),
            field("NRLANESTSAID", S, 10), field("DTMOVIESTQ", FieldType::DateTime),
            field("CDALMOXENTR", S, 6),   field("CDLCESTENTR", S, 6),
            field("CDPRODUTO", S, 10),    field("CDARVPROD", S, 20),
            field("NMPRODUTO", S, 50),    field("CDFILIALENTR", S, 4),
            field("CDALMOXSAID", S, 6),   field("CDLCESTSAID", S, 6),
            field("DSALMOXARIFE", S, 30), field("DSLOCALESTOQ", S, 30),
            field("QTTOTLANCTO", F),      field("CDPRODMOVI", S, 10),
            field("VRTOTLANCTO", F),      field("VRUNILANCTO", F),
            field("CDFILIMOVI", S, 4),    field("CDTIPORETI", S, 2)};
}

// Pads with zeros on the left: digits(1007, 10) gives "0000001007". A number longer than the width
// is left whole, not cut, so the caller has to pick a width that fits the field.
QString digits(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// Every value is worked out from the row index, so two runs with the same count measure the same
// data. The small moduli make codes, quantities and prices repeat at different periods, while the
// numbers built from i + 1, 2 * i + 1 and 2 * i + 2 differ from row to row.
DataPacket headerPacket(int rows)
{
    DataPacket packet;
    packet.fields = headerFields();
    packet.rows.reserve(rows);
    const QDate start(2023, 1, 1);
    for (int i = 0; i < rows; ++i) {
        // 500 distinct products: row 0 has "0000001000", row 499 has "0000001499", and row 500
        // starts over.
        const QString product = digits(1000 + i % 500, 10);
        // The remainder is taken first, then scaled, then 1 is added: row 20 gives 1 + 20 * 0.125
        // = 3.5, and the range is 1 to 13. Eighths are exact in a double.
        const double quantity = 1 + i % 97 * 0.125;
        // Runs from 3.5 to 15.5. Row 20 has 3.5 + 7 = 10.5, so its total is 3.5 * 10.5 = 36.75.
        const double price = 3.5 + i % 13;
        // The values are matched to the fields by position alone, so a field added to or moved in
        // headerFields() needs the same change here. The date advances one day every 40 rows: rows
        // 80 to 119 fall on 3 January 2023.
        packet.rows.append({QStringLiteral("0001"),
                            digits(i + 1, 10),
                            digits(2 * i + 1, 10),
                            QStringLiteral("0001"),
                            digits(2 * i + 2, 10),
                            start.addDays(i / 40).startOfDay(),
                            digits(i % 7 + 1, 6),
                            digits(i % 11 + 1, 6),
                            product,
                            QStringLiteral("01.02.%1").arg(product.right(4)),
                            QStringLiteral("PRODUTO ACABADO %1").arg(product),
                            QStringLiteral("0001"),
                            digits(i % 7 + 1, 6),
                            digits(i % 11 + 1, 6),
                            QStringLiteral("ALMOXARIFADO CENTRAL %1").arg(i % 7 + 1),
                            QStringLiteral("PRATELEIRA %1").arg(i % 11 + 1),
                            quantity,
                            product,
                            quantity * price,
                            price,
                            QStringLiteral("0001"),
                            digits(i % 5 + 1, 2)});
    }
    return packet;
}

QByteArray headerBytes(int rows)
{
    return QJsonDocument(packetToJson(headerPacket(rows))).toJson(QJsonDocument::Compact);
}

// Declares the same fields the packet carries, so the set is ready before setData and fieldByName
// are called on it.
void addFields(RecordSet& set)
{
    for (const FieldDef& def : headerFields())
        set.addField(def);
}

// Fractional seconds, the unit SetIterationTime expects.
double seconds(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

// A load (bytes to a browsing record set) against QJsonDocument::fromJson alone. Both sides are
// timed with freeing what they made: the document, and the record set with its rows.
template <class Load> void measureLoad(benchmark::State& state, Load load)
{
    const int rows = int(state.range(0));
    const QByteArray bytes = headerBytes(rows);
    // Kept outside the loop because each iteration destroys its record set, and the check after
    // the loop still needs the count.
    int loaded = 0;
    double parseTotal = 0;
    double loadTotal = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        auto begin = clock::now();
        {
            // The inner block ends the document's life before the clock is read, which puts its
            // freeing inside the parse time.
            QJsonDocument parsed = QJsonDocument::fromJson(bytes);
            benchmark::DoNotOptimize(parsed);
        }
        const double parse = seconds(clock::now() - begin);

        // Creating the set and declaring its fields happens before the clock restarts, so neither
        // counts as loading.
        auto set = std::make_unique<RecordSet>();
        addFields(*set);
        begin = clock::now();
        load(*set, bytes);
        // Read before the reset, since the set is gone afterwards; the reset itself belongs to the
        // timed part.
        loaded = set->recordCount();
        set.reset();
        const double elapsed = seconds(clock::now() - begin);

        // The load alone is reported as the iteration's time; the parse counts just towards the
        // ratio. Benchmarks built on this function must therefore be registered with
        // UseManualTime, or the reported time would include the parse and the setup.
        state.SetIterationTime(elapsed);
        parseTotal += parse;
        loadTotal += elapsed;
    }
    // Guards against a load that looks fast because it dropped records. It looks at the last
    // iteration's count.
    if (loaded != rows)
        state.SkipWithError("rows lost");
    // Ratio of the summed times: 2 means that a load costs twice a bare parse of the same bytes.
    state.counters["ratio"] = loadTotal / parseTotal;
    // Average over the iterations: 0.05 s in one iteration of 10000 rows is 5000 ns per row.
    state.counters["ns_per_row"] = loadTotal * 1e9 / (double(rows) * double(state.iterations()));
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

// bytes -> packetFromJsonBytes -> setData, the records read as the set keeps them, as the
// client reads an answer
void BM_LoadPacket(benchmark::State& state)
{
    measureLoad(state, [](RecordSet& set, const QByteArray& bytes) {
        set.setData(packetFromJsonBytes(bytes, PacketForm::Columns));
    });
}
BENCHMARK(BM_LoadPacket)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// the same through a packet of rows, which setData turns into the set's records
void BM_LoadPacketRows(benchmark::State& state)
{
    measureLoad(state, [](RecordSet& set, const QByteArray& bytes) {
        set.setData(packetFromJsonBytes(bytes));
    });
}
BENCHMARK(BM_LoadPacketRows)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// bytes -> QJsonDocument -> packetFromJson -> setData, as a call answer is read
void BM_LoadPacketTree(benchmark::State& state)
{
    measureLoad(state, [](RecordSet& set, const QByteArray& bytes) {
        set.setData(packetFromJson(QJsonDocument::fromJson(bytes).object()));
    });
}
BENCHMARK(BM_LoadPacketTree)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// a whole call answer holding the list, as the client reads it: one pass, and through the tree
void BM_ReadCallAnswer(benchmark::State& state)
{
    // The answer text is built once, before the loop, so writing it is not part of the measured
    // time.
    const QByteArray answer =
        answerToJsonBytes(QVariant::fromValue(headerPacket(int(state.range(0)))), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(callAnswerFromJsonBytes(answer));
    state.counters["MB"] = double(answer.size()) / 1e6;
}
BENCHMARK(BM_ReadCallAnswer)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reads the same text as BM_ReadCallAnswer, but builds the whole document first and then converts
// its "result" member, so the two times can be compared directly.
void BM_ReadCallAnswerTree(benchmark::State& state)
{
    const QByteArray answer =
        answerToJsonBytes(QVariant::fromValue(headerPacket(int(state.range(0)))), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fromWire(QJsonDocument::fromJson(answer).object().value(QStringLiteral("result"))));
    state.counters["MB"] = double(answer.size()) / 1e6;
}
BENCHMARK(BM_ReadCallAnswerTree)->Arg(100000)->Unit(benchmark::kMillisecond);

// what the server does with a list: the packet to compact JSON text
void BM_WritePacketTree(benchmark::State& state)
{
    const DataPacket packet = headerPacket(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QJsonDocument(packetToJson(packet)).toJson(QJsonDocument::Compact));
    // The flags multiply the rows by the iterations, divide by the elapsed time and invert the
    // result, turning rows per time into time per row.
    state.counters["ns_per_row"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritePacketTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Counterpart of BM_WritePacketTree: the same packet goes straight to bytes, with no QJsonDocument
// built by the caller.
void BM_WritePacketBytes(benchmark::State& state)
{
    const DataPacket packet = headerPacket(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(packetToJsonBytes(packet));
    state.counters["ns_per_row"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritePacketBytes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Walk(benchmark::State& state)
{
    const int rows = int(state.range(0));
    RecordSet set;
    addFields(set);
    set.setData(headerPacket(rows));
    // Looked up once, outside the loop, so the walk does not pay for a search by name on each
    // record. The reference follows the set's current record.
    Field& quantity = set.fieldByName(QStringLiteral("QTTOTLANCTO"));
    for (auto _ : state) {
        double total = 0;
        for (set.first(); !set.eof(); set.next())
            total += quantity.asFloat();
        // Uses the sum, so the compiler cannot discard the reads that produced it.
        benchmark::DoNotOptimize(total);
    }
    state.counters["ns_per_row"] = benchmark::Counter(
        double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Walk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Leaves one posted modification on each record. BM_EditEveryRow times this work, while the change
// packet benchmarks use it as preparation.
void modifyEveryRow(RecordSet& set)
{
    Field& quantity = set.fieldByName(QStringLiteral("QTTOTLANCTO"));
    Field& total = set.fieldByName(QStringLiteral("VRTOTLANCTO"));
    for (set.first(); !set.eof(); set.next()) {
        set.edit();
        quantity.setFloat(quantity.asFloat() + 1);
        // Reads the quantity just set, not the loaded one: row 0 goes from 1 to 2, and its total
        // becomes 4.
        total.setFloat(quantity.asFloat() * 2);
        set.post();
    }
}

void BM_EditEveryRow(benchmark::State& state)
{
    const DataPacket packet = headerPacket(int(state.range(0)));
    RecordSet set;
    addFields(set);
    for (auto _ : state) {
        // Reloading gives each iteration the original values to edit, and the pause keeps its cost
        // out of the result. The packet stays const because it is loaded again every time.
        state.PauseTiming();
        set.setData(packet);
        state.ResumeTiming();
        modifyEveryRow(set);
    }
    state.counters["ns_per_row"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditEveryRow)->Arg(10000)->Unit(benchmark::kMillisecond);

// the change packet of every row modified, to the JSON text sent to the server
void BM_ChangePacket(benchmark::State& state)
{
    RecordSet set;
    addFields(set);
    set.setData(headerPacket(int(state.range(0))));
    // Done once before the loop, so the time covers building the change packet and writing its
    // text, not the edits.
    modifyEveryRow(set);
    for (auto _ : state)
        benchmark::DoNotOptimize(changePacketToJsonBytes(set.changePacket()));
    // One change per row must still be pending after the repeated changePacket() calls; otherwise
    // the times would describe a smaller packet.
    if (set.changeCount() != state.range(0))
        state.SkipWithError("changes lost");
}
BENCHMARK(BM_ChangePacket)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// the same through a QJsonObject tree, for comparison
void BM_ChangePacketTree(benchmark::State& state)
{
    RecordSet set;
    addFields(set);
    set.setData(headerPacket(int(state.range(0))));
    modifyEveryRow(set);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QJsonDocument(changePacketToJson(set.changePacket())).toJson(QJsonDocument::Compact));
}
BENCHMARK(BM_ChangePacketTree)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main(), which has to stand outside the unnamed namespace, and runs the benchmarks
// registered above.
BENCHMARK_MAIN();
