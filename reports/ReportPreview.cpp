/*
 * Connects the report dialogs to the report engine. Installing hands the dialog class two
 * callbacks: one lists titles for a code, the other builds the report through reportOfDialog and
 * passes it to the viewer. The chosen list index links the two, because titles and files come from
 * the same folder in the same order. pdfIntoFolder supplies a viewer that writes a file instead of
 * showing a window.
 */
#include "reports/ReportPreview.h"

#include "erpclient/Consiste.h"
#include "erpclient/Session.h"
#include "erpclient/TfrmDadosGerRel.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"
#include "reports/ReportFolder.h"

#include <QDateTime>
#include <QDir>

namespace reports {

namespace {

// the message table's texts hold "%s" marks, filled in order
QString fillMarks(QString text, const QStringList& values)
{
    // Each value replaces the first mark still present; values beyond the last mark are dropped.
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

QString chosenDefinition(erpclient::TfrmDadosGerRel& dialog, const QString& folder)
{
    const QString code = dialog.lblCodRel->caption();
    const QStringList files = definitionFiles(folder, code);
    if (files.isEmpty())
        erpclient::MensErro(fillMarks(dialog.msgPadrao.Msg(QStringLiteral("Arq_Rel_Err")),
                                      {code, QDir::toNativeSeparators(folder)}),
                            true);
    const int chosen = dialog.cbbReportNames->itemIndex();
    // No selection (-1) and an index past the end of the list both fall back to the first file.
    return files.value(chosen < 0 ? 0 : chosen, files.first());
}

} // namespace

Report reportOfDialog(erpclient::TfrmDadosGerRel& dialog, const QString& folder)
{
    Report report(ReportDefinition::load(chosenDefinition(dialog, folder)));
    const QSqlDatabase db = erpclient::session().database();
    // The names depend on the database, so it is fetched first. The dialog's hook then works on
    // this list before the values are copied out; a value set after the loop below would not reach
    // the query.
    erpclient::ReportParamList params(report.parameterNames(db));
    if (dialog.rpddPadrao.BeforeGetQueryParams)
        dialog.rpddPadrao.BeforeGetQueryParams(params);
    QMap<QString, QVariant> values;
    for (const erpclient::ReportParam& param : params.params())
        values.insert(param.name(), param.value());
    report.run(db, values);
    return report;
}

void installReportPreview(const QString& folder, ReportViewer viewer)
{
    erpclient::TfrmDadosGerRel::setReportTitles(
        [folder](const QString& code) { return definitionTitles(folder, code); });
    // The folder and the viewer are captured by value, since the engine is called after this
    // function has returned.
    erpclient::TfrmDadosGerRel::setPreviewEngine(
        [folder, viewer](erpclient::TfrmDadosGerRel& dialog) {
            viewer(reportOfDialog(dialog, folder), dialog);
        });
}

void uninstallReportPreview()
{
    erpclient::TfrmDadosGerRel::setReportTitles({});
    erpclient::TfrmDadosGerRel::setPreviewEngine({});
}

ReportViewer pdfIntoFolder(const QString& outputFolder)
{
    return [outputFolder](const Report& report, erpclient::TfrmDadosGerRel& dialog) {
        QDir dir(outputFolder);
        // Creates the folder itself with any missing parents, and succeeds if it already exists.
        if (!dir.mkpath(QStringLiteral(".")))
            throw platform::Error(
                QStringLiteral("A pasta '%1' não pôde ser criada.").arg(outputFolder));
        const QString stem = report.definition().code +
                             report.emitted().toString(QStringLiteral("-yyyyMMdd-HHmmss"));
        QString path = dir.filePath(stem + QStringLiteral(".pdf"));
        // The stem is exact to the second, so a second report of one code within that second would
        // get the same name. The loop tries -2, -3 and so on until a name is free.
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
        report.renderPdf(path);
        dialog.application().showInfo(
            QStringLiteral("Relatório gravado em %1").arg(QDir::toNativeSeparators(path)));
    };
}

} // namespace reports
