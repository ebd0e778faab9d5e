#pragma once

#include "reports/Report.h"

#include <QString>

namespace host {

/// Installs the report engine behind the module's report dialogs: a print preview (from which
/// the user prints) where there is a screen; without one, the PDF is written to the reports'
/// output folder. `reportsDir` is the --reports-dir option (empty: the engine's default).
void installReportPreview(const QString& reportsDir);

/// Shows one report in a print preview over the active window; the preview paints it on its
/// printer with the same renderer as the PDF. A page that fails to paint is reported after the
/// preview closes.
void showPrintPreview(const reports::Report& report);

} // namespace host
