#pragma once

#include <QString>
#include <QStringList>

namespace reports {

/// The folder of the report definitions: the option given (`--reports-dir`), else the
/// environment's `ERP_REPORTS_DIR`, else `reports` beside the executable.
QString reportsFolder(const QString& option = {});

/// Where reports made without a screen are written: the environment's `ERP_REPORTS_OUT`, else
/// the user's documents folder.
QString reportsOutputFolder();

/// The definition files of a report code in the folder: `CODE.json`, then `CODE-*.json` by
/// name. None for a code that is no plain name (letters, digits, `_`), so a code never
/// leads outside the folder.
QStringList definitionFiles(const QString& folder, const QString& code);

/// The titles of those definitions, in the same order; an unreadable file shows its name.
QStringList definitionTitles(const QString& folder, const QString& code);

} // namespace reports
