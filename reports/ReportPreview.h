#pragma once

#include "reports/Report.h"

#include <functional>

namespace erpclient {
class TfrmDadosGerRel;
}

namespace reports {

/// Shows a report made from a dialog: a print preview on a desktop, a file without a screen.
using ReportViewer = std::function<void(const Report& report, erpclient::TfrmDadosGerRel& dialog)>;

/// Installs the engine behind the report dialogs' preview: the dialog's report code is looked
/// up in the folder (`Arq_Rel_Err` of the dialog when no definition is there), the dialog gives
/// the values of the query's parameters, the query runs on the session's database and the
/// viewer shows the result. The dialogs' list of report names shows the titles found.
void installReportPreview(const QString& folder, ReportViewer viewer);
/// Back to no engine.
void uninstallReportPreview();

/// The viewer without a screen: writes the report as a PDF into the folder and tells the
/// user the file's name.
ReportViewer pdfIntoFolder(const QString& outputFolder);

/// Makes the report of the dialog as the preview does, without showing it.
Report reportOfDialog(erpclient::TfrmDadosGerRel& dialog, const QString& folder);

} // namespace reports
