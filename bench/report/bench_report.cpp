// EST592 with 1,000 withdrawals of 10 items rendered to PDF, against the limit of the same
// run: a bare QPainter pass on a QPdfWriter drawing 10,000 lines of the same length, one line
// per item, with the same page breaks. `ratio` = report time / bare time.
#include "reports/Report.h"
#include "tests/reports/SyntheticRows.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Both sides of the comparison take their size from these two constants: the report through
// syntheticRows, the bare pass through its line count.
constexpr int withdrawals = 1000;
constexpr int itemsEach = 10;

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void bareLines(const QString& path)
{
    QPdfWriter writer(path);
    // Set before the font is measured and the page height read, since both come out in device
    // units of this resolution. At 300 dpi the 7.5 pt font is 7.5 / 72 * 300 = 31.25 units.
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7.5);
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font, &writer).height() * 1.2;
    const double pageHeight = writer.height();
    const QString line =
        QStringLiteral("0001   010000001   Componente número 1   UN   1,000   1.234,50   1.234,50");
    double y = 0;
    for (int i = 0; i < withdrawals * itemsEach; ++i) {
        // Breaks before a line that would cross the bottom edge. The first page is already open
        // when the painter starts.
        if (y + lineHeight > pageHeight) {
            writer.newPage();
            y = 0;
        }
        painter.drawText(QRectF(0, y, writer.width(), lineHeight), Qt::AlignLeft, line);
        y += lineHeight;
    }
}

void BM_Est592ToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    reports::Report report(
        reports::ReportDefinition::load(QDir(ERP_DEFINITIONS_DIR).filePath("EST592.json")));
    report.setData(syntheticRows(withdrawals, itemsEach),
                   {{"P_CDFILIAL", "0001"}, {"P_CDTIPORETI", ""}});
    double reportSeconds = 0, bareSeconds = 0;
    int pages = 0;
    for (auto _ : state) {
        // The benchmark's own time covers both calls, so each side is also timed separately for
        // the counters.
        reportSeconds += secondsOf([&] { pages = report.renderPdf(dir.filePath("est592.pdf")); });
        bareSeconds += secondsOf([&] { bareLines(dir.filePath("bare.pdf")); });
    }
    state.counters["pages"] = pages;
    state.counters["reportSeconds"] = reportSeconds / double(state.iterations());
    state.counters["bareSeconds"] = bareSeconds / double(state.iterations());
    // Both are sums over the same iterations, so the count cancels out.
    state.counters["ratio"] = reportSeconds / bareSeconds;
}
BENCHMARK(BM_Est592ToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when built. A value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argc and argv before the benchmark library parses the rest.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
