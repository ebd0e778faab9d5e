/*
 * Runs the report program as a separate process and judges it by exit code, output streams and the
 * PDF it writes. One test server with its seeded database serves the whole suite, while each test
 * has its own temporary directory for output. The tests cover a successful report, the help text
 * and the refusal of bad arguments.
 */
#include "PdfText.h"
#include "appserver/testing/TestServer.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Outcome {
    int exitCode = -1;
    QString output;
    QString errors;
};

/// erp-report run as a scheduled job would run it, on the seeded database of a test server.
class CommandLineTest : public testing::Test {
protected:
    // The server is created once and shared, so tests must not depend on changes made by another.
    // It is released when the suite ends and does not wait for static destruction.
    static void SetUpTestSuite() { server = std::make_unique<appserver::testing::TestServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    // Blocks until the process ends, for at most 60 seconds, and then collects both streams as
    // UTF-8, which the accented messages need.
    static Outcome erpReport(const QStringList& args)
    {
        QProcess process;
        process.setProgram(ERP_REPORT);
        process.setArguments(args);
        process.start();
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Dates count from today, so day(-7) is a week ago, and are written day first as the program
    // expects them.
    static QString day(int offset)
    {
        return QDate::currentDate().addDays(offset).toString(QStringLiteral("dd/MM/yyyy"));
    }

    static inline std::unique_ptr<appserver::testing::TestServer> server;
    QTemporaryDir dir;
};

TEST_F(CommandLineTest, RendersAReportHeadlessWithTheParametersGiven)
{
    const QString pdf = dir.filePath("est592.pdf");
    const Outcome run =
        erpReport({"EST592", "--db", server->databaseUrl(), "--param", "P_CDFILIAL=0001", "--param",
                   "P_CDPRODINI=03", "--param", "P_CDPRODFIN=03zzzzzzz", "--param",
                   "P_DTINICIAL=" + day(-7), "--param", "P_DTFINAL=" + day(0), "--out", pdf});
    // Stops the test here on failure, since the checks below need the PDF; the program's own error
    // text is shown as the reason.
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains("EST592: 1 página(s) em")) << run.output.toStdString();
    const QString text = pdfText(pdf);
    // The period from day(-7) to day(0) has to take in both seeded withdrawals, dated six and
    // three days ago.
    EXPECT_TRUE(text.contains("Retiradas: 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("Data " + day(-6)));
    EXPECT_TRUE(text.contains("Data " + day(-3)));
}

TEST_F(CommandLineTest, HelpListsTheParametersOfTheReport)
{
    const Outcome help = erpReport({"EST592", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* name : {"P_CDFILIAL", "P_CDPRODINI", "P_CDPRODFIN", "P_CDALMOX", "P_CDLOCESTQ",
                             "P_CDTIPORETI", "P_DTINICIAL", "P_DTFINAL"})
        EXPECT_TRUE(help.output.contains(QStringLiteral("--param %1=").arg(name))) << name;
}

TEST_F(CommandLineTest, RefusesWhatItDoesNotKnowInOneSentence)
{
    struct Case {
        const char* name;
        QStringList args;
        // Compared as a part of the error output, because some messages go on with a location that
        // differs between machines.
        QString error;
    };
    const Case cases[] = {
        {"UnknownReport",
         {"EST999", "--db", server->databaseUrl(), "--out", dir.filePath("x.pdf")},
         "O relatório EST999 não foi encontrado em"},
        {"ACodeThatIsAPath",
         {"../EST592", "--db", server->databaseUrl(), "--out", dir.filePath("x.pdf")},
         "O relatório ../EST592 não foi encontrado em"},
        {"UnknownParameter",
         {"EST592", "--db", server->databaseUrl(), "--param", "P_CDSETOR=1", "--out",
          dir.filePath("x.pdf")},
         "O relatório EST592 não tem o parâmetro P_CDSETOR."},
        {"ImpossibleDate",
         {"EST592", "--db", server->databaseUrl(), "--param", "P_DTINICIAL=31/04/2026", "--out",
          dir.filePath("x.pdf")},
         "Data inválida para P_DTINICIAL: 31/04/2026 (use dd/mm/aaaa)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = erpReport(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(c.error)) << run.errors.toStdString();
        // All cases name the same output file, so this also requires that no earlier case left one
        // behind. A refused call must not create even a partial report.
        EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
    }
}

} // namespace
