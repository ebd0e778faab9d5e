#pragma once

#include "erpclient/QueryParam.h"
#include "erpclient/SqlDialect.h"
#include "erpclient/SqlText.h"
#include "platform/data/FieldDef.h"
#include "platform/data/RecordSet.h"

#include <QMap>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

class QSqlQuery;

namespace erpclient {

/// Read-only query over the shared database, holding one text per dialect; the rows are loaded
/// whole into a record set, so a data source (and a lookup button) can list them.
///
///     TADOIBQuery qryAlmoxarifado{"qryAlmoxarifado"};
///     qryAlmoxarifado.SQL = {"SELECT CDALMOXARIFE, DSALMOXARIFE", ...};
///     qryAlmoxarifado.SQL_MSSQL = {...};
///     qryAlmoxarifado.addField({.name = "CDALMOXARIFE", .size = 6, .label = "Código"});
///     qryAlmoxarifado.Close();
///     qryAlmoxarifado.ParamByName("P_CDFILIAL").setAsString(code);
///     qryAlmoxarifado.ParamByName("P_CDALMOXARIFE").Clear(); // null: every warehouse
///     qryAlmoxarifado.Open();
///
/// Without declared fields, the result's columns become text fields of the record set.
/// Parameters are bound by position, so a name used twice in a text is bound twice.
class TADOIBQuery {
public:
    explicit TADOIBQuery(QString name = {});
    ~TADOIBQuery();

    QStringList SQL, SQL_ORACLE, SQL_MSSQL, SQL_IB;

    /// Declares a result field (label, size, visibility...). Only while closed.
    platform::data::Field& addField(const platform::data::FieldDef& def);

    /// The parameter of that name (case-insensitive) in the text of the current dialect;
    /// platform::Error when the text has no such parameter.
    QueryParam& ParamByName(const QString& name);

    /// Runs the text of the connection's dialect (the general text when the dialect has none)
    /// and loads every row. A database error raises platform::Error with the driver's text.
    void Open();
    void Close();
    bool Active() const { return rows_.active(); }
    bool IsEmpty() const { return rows_.isEmpty(); }
    platform::data::Field& FieldByName(QAnyStringView name) { return rows_.fieldByName(name); }

    platform::data::RecordSet& recordSet() { return rows_; }

    /// The connection used; the session's shared database unless one is set here.
    QSqlDatabase database() const;
    void setDatabase(const QString& connectionName) { connectionName_ = connectionName; }

    /// The text lines the current dialect runs.
    const QStringList& activeText() const;

private:
    /// The active text parsed; parsed again only when the text or the dialect changes.
    const SqlText& parsedText() const;

    QString connectionName_;
    mutable QString parsedSource_;
    mutable SqlText parsed_;
    // a lookup runs the same text on every check: its statement is prepared once per connection
    QString preparedFor_;
    std::unique_ptr<QSqlQuery> prepared_;
    QMap<QString, QueryParam> params_;
    platform::data::RecordSet rows_;
};

} // namespace erpclient
