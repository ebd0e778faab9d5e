/*
 * Runs a read-only SQL query and loads its result whole into a record set. The connection's
 * dialect picks the text, whose parsed form gives the positional statement and the order of its
 * parameters. ParamByName checks names against that parsed form, so the text has to be set first
 * and values given before Open. Open prepares the statement when the connection or text has
 * changed, binds, runs, and hands the rows over as one packet. Close drops only the rows:
 * parameter values and the prepared statement stay for the next Open.
 */
#include "erpclient/TADOIBQuery.h"

#include "erpclient/Session.h"
#include "erpclient/SharedDatabase.h"
#include "erpclient/SqlText.h"
#include "platform/data/Abort.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace erpclient {

using platform::data::DataPacket;
using platform::data::FieldDef;

TADOIBQuery::TADOIBQuery(QString name) : rows_(std::move(name)) {}

TADOIBQuery::~TADOIBQuery() = default;

const SqlText& TADOIBQuery::parsedText() const
{
    const QString source = activeText().join(QLatin1Char('\n'));
    // The second test forces a first parse when the source is empty and so equals the initial
    // parsedSource_.
    if (source != parsedSource_ || parsed_.positional.isEmpty()) {
        parsed_ = SqlText::parse(source);
        parsedSource_ = source;
    }
    return parsed_;
}

platform::data::Field& TADOIBQuery::addField(const FieldDef& def)
{
    return rows_.addField(def);
}

QSqlDatabase TADOIBQuery::database() const
{
    // Passing false gets the named connection without opening it, which is why Open tests isOpen
    // itself.
    return connectionName_.isEmpty() ? session().database()
                                     : QSqlDatabase::database(connectionName_, false);
}

const QStringList& TADOIBQuery::activeText() const
{
    const QStringList* text = &SQL;
    switch (SharedDatabase::dialect(database())) {
    case SqlDialect::Oracle:
        text = &SQL_ORACLE;
        break;
    case SqlDialect::MSSQL:
        text = &SQL_MSSQL;
        break;
    case SqlDialect::InterBase:
        text = &SQL_IB;
        break;
    case SqlDialect::General:
        break;
    }
    return text->isEmpty() ? SQL : *text;
}

QueryParam& TADOIBQuery::ParamByName(const QString& name)
{
    const QString key = name.toUpper();
    if (!parsedText().paramOrder.contains(key))
        throw platform::Error(
            QStringLiteral("Parâmetro %1 não existe na consulta %2.").arg(name, rows_.name()));
    return params_[key];
}

void TADOIBQuery::Open()
{
    // New parameter values or a new text have no effect on an open query until Close and another
    // Open.
    if (Active())
        return;
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw platform::Error(
            QStringLiteral("A conexão com o banco de dados não está aberta (consulta %1).")
                .arg(rows_.name()));
    const SqlText& text = parsedText();
    const QString preparedFor = db.connectionName() + QLatin1Char('\n') + text.positional;
    if (!prepared_ || preparedFor_ != preparedFor) {
        // Cleared before preparing, so that a failed prepare leaves no match and the next Open
        // prepares again instead of running a broken statement.
        preparedFor_.clear();
        prepared_ = std::make_unique<QSqlQuery>(db);
        prepared_->setForwardOnly(true);
        if (!prepared_->prepare(text.positional))
            throw platform::Error(QStringLiteral("Erro na consulta %1: %2")
                                      .arg(rows_.name(), prepared_->lastError().text()));
        preparedFor_ = preparedFor;
    }
    QSqlQuery& query = *prepared_;
    for (int i = 0; i < text.paramOrder.size(); ++i)
        query.bindValue(i, params_.value(text.paramOrder[i]).value());
    if (!query.exec())
        throw platform::Error(
            QStringLiteral("Erro na consulta %1: %2").arg(rows_.name(), query.lastError().text()));

    DataPacket packet;
    const QSqlRecord columns = query.record();
    QList<int> columnOfField;
    if (rows_.hasPersistentFields()) {
        for (int i = 0; i < rows_.fieldCount(); ++i) {
            const FieldDef& def = rows_.field(i).def();
            // Calculated fields have no column, so packet positions can differ from field
            // positions. With fields A, B (calculated) and C over columns C, A, columnOfField
            // becomes 1, 0.
            if (def.calculated)
                continue;
            const int column = columns.indexOf(def.name);
            if (column < 0)
                throw platform::Error(QStringLiteral("A consulta %1 não devolve o campo %2.")
                                          .arg(rows_.name(), def.name));
            packet.fields.append(def);
            columnOfField.append(column);
        }
    } else {
        for (int c = 0; c < columns.count(); ++c) {
            FieldDef def;
            def.name = columns.fieldName(c).toUpper();
            packet.fields.append(def);
            columnOfField.append(c);
        }
    }
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < packet.fields.size(); ++i)
            row.append(
                platform::data::asFieldType(query.value(columnOfField[i]), packet.fields[i].type));
        packet.rows.append(row);
    }
    // the statement stays prepared, but holds no read on the database between runs
    query.finish();
    // Reached only after every row is read, so an error raised above leaves the record set as it
    // was.
    rows_.setData(packet);
}

void TADOIBQuery::Close()
{
    rows_.close();
}

} // namespace erpclient
