/*
 * Renders EST592 from synthetic rows into a PDF in a temporary folder and reads the text back with
 * pdfText to check headers, parameter lines, number formats and totals. The rows go in through
 * setData, so no database takes part. Expected texts have single blanks because pdfText folds each
 * run of blanks into one. The last test makes no PDF and checks only the message for a faulty
 * definition.
 */
#include "PdfText.h"
#include "SyntheticRows.h"
#include "platform/data/Abort.h"
#include "reports/ReportDefinition.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using reports::Report;
using reports::ReportDefinition;

Report est592(const reports::ReportRows& rows)
{
    Report report(ReportDefinition::load(QDir(ERP_DEFINITIONS_DIR).filePath("EST592.json")));
    // The rows are handed over ready made, so these values select nothing here; the tests look for
    // them in the printed parameter lines.
    report.setData(rows, {{"P_CDFILIAL", "0001"},
                          {"P_CDPRODINI", "030010001"},
                          {"P_CDPRODFIN", "03001zzzz"},
                          {"P_CDALMOX", ""},
                          {"P_CDLOCESTQ", ""},
                          {"P_CDTIPORETI", ""},
                          {"P_DTINICIAL", QDate(2026, 5, 1).startOfDay()},
                          {"P_DTFINAL", QDate(2026, 5, 8).startOfDay()}});
    return report;
}

TEST(Render, EveryPageHasItsHeaderAndColumnHeadsAndTheCountOfPages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("EST592.pdf");
    // Three hundred item lines give a first page, a last page and at least one between them. The
    // assertion stops the test otherwise, because page 2 is read below as a page that is not the
    // first.
    const int pages = est592(syntheticRows(30, 10)).renderPdf(path);
    ASSERT_GT(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdfText(path, page);
        EXPECT_TRUE(text.contains("Retirada para Produto Acabado"));
        EXPECT_TRUE(text.contains("Filial: 0001 Matriz São Paulo"));
        EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %2").arg(page).arg(pages)));
        EXPECT_TRUE(
            text.contains("Item Código Componente UN Quantidade Valor unitário Valor total"));
        EXPECT_TRUE(text.contains("Emissão: "));
    }
    const QString first = pdfText(path, 1);
    EXPECT_TRUE(first.contains("Produtos de 030010001 a 03001zzzz Período de 01/05/2026 a "
                               "08/05/2026\n"));
    EXPECT_LT(first.indexOf("Período de"), first.indexOf("Item Código"))
        << "the parameters come before the column heads";
    EXPECT_TRUE(first.contains("Tipos de retirada: Todos")) << "an empty list is every type";
    EXPECT_FALSE(pdfText(path, 2).contains("Período de")) << "the parameters print once";

    const QString last = pdfText(path, pages);
    EXPECT_TRUE(last.contains("Retiradas: 30"));
    // 30 withdrawals of 10 items at 1.234,50 each make 370.350,00.
    EXPECT_TRUE(last.contains("Valor total: 370.350,00"));
}

TEST(Render, LinesShowTheirValuesInBrazilianForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("EST592.pdf");
    est592(syntheticRows(1, 2)).renderPdf(path);
    const QString text = pdfText(path);
    // The comma is the decimal sign: 1,000 is a quantity of one with three decimals, while
    // 1.234,50 has a point between the thousands. The closing line break proves that nothing
    // follows the total on that line.
    EXPECT_TRUE(text.contains("0001 010000001 Componente número 1 UN 1,000 1.234,50 1.234,50\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Retirada 0000000001 Data 04/05/2026 Produto 030010001 Mesa de "
                              "escritório 120 cm Quantidade 2,000\n"));
    // Two items of 1.234,50 each.
    EXPECT_TRUE(text.contains("Total da retirada 0000000001: 2.469,00"));
    EXPECT_TRUE(text.contains("Página 1 de 1"));
}

TEST(Render, AReportWithoutRowsIsOnePageWithItsSummary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("EST592.pdf");
    EXPECT_EQ(est592(syntheticRows(0, 0)).renderPdf(path), 1);
    EXPECT_TRUE(pdfText(path).contains("Retiradas: 0"));
}

TEST(Render, ABrokenDefinitionNamesItsFault)
{
    try {
        // The query object is there but holds no text. The second argument is the name the message
        // quotes. If nothing is thrown, FAIL ends the test; an exception of another type passes
        // the catch and fails it too.
        ReportDefinition::fromJson(R"({"code": "X1", "title": "T", "query": {}})", "X1.json");
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(),
                  "A definição de relatório 'X1.json' não pôde ser lida: falta o texto da "
                  "consulta.");
    }
}

} // namespace
