#pragma once

#include "reports/ReportDefinition.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QVariant>

class QPagedPaintDevice;

namespace reports {

/// The rows a report's query gave, columns by upper-case name.
struct ReportRows {
    QHash<QString, int> columnOf;
    QList<QVariantList> rows;

    QVariant value(int row, const QString& column) const;
};

/// One report: its definition, the values of its parameters and the rows of its query, laid
/// out in pages and painted on any paged device (a PDF file, a printer, a print preview).
///
///     Report report(ReportDefinition::load(path));
///     report.run(db, {{"P_CDFILIAL", "0001"}, ...});
///     report.renderPdf("/tmp/EST592.pdf");
class Report {
public:
    explicit Report(ReportDefinition definition);

    const ReportDefinition& definition() const { return definition_; }
    /// The `:P_…` names of the query text of the database's dialect.
    QStringList parameterNames(const QSqlDatabase& db) const;

    /// Runs the query with every value bound (a name missing from `values` is null);
    /// platform::Error with the driver's text when the database refuses it.
    void run(const QSqlDatabase& db, const QMap<QString, QVariant>& values);
    /// Rows and values given directly (for a report made without a database).
    void setData(ReportRows rows, const QMap<QString, QVariant>& values);
    const ReportRows& rows() const { return rows_; }

    /// Paints every page on the device, set to the definition's page; gives the page count.
    int render(QPagedPaintDevice& device) const;
    /// Writes the report as a PDF file (300 dpi, titled with the report code).
    int renderPdf(const QString& path) const;

    /// When the report was made; the page header shows it.
    QDateTime emitted() const { return emitted_; }

private:
    const QStringList& queryText(const QSqlDatabase& db) const;

    ReportDefinition definition_;
    QMap<QString, QVariant> values_;
    ReportRows rows_;
    QDateTime emitted_;
};

} // namespace reports
