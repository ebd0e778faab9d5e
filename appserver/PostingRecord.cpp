/*
 * Turns loosely typed values from packets and query rows into records with one fixed form per
 * column, and stores and loads those records with SQL built from a single column list per table.
 * The same normalising step serves new records, changes laid over a record, comparisons and rows
 * read back, so values can be compared directly whatever their source. Writing splits by database:
 * PostgreSQL gets one JSON-fed statement queued in the batch, while the other path executes
 * multi-row inserts at once. In both, values are matched to columns by position, so the order of
 * the column list ties the SQL text to its data.
 */
#include "PostingRecord.h"

#include "PacketQuery.h"
#include "WriteBatch.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

using Kind = PostingColumn::Kind;

// Applying this twice gives the same result as once, which lets stored and incoming values meet in
// agreesWithStored. Missing texts become empty strings, while missing dates and numbers stay null,
// so an absent quantity remains distinct from zero.
QVariant normalised(const QVariant& value, Kind kind)
{
    const bool null = !value.isValid() || value.isNull();
    switch (kind) {
    case Kind::Text:
        return null ? QString() : value.toString().trimmed();
    case Kind::Place: {
        // a place the branch does not use is stored as one blank
        const QString text = null ? QString() : value.toString().trimmed();
        return text.isEmpty() ? QStringLiteral(" ") : text;
    }
    case Kind::Date:
        return null ? QVariant() : QVariant(databaseDate(value));
    // Text is read with a decimal point: "1.5" gives 1.5, while "1,5" cannot be read and becomes
    // null rather than 0.
    case Kind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return null || !ok ? QVariant() : QVariant(number);
    }
    }
    return value;
}

// the text of an insert of so many rows, made once per thread
const QString& insertText(const PostingTable& table, qsizetype rows)
{
    // The cache key is the table name and row count, not the columns, so two tables must not share
    // a name with different column lists. The returned reference points into the hash; use it
    // before another call can add an entry.
    thread_local QHash<std::pair<QString, qsizetype>, QString> texts;
    QString& text = texts[{table.name, rows}];
    if (text.isEmpty()) {
        QStringList names;
        QStringList marks;
        for (const PostingColumn& column : table.columns) {
            names << column.name;
            marks << QStringLiteral("?");
        }
        // One mark per column, repeated per row: three columns and two rows give
        // "(?,?,?),(?,?,?)". The values must then be added row by row in column order.
        const QString row = QStringLiteral("(%1)").arg(marks.join(QLatin1Char(',')));
        text = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                   .arg(table.name, names.join(QLatin1Char(',')),
                        QStringList(rows, row).join(QLatin1Char(',')));
    }
    return text;
}

// on PostgreSQL, every row in one statement of fixed text, the rows as JSON
const QString& postgresqlInsertText(const PostingTable& table)
{
    thread_local QHash<QString, QString> texts;
    QString& text = texts[table.name];
    if (text.isEmpty()) {
        QStringList names, columns;
        for (const PostingColumn& column : table.columns) {
            names << column.name;
            // The JSON rows carry no SQL types, so each column is declared here. Place columns
            // fall under TEXT like plain texts, which keeps their single blank.
            const char* type = column.kind == Kind::Date     ? " DATE"
                               : column.kind == Kind::Number ? " DOUBLE PRECISION"
                                                             : " TEXT";
            columns << column.name + QLatin1String(type);
        }
        text = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM (%3) R")
                   .arg(table.name, names.join(QLatin1Char(',')), jsonRowsSelect(columns));
    }
    return text;
}

// Each record becomes an array without names, in the order of table.columns, which is also the
// order of the typed columns in postgresqlInsertText. The statement takes all rows as one
// parameter, so its text does not change with their number.
void insertPostgresqlRecords(WriteBatch& batch, const PostingTable& table,
                             const QList<PostingRecord>& records)
{
    QJsonArray rows;
    for (const PostingRecord& record : records) {
        QJsonArray row;
        for (const PostingColumn& column : table.columns)
            row.append(jsonRowValue(record.value(column.name)));
        rows.append(row);
    }
    batch.add(postgresqlInsertText(table), {jsonText(rows)},
              QStringLiteral("Falha ao gravar %1").arg(table.name));
}

} // namespace

