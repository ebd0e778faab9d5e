/*
 * Runs one SQL text through either SQLite's own interface or a QSqlQuery, behind a single set of
 * calls. The constructor chooses the path, and later calls branch on whether `sqlite_` is set. The
 * statement is either borrowed from the thread's cache or owned by this object, and a non-null
 * `cache_` marks the borrowed case, which must be given back. A run goes in the order construct,
 * bind, exec, then next before value. The free functions prepare texts and values for such runs:
 * rows as JSON, batch sizes and IN lists.
 */
#include "SqlStatement.h"

#include "DatabaseFault.h"
#include "SqliteStatement.h"
#include "StatementCache.h"
#include "ThreadConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <platform/data/Abort.h>

namespace appserver {

// Leaves exactly one of `sqlite_` and `query_` set, or throws. If there is no cache, or it lends
// nothing for this text, the statement is prepared here and owned.
SqlStatement::SqlStatement(QSqlDatabase& db, const QString& sql) : sql_(sql)
{
    cache_ = threadStatementCache(db);
    if (sqlite3* handle = sqliteConnection(db)) {
        sqlite_ = cache_ ? cache_->borrowSqlite(handle, sql) : nullptr;
        if (sqlite_)
            return;
        // Cleared because nothing was borrowed: the destructor would otherwise give back a
        // statement the cache never lent.
        cache_ = nullptr;
        QSqlError error;
        ownedSqlite_ = SqliteStatement::prepare(handle, sql, error);
        if (!ownedSqlite_)
            throw DatabaseFault(error, sql.left(80));
        sqlite_ = ownedSqlite_.get();
        return;
    }
    query_ = cache_ ? cache_->borrow(db, sql) : nullptr;
    if (query_)
        return;
    cache_ = nullptr;
    owned_ = std::make_unique<QSqlQuery>(db);
    owned_->setForwardOnly(true);
    // The `?` marks are renamed to the `:m0`, `:m1` names that add() binds by.
    if (!owned_->prepare(withNamedMarks(sql)))
        throw DatabaseFault(owned_->lastError(), sql.left(80));
    query_ = owned_.get();
}

// Empties the source's pointers so that its destructor does not give the statement back a second
// time. The raw pointers stay valid, as moving a unique_ptr does not move the object it owns, and
// `nextMark_` lets binding go on where it stopped.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : sql_(std::move(other.sql_)), cache_(std::exchange(other.cache_, nullptr)),
      owned_(std::move(other.owned_)), query_(std::exchange(other.query_, nullptr)),
      ownedSqlite_(std::move(other.ownedSqlite_)), sqlite_(std::exchange(other.sqlite_, nullptr)),
      nextMark_(other.nextMark_)
{}

SqlStatement::~SqlStatement()
{
    if (cache_)
        cache_->giveBack(sql_);
}

namespace {

QString markName(int index)
{
    return QStringLiteral(":m%1").arg(index);
}

// the names of the first marks, made once
const QStringList& markNames()
{
    // Built on first use, and C++ guarantees that threads arriving together wait for one
    // initialization. Marks past the 4096th are named on demand in add().
    static const QStringList names = [] {
        QStringList list;
        for (int i = 0; i < 4096; ++i)
            list << markName(i);
        return list;
    }();
    return names;
}

} // namespace

// Positions count from 0, so the third call binds the third `?`, which is ":m2" on the QtSql path.
void SqlStatement::add(const QVariant& value)
{
    const int index = nextMark_++;
    if (sqlite_) {
        sqlite_->bind(index, value);
        return;
    }
    const QStringList& names = markNames();
    query_->bindValue(index < names.size() ? names[index] : markName(index), value);
}

QString jsonRowsSelect(const QStringList& columns)
{
    QStringList values;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // The name ends at the first space and the rest is the type, so a type may contain spaces:
        // "QT DOUBLE PRECISION" in first place gives CAST(E.V->>0 AS DOUBLE PRECISION) AS QT.
        const QString name = columns[i].section(QLatin1Char(' '), 0, 0);
        const QString type = columns[i].section(QLatin1Char(' '), 1);
        values << QStringLiteral("CAST(E.V->>%1 AS %2) AS %3").arg(i).arg(type, name);
    }
    return QStringLiteral("SELECT %1 FROM jsonb_array_elements(CAST(? AS JSONB)) AS E(V)")
        .arg(values.join(QStringLiteral(", ")));
}

