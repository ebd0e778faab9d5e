/*
 * Carries values between Qt and SQLite's C interface, underneath QtSql. sqliteConnection takes the
 * raw handle out of a QtSql connection; a statement prepared on it gets its parameters through
 * bindAsQtSql and gives its results through sqliteValue. Binding settles NULL first, then picks
 * the storage by the variant's type, with text and dates going through helpers that skip a
 * conversion where they can. SQLite copies the bytes it is given, while the bytes read back are
 * views into the statement's own memory.
 */
#include "SqliteBinding.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUuid>
#include <sqlite3.h>

namespace platform::sql {
namespace {

// as QtSql: a null string, date or time is bound as NULL
bool isNullValue(const QVariant& value)
{
    // In Qt 6 a variant holding a null QString is not itself null, so the switch has to ask the
    // held value.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(value.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(value.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(value.constData())->isNull();
    default:
        return false;
    }
}

// The database keeps UTF-8: short ASCII text goes in as it stands, which spares SQLite its
// own conversion from UTF-16 (a byte at a time, into a fresh buffer).
void bindText(sqlite3_stmt* statement, int parameter, QStringView text)
{
    constexpr qsizetype shortText = 256;
    if (text.size() <= shortText) {
        char bytes[shortText];
        char16_t any = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // One OR over all units finds a non-ASCII one without a branch per character: "São"
            // holds 0xE3, so any ends at 0x80 or above and the text takes the UTF-16 call below.
            any |= c;
            bytes[i] = char(c);
        }
        if (any < 0x80) {
            // The buffer dies with this function, so SQLite must copy it. An empty text still
            // passes a non-null pointer with length 0, which stores '' and not NULL.
            sqlite3_bind_text(statement, parameter, bytes, int(text.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    sqlite3_bind_text16(statement, parameter, text.utf16(), int(text.size() * sizeof(QChar)),
                        SQLITE_TRANSIENT);
}

// as QDate's ISO text, without the detour through QVariant's conversions
void bindDate(sqlite3_stmt* statement, int parameter, const QDate& date)
{
    const int year = date.year();
    // The buffer below has room for four year digits only; other years are left to Qt's
    // formatting.
    if (year < 1 || year > 9999) {
        bindText(statement, parameter, date.toString(Qt::ISODate));
        return;
    }
    char bytes[10];
    // Fills from the last digit back, so small values get leading zeros: 5 March 2024 writes 2024,
    // 03 and 05 at positions 0, 5 and 8, giving "2024-03-05".
    const auto digits = [&](int at, int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            bytes[at + i] = char('0' + value % 10);
    };
    digits(0, year, 4);
    bytes[4] = bytes[7] = '-';
    digits(5, date.month(), 2);
    digits(8, date.day(), 2);
    sqlite3_bind_text(statement, parameter, bytes, int(sizeof bytes), SQLITE_TRANSIENT);
}

} // namespace

sqlite3* sqliteConnection(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // constData() gives the untyped address of the stored pointer, so the type name is compared
    // before the cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void bindAsQtSql(sqlite3_stmt* statement, int parameter, const QVariant& value)
{
    if (isNullValue(value)) {
        sqlite3_bind_null(statement, parameter);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        sqlite3_bind_blob(statement, parameter, bytes->constData(), int(bytes->size()),
                          SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        sqlite3_bind_int(statement, parameter, value.toInt());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, parameter, value.toDouble());
        return;
    // A UInt above 2147483647 does not fit the 32-bit bind, so it goes with the 64-bit integers.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, parameter, value.toLongLong());
        return;
    case QMetaType::QDateTime:
        bindText(statement, parameter, value.toDateTime().toString(Qt::ISODateWithMs));
        return;
    case QMetaType::QDate:
        bindDate(statement, parameter, *static_cast<const QDate*>(value.constData()));
        return;
    case QMetaType::QTime:
        bindText(statement, parameter, value.toTime().toString(u"hh:mm:ss.zzz"));
        return;
    case QMetaType::QString:
        bindText(statement, parameter, *static_cast<const QString*>(value.constData()));
        return;
    // Types without a case of their own, QUuid among them, are stored as their text form.
    default:
        bindText(statement, parameter, value.toString());
        return;
    }
}

SqliteValue sqliteValue(sqlite3_stmt* statement, int column)
{
    SqliteValue value;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        value.kind = SqliteValue::Kind::Integer;
        value.integer = sqlite3_column_int64(statement, column);
        // A double holds every integer only up to 2^53: 9007199254740993 becomes 9007199254740992
        // here, so exact work must read integer.
        value.real = double(value.integer);
        break;
    case SQLITE_FLOAT:
        value.kind = SqliteValue::Kind::Float;
        value.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT:
        value.kind = SqliteValue::Kind::Text;
        value.bytes =
            QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                           sqlite3_column_bytes(statement, column));
        break;
    case SQLITE_BLOB:
        value.kind = SqliteValue::Kind::Blob;
        value.bytes =
            QByteArrayView(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                           sqlite3_column_bytes(statement, column));
        break;
    default:
        break;
    }
    return value;
}

} // namespace platform::sql
