/*
 * Decides where the reports of the module's dialogs go and shows them on screen.
 * installReportPreview registers one handler with the report engine: with a screen it opens
 * showPrintPreview and afterwards runs the dialog's activation, without one it writes PDFs.
 */
#include "host/ReportPreviewDialog.h"

#include "erpclient/TfrmDadosGerRel.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"
#include "reports/ReportFolder.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace host {

void showPrintPreview(const reports::Report& report)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.definition().code);
    // Set before the preview is built on this printer, so that it opens with the report's own
    // paper and margins.
    printer.setPageLayout(report.definition().pageLayout);
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setWindowTitle(report.definition().title);
    QString failure;
    // an exception must not cross Qt's event loop: it is kept and raised after the preview
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report, &failure](QPrinter* target) {
                         // Runs whenever the preview needs its pages, so possibly several times; a
                         // later success does not clear a failure already kept. The captured
                         // references stay valid because exec() below blocks until the preview
                         // closes.
                         try {
                             report.render(*target);
                         } catch (const platform::Error& error) {
                             failure = error.message();
                         }
                     });
    preview.exec();
    if (!failure.isEmpty())
        throw platform::Error(failure);
}

void installReportPreview(const QString& reportsDir)
{
    const QString folder = reports::reportsFolder(reportsDir);
    // The offscreen platform also reports a primary screen, so testing for a screen alone would
    // open a preview nobody can see.
    const bool screen = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                        QGuiApplication::primaryScreen() != nullptr;
    if (screen)
        reports::installReportPreview(
            folder, [](const reports::Report& report, erpclient::TfrmDadosGerRel& dialog) {
                showPrintPreview(report);
                // the preview is no form of the model: its closing makes the dialog active
                // again, which runs the dialog's activation
                if (dialog.onActivate)
                    dialog.application().dispatch(dialog.onActivate);
            });
    else
        reports::installReportPreview(folder,
                                      reports::pdfIntoFolder(reports::reportsOutputFolder()));
}

} // namespace host