bool isPostgresql(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

void SqlStatement::addRows(const QJsonArray& rows)
{
    add(jsonText(rows));
}

// Null text is told apart from empty text: the first becomes JSON null, the second stays "".
QJsonValue jsonRowValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QJsonValue::Null;
    case QMetaType::QString:
        return value.toString().isNull() ? QJsonValue(QJsonValue::Null)
                                         : QJsonValue(value.toString());
    case QMetaType::QDate:
        return value.toDate().isNull() ? QJsonValue(QJsonValue::Null)
                                       : QJsonValue(value.toDate().toString(Qt::ISODate));
    default:
        return QJsonValue::fromVariant(value);
    }
}

QString jsonText(const QJsonArray& rows)
{
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

// Turns "A = ? AND B = '?' AND C = ?" into "A = :m0 AND B = '?' AND C = :m1". A doubled quote
// inside a literal closes and at once reopens it, so the state is right again after the pair.
QString withNamedMarks(const QString& sql)
{
    QString named;
    named.reserve(sql.size() + sql.size() / 4);
    QChar quote;
    int marks = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            named += markName(marks++);
            continue;
        }
        named += c;
    }
    return named;
}

void SqlStatement::bind(const QString& name, const QVariant& value)
{
    if (sqlite_)
        sqlite_->bindNamed(name, value);
    else
        query_->bindValue(name, value);
}

void SqlStatement::bindNumbered(int number, const QVariant& value)
{
    if (!sqlite_)
        throw platform::Error(QStringLiteral("Marcas numeradas só no SQLite."));
    sqlite_->bindNumbered(number, value);
}

void SqlStatement::exec(const QString& failure)
{
    QSqlError error;
    if (sqlite_ ? sqlite_->exec(error) : query_->exec())
        return;
    throw DatabaseFault(sqlite_ ? error : query_->lastError(),
                        failure.isEmpty() ? sql_.left(80) : failure);
}

// Drops the reason, so a caller cannot tell a duplicate key from another failure.
bool SqlStatement::tryExec()
{
    QSqlError ignored;
    return sqlite_ ? sqlite_->exec(ignored) : query_->exec();
}

bool SqlStatement::next()
{
    if (!sqlite_)
        return query_->next();
    if (sqlite_->next())
        return true;
    // a read that fails half-way must not pass for a shorter list
    if (sqlite_->failure())
        throw DatabaseFault(*sqlite_->failure(), sql_.left(80));
    return false;
}

QVariant SqlStatement::value(int index) const
{
    return sqlite_ ? sqlite_->value(index) : query_->value(index);
}

int SqlStatement::columnCount() const
{
    return sqlite_ ? sqlite_->columnCount() : query_->record().count();
}

// The statement comes back executed but before its first row: call next() before value(), and keep
// the object alive while reading.
SqlStatement runQuery(QSqlDatabase& db, const QString& sql, const QVariantMap& parameters)
{
    SqlStatement statement(db, sql);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        statement.bind(it.key(), it.value());
    statement.exec();
    return statement;
}

namespace {

// Smallest power of two that holds the count: 5 gives 8, 8 stays 8, and 0 or 1 gives 1.
qsizetype roundedListLength(qsizetype count)
{
    qsizetype length = 1;
    while (length < count)
        length *= 2;
    return length;
}

} // namespace

// For 150 rows this gives 64, 64, 8, 8 and six times 1. The sizes must end in 1 so that the
// batches add up to the count; 0 gives an empty list.
QList<qsizetype> fixedBatches(qsizetype count)
{
    QList<qsizetype> batches;
    for (const qsizetype size : {64, 8, 1})
        for (; count >= size; count -= size)
            batches.append(size);
    return batches;
}

QString listPlaceholders(qsizetype count)
{
    QString marks = QStringLiteral("?");
    for (qsizetype i = 1; i < roundedListLength(count); ++i)
        marks += QStringLiteral(",?");
    return marks;
}

// Three values fill four marks as a, b, c, c; a repeated value does not change what IN matches. An
// empty list is refused because there is no last value to repeat.
void bindList(SqlStatement& statement, const QStringList& values)
{
    if (values.isEmpty())
        throw platform::Error(QStringLiteral("Lista de valores vazia."));
    const qsizetype length = roundedListLength(values.size());
    for (qsizetype i = 0; i < length; ++i)
        statement.add(values[std::min(i, values.size() - 1)]);
}

} // namespace appserver
