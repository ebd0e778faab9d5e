/*
 * Runs a report's query and keeps its result in memory for painting. run picks the query text for
 * the database's dialect, binds the parameters, reads all rows and passes them to setData, which
 * also stamps the time. renderPdf runs no query, so run or setData has to come first.
 */
#include "reports/Report.h"

#include "erpclient/SharedDatabase.h"
#include "platform/data/Abort.h"
#include "reports/QueryBinding.h"

#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace reports {

QVariant ReportRows::value(int row, const QString& column) const
{
    // The lookup is case-sensitive and expects an upper-case name. An unknown column gives an
    // invalid QVariant, but `row` is not checked and must be in range.
    const auto it = columnOf.constFind(column);
    return it == columnOf.constEnd() ? QVariant() : rows[row].at(*it);
}

Report::Report(ReportDefinition definition) : definition_(std::move(definition)) {}

const QStringList& Report::queryText(const QSqlDatabase& db) const
{
    const QStringList* text = &definition_.sql;
    switch (erpclient::SharedDatabase::dialect(db)) {
    case erpclient::SqlDialect::Oracle:
        text = &definition_.sqlOracle;
        break;
    case erpclient::SqlDialect::MSSQL:
        text = &definition_.sqlMssql;
        break;
    case erpclient::SqlDialect::InterBase:
        text = &definition_.sqlIb;
        break;
    case erpclient::SqlDialect::General:
        break;
    }
    // A definition without a text for this dialect falls back to the general one. The reference
    // points into definition_ and lives as long as it does.
    return text->isEmpty() ? definition_.sql : *text;
}

QStringList Report::parameterNames(const QSqlDatabase& db) const
{
    return queryParameterNames(queryText(db).join(QLatin1Char('\n')));
}

void Report::run(const QSqlDatabase& db, const QMap<QString, QVariant>& values)
{
    QSet<QString> lists;
    for (const ReportParameter& p : definition_.parameters)
        if (p.type == ReportParameter::Type::List)
            lists.insert(p.name);
    // the dates are whole days
    QMap<QString, QVariant> bound;
    // A date-time of 5 March 14:30 is bound as 5 March, and keys become upper case because
    // bindQuery looks them up that way.
    for (auto it = values.begin(); it != values.end(); ++it)
        bound.insert(it.key().toUpper(), it.value().typeId() == QMetaType::QDateTime
                                             ? QVariant(it.value().toDateTime().date())
                                             : it.value());
    const BoundQuery query = bindQuery(queryText(db).join(QLatin1Char('\n')), bound, lists);

    QSqlQuery sql(db);
    // The rows are read once from first to last, so the driver need not keep them for going back.
    sql.setForwardOnly(true);
    if (!sql.prepare(query.text))
        throw platform::Error(QStringLiteral("Erro na consulta do relatório %1: %2")
                                  .arg(definition_.code, sql.lastError().text()));
    // Values are bound by position, so this order must stay the one bindQuery produced.
    for (const QVariant& value : query.values)
        sql.addBindValue(value);
    if (!sql.exec())
        throw platform::Error(QStringLiteral("Erro na consulta do relatório %1: %2")
                                  .arg(definition_.code, sql.lastError().text()));
    ReportRows rows;
    const QSqlRecord record = sql.record();
    // Upper case evens out the way databases report column names; of two columns with the same
    // name, the later one is found.
    for (int c = 0; c < record.count(); ++c)
        rows.columnOf.insert(record.fieldName(c).toUpper(), c);
    while (sql.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            row.append(sql.value(c));
        rows.rows.append(std::move(row));
    }
    // Stores the caller's values, not the bound ones, so date-times keep their time here. As this
    // is the last step, a failed query leaves the previous rows and values in place.
    setData(std::move(rows), values);
}

void Report::setData(ReportRows rows, const QMap<QString, QVariant>& values)
{
    rows_ = std::move(rows);
    values_.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        values_.insert(it.key().toUpper(), it.value());
    emitted_ = QDateTime::currentDateTime();
}

int Report::renderPdf(const QString& path) const
{
    QPdfWriter writer(path);
    // Set before render paints, since it fixes the scale of the device: 25.4 mm are 300 units.
    writer.setResolution(300);
    writer.setTitle(definition_.code);
    writer.setCreator(QStringLiteral("erp_reports"));
    const int pages = render(writer);
    return pages;
}

} // namespace reports
