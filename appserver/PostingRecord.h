#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class QSqlDatabase;

namespace appserver {

class WriteBatch;

/// One row of a posting table (RETIPRODACAB, ITLANCTOEST) as column name → value: texts as
/// QString (never null), dates as QDate, numbers as double or null. Column names come from the
/// fixed lists below, never from a request.
using PostingRecord = QVariantMap;

struct PostingColumn {
    enum class Kind { Text, Place, Date, Number };
    QString name;
    Kind kind;
};

struct PostingTable {
    QString name;
    QList<PostingColumn> columns;
    QStringList key;
};

const PostingTable& withdrawalTable(); ///< RETIPRODACAB
const PostingTable& lineTable();       ///< ITLANCTOEST

/// The table's columns taken from packet values (other fields are left out), normalised.
PostingRecord recordFromValues(const PostingTable& table, const QVariantMap& values);

/// Writes the values a change carries over the record's columns, normalised.
void overlayValues(const PostingTable& table, PostingRecord& record, const QVariantMap& values);

/// True when every column of the table that `values` carries holds the same as in `stored`,
/// both normalised alike (numbers within a rounding residue).
bool agreesWithStored(const PostingTable& table, const PostingRecord& stored,
                      const QVariantMap& values);

/// Two quantities or values equal but for a rounding residue of their size.
bool nearlyEqual(double a, double b);

/// A packet's value of a column, its name matched whatever the letter case (the exact name
/// first); null when absent, `found` saying which.
QVariant valueNamed(const QVariantMap& values, const QString& name, bool* found = nullptr);

/// Where the line with that item sequence (NRSEQUITEM) stands; -1 when none.
qsizetype findLine(const QList<PostingRecord>& lines, const QString& sequence);

QString textOf(const PostingRecord& record, const QString& column);
double numberOf(const PostingRecord& record, const QString& column);
QDate dateOf(const PostingRecord& record, const QString& column);

/// A date as the database hands it back (QDate on PostgreSQL, ISO text on SQLite).
QDate databaseDate(const QVariant& value);

/// Writes the records: on PostgreSQL one statement, held by the batch.
void insertRecords(WriteBatch& batch, const PostingTable& table,
                   const QList<PostingRecord>& records);

/// The rows whose columns equal the given values (an equality filter on fixed column names).
QList<PostingRecord> selectRecords(QSqlDatabase& db, const PostingTable& table,
                                   const QVariantMap& equalTo, const QString& orderBy = {});

} // namespace appserver