QVariant valueNamed(const QVariantMap& values, const QString& name, bool* found)
{
    auto answer = [found](bool present, const QVariant& value) {
        if (found)
            *found = present;
        return value;
    };
    // The exact name is a direct lookup and wins over other spellings. Without it the keys are
    // walked in map order and the first match ignoring case is taken: of "QtTotLancto" and
    // "qttotlancto", the former, because capitals sort first.
    const auto exact = values.constFind(name);
    if (exact != values.cend())
        return answer(true, exact.value());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().size() == name.size() && it.key().compare(name, Qt::CaseInsensitive) == 0)
            return answer(true, it.value());
    }
    return answer(false, {});
}

qsizetype findLine(const QList<PostingRecord>& lines, const QString& sequence)
{
    // The comparison is on exact text, so "1" does not find "001". With duplicates the lowest
    // index is returned.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (textOf(lines[i], QStringLiteral("NRSEQUITEM")) == sequence)
            return i;
    }
    return -1;
}

const PostingTable& withdrawalTable()
{
    // Built once, on the first call. The list drives the INSERT, the SELECT and the normalising
    // together, so a column added here must exist in the database. Its kind matters too: the
    // warehouse and location columns are Place, so an unused one is stored as a blank instead of
    // an empty text.
    static const PostingTable table{QStringLiteral("RETIPRODACAB"),
                                    {{"CDFILIAL", Kind::Text},
                                     {"NRCTRLMOVEST", Kind::Text},
                                     {"NRLANESTENTR", Kind::Text},
                                     {"CDFILIALSAID", Kind::Text},
                                     {"NRLANESTSAID", Kind::Text},
                                     {"DTMOVIESTQ", Kind::Date},
                                     {"CDALMOXENTR", Kind::Place},
                                     {"CDLCESTENTR", Kind::Place},
                                     {"CDPRODUTO", Kind::Text},
                                     {"CDFILIALENTR", Kind::Text},
                                     {"CDALMOXSAID", Kind::Place},
                                     {"CDLCESTSAID", Kind::Place},
                                     {"QTTOTLANCTO", Kind::Number},
                                     {"CDPRODMOVI", Kind::Text},
                                     {"VRTOTLANCTO", Kind::Number},
                                     {"VRUNILANCTO", Kind::Number},
                                     {"CDFILIMOVI", Kind::Text},
                                     {"CDTIPORETI", Kind::Text},
                                     {"CDOPERADOR", Kind::Text}},
                                    {QStringLiteral("CDFILIAL"), QStringLiteral("NRCTRLMOVEST")}};
    return table;
}

const PostingTable& lineTable()
{
    // Lot and sub-lot are Place columns as well, so a line without a lot carries one blank in
    // each, the form that the place checks compare against.
    static const PostingTable table{
        QStringLiteral("ITLANCTOEST"),
        {{"CDFILIAL", Kind::Text},
         {"NRLANCESTQ", Kind::Text},
         {"NRSEQUITEM", Kind::Text},
         {"CDPRODUTO", Kind::Text},
         {"CDFILIMOVI", Kind::Text},
         {"IDTIPOMOVI", Kind::Text},
         {"IDORDEMCLC", Kind::Text},
         {"DTLANCMOVI", Kind::Date},
         {"CDALMOXARIFE", Kind::Place},
         {"CDLOCALESTOQ", Kind::Place},
         {"NRLOTEESTQ", Kind::Place},
         {"NRSUBLOTE", Kind::Place},
         {"QTLANCTOEST", Kind::Number},
         {"QTTOTLANCTO", Kind::Number},
         {"VRTOTLANCTO", Kind::Number},
         {"VRUNILANCTO", Kind::Number},
         {"VRLANCTOBRUT", Kind::Number},
         {"VRLANCTOEST", Kind::Number},
         {"CDPRODMOVI", Kind::Text}},
        {QStringLiteral("CDFILIAL"), QStringLiteral("NRLANCESTQ"), QStringLiteral("NRSEQUITEM")}};
    return table;
}

PostingRecord recordFromValues(const PostingTable& table, const QVariantMap& values)
{
    PostingRecord record;
    // Every column of the table gets an entry even when the packet lacks it: an empty text, a
    // blank place, or a null date or number.
    for (const PostingColumn& column : table.columns)
        record.insert(column.name, normalised(valueNamed(values, column.name), column.kind));
    return record;
}

