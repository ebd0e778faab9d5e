/*
 * Opens the print preview of a 30-row report and checks that it paints as many pages as rendering
 * the same report to PDF returns, and more than one.
 */
#include "QtTestApplication.h"
#include "host/ReportPreviewDialog.h"
#include "reports/ReportFolder.h"
#include "tests/reports/SyntheticRows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ReportPreview, ThePreviewPaintsEveryPageOfTheReport)
{
    qtTestApplication();
    reports::Report report(reports::ReportDefinition::load(
        QDir(reports::reportsFolder()).filePath(QStringLiteral("EST592.json"))));
    report.setData(syntheticRows(30, 10), {{QStringLiteral("P_CDFILIAL"), QStringLiteral("0001")}});

    int previewPages = -1;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    // The poll must run before showPrintPreview is called, because the count is taken and the
    // dialog closed from this handler while the preview is up.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(window);
            auto* pages = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            // After 20 seconds the dialog is closed even with no pages, so a preview that paints
            // nothing fails the comparisons instead of waiting forever.
            if (preview && preview->isVisible() && pages &&
                (pages->pageCount() > 0 || waited.elapsed() > 20000)) {
                previewPages = pages->pageCount();
                preview->reject();
            }
        }
    });
    poll.start(20);
    host::showPrintPreview(report);
    poll.stop();

    QTemporaryDir dir;
    EXPECT_EQ(previewPages, report.renderPdf(dir.filePath(QStringLiteral("same.pdf"))))
        << "the preview and the PDF come from the same renderer";
    EXPECT_GT(previewPages, 1);
}

} // namespace
