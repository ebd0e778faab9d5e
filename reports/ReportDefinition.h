#pragma once

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>

namespace reports {

/// A query parameter the report declares: its caption and how a value is read and shown.
struct ReportParameter {
    enum class Type { Text, Date, List };
    QString name; ///< upper case, as the query writes it (`P_CDFILIAL`)
    QString caption;
    Type type = Type::Text;
    QString whenBlank; ///< shown for an empty value ("Todos")
};

/// A column of the detail lines.
struct ReportColumn {
    QString field;
    QString caption;
    double widthMm = 20;
    Qt::Alignment alignment = Qt::AlignLeft;
};

/// A report definition, read from its JSON file (see definitions/README.md): the page, the
/// query with one text per dialect, and the bands. Band lines are templates: `{NAME}` is a
/// parameter or a field of the current row, `{sum:FIELD}` the sum of a field over the band's
/// rows, `{count}` the number of groups.
struct ReportDefinition {
    QString code;
    QString title;
    QPageLayout pageLayout;
    QString fontFamily;
    double fontPointSize = 8;
    QList<ReportParameter> parameters;
    QStringList sql, sqlOracle, sqlMssql, sqlIb; ///< query text per dialect; sql serves the rest
    QMap<QString, QString> formats;              ///< field or parameter -> display format
    QStringList pageHeader;                      ///< under the title, on every page
    QStringList parameterBand;                   ///< once, on the first page
    QString groupField;                          ///< a new group starts where its value changes
    QStringList groupHeader, groupFooter;
    QList<ReportColumn> columns;
    QStringList summary;

    /// Reads a definition; platform::Error naming the file and the fault when it cannot.
    static ReportDefinition load(const QString& path);
    static ReportDefinition fromJson(const QByteArray& json, const QString& origin);

    const ReportParameter* parameter(const QString& name) const;
};

} // namespace reports