void overlayValues(const PostingTable& table, PostingRecord& record, const QVariantMap& values)
{
    for (const PostingColumn& column : table.columns) {
        bool found = false;
        const QVariant value = valueNamed(values, column.name, &found);
        // Absent and empty differ here: a column the packet lacks keeps its old value, while one
        // sent as null overwrites it with the normalised empty value.
        if (found)
            record.insert(column.name, normalised(value, column.kind));
    }
}

bool nearlyEqual(double a, double b)
{
    // The tolerance is relative above 1 and fixed at 1e-9 below it. For values near 1000000 it is
    // about 0.001, so 1000000 and 1000000.0005 are equal; near 0.5 a difference of 0.001 is not.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

bool agreesWithStored(const PostingTable& table, const PostingRecord& stored,
                      const QVariantMap& values)
{
    for (const PostingColumn& column : table.columns) {
        bool found = false;
        // The stored side is not normalised again, so it must come from recordFromValues or
        // overlayValues.
        const QVariant value = normalised(valueNamed(values, column.name, &found), column.kind);
        if (!found)
            continue;
        const QVariant kept = stored.value(column.name);
        // The tolerance needs two actual numbers. If one side is null the plain comparison
        // decides, so a null never passes for a stored 0.
        const bool same = column.kind == Kind::Number && !value.isNull() && !kept.isNull()
                              ? nearlyEqual(value.toDouble(), kept.toDouble())
                              : value == kept;
        if (!same)
            return false;
    }
    return true;
}

QString textOf(const PostingRecord& record, const QString& column)
{
    return record.value(column).toString();
}

double numberOf(const PostingRecord& record, const QString& column)
{
    // A null or missing number reads as 0; callers that must tell the two apart have to test the
    // value for null first.
    return record.value(column).toDouble();
}

QDate dateOf(const PostingRecord& record, const QString& column)
{
    return record.value(column).toDate();
}

QDate databaseDate(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        // Only the first ten characters count, so "2024-03-05 10:30:00" gives 5 March 2024. Text
        // that is not an ISO date gives an invalid QDate.
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    }
}

void insertRecords(WriteBatch& batch, const PostingTable& table,
                   const QList<PostingRecord>& records)
{
    QSqlDatabase& db = batch.db();
    // The rows are only queued here, so they reach the database when the batch runs, not on
    // return. An empty list adds no statement.
    if (isPostgresql(db)) {
        if (!records.isEmpty())
            insertPostgresqlRecords(batch, table, records);
        return;
    }
    qsizetype start = 0;
    // Each batch takes the next slice of the records, and start moves on by its size. With 19
    // columns, a batch of two rows binds 38 values.
    for (const qsizetype rows : fixedBatches(records.size())) {
        SqlStatement insert(db, insertText(table, rows));
        for (qsizetype i = start; i < start + rows; ++i) {
            for (const PostingColumn& column : table.columns)
                insert.add(records[i].value(column.name));
        }
        insert.exec(QStringLiteral("Falha ao gravar %1").arg(table.name));
        start += rows;
    }
}

// The keys of equalTo and orderBy go into the SQL as text, so they must be fixed names; the values
// are bound. At least one condition is needed because WHERE is always written. Values are used as
// given: an unused place must be asked for as one blank, and a null matches no row.
QList<PostingRecord> selectRecords(QSqlDatabase& db, const PostingTable& table,
                                   const QVariantMap& equalTo, const QString& orderBy)
{
    QStringList names;
    for (const PostingColumn& column : table.columns)
        names << column.name;
    QStringList conditions;
    QVariantMap parameters;
    for (auto it = equalTo.cbegin(); it != equalTo.cend(); ++it) {
        // Both marks take the same name, so CDFILIAL gives "CDFILIAL = :CDFILIAL", matching the
        // parameter key built below.
        conditions << QStringLiteral("%1 = :%1").arg(it.key());
        parameters.insert(QLatin1Char(':') + it.key(), it.value());
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(names.join(QLatin1Char(',')), table.name,
                           conditions.join(QStringLiteral(" AND ")));
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    SqlStatement query = runQuery(db, sql, parameters);
    QList<PostingRecord> records;
    while (query.next()) {
        QVariantMap values;
        for (int i = 0; i < names.size(); ++i)
            values.insert(names[i], query.value(i));
        // Rows pass through the same normalising as packets, so padding is trimmed and ISO text
        // dates become QDate.
        records.append(recordFromValues(table, values));
    }
    return records;
}

} // namespace appserver
