/*
 * Resolves the folders for report definitions and finished reports, and turns a report code into
 * definition files. A folder named by option or environment wins and is made absolute without
 * checking that it exists. definitionTitles walks the list from definitionFiles, so index n means
 * the same report in both lists as long as the folder does not change between the calls.
 */
#include "reports/ReportFolder.h"

#include "platform/data/Abort.h"
#include "reports/ReportDefinition.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace reports {

QString reportsFolder(const QString& option)
{
    if (!option.isEmpty())
        return QDir(option).absolutePath();
    const QString fromEnvironment = qEnvironmentVariable("ERP_REPORTS_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    // a build tree keeps them beside the executables, a package in its data folder
    const QDir bin(QCoreApplication::applicationDirPath());
    if (bin.exists(QStringLiteral("reports")))
        return bin.filePath(QStringLiteral("reports"));
    return QDir::cleanPath(bin.filePath(QStringLiteral(ERP_REPORTS_DIR_FROM_BIN)));
}

QString reportsOutputFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("ERP_REPORTS_OUT");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QStringList definitionFiles(const QString& folder, const QString& code)
{
    // The hyphen is left out of the set, so a variant such as EST592-A cannot be asked for
    // directly; it is reached through EST592.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plainName.match(code).hasMatch())
        return {};
    const QDir dir(folder);
    QStringList files;
    if (dir.exists(code + QStringLiteral(".json")))
        files.append(dir.filePath(code + QStringLiteral(".json")));
    // The hyphen in the pattern keeps codes with a common start apart: EST59 matches EST59-A.json
    // but not EST592.json.
    for (const QString& name :
         dir.entryList({code + QStringLiteral("-*.json")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

QStringList definitionTitles(const QString& folder, const QString& code)
{
    QStringList titles;
    for (const QString& file : definitionFiles(folder, code)) {
        try {
            titles.append(ReportDefinition::load(file).title);
        } catch (const platform::Error&) {
            // A failed load still adds an entry, or the later titles would shift against their
            // files.
            titles.append(QFileInfo(file).fileName());
        }
    }
    return titles;
}

} // namespace reports
