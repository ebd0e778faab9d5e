/*
 * Registers a two-argument NVL on an open SQLite connection through its native handle; other
 * drivers are left untouched, and a missing handle or failed registration throws.
 */
#include "platform/sql/SqlFunctions.h"

#include "platform/data/Abort.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace platform::sql {
namespace {

// Only SQL NULL is replaced: NVL(NULL, 3) gives 3, while NVL(0, 3) gives 0.
void nvl(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_value(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() is a pointer to it; the type name
    // check above makes this cast valid.
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

void registerSqlFunctions(QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return;
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        throw platform::Error(QStringLiteral("Conexão SQLite sem identificador nativo."));
    const int rc = sqlite3_create_function(handle, "NVL", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                           nullptr, &nvl, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw platform::Error(QStringLiteral("Não foi possível registrar a função NVL."));
}

} // namespace platform::sql
