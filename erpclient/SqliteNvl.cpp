#include "erpclient/SqliteNvl.h"

#include "platform/data/Abort.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace erpclient {

namespace {
void nvl(sqlite3_context* context, int, sqlite3_value** values) {
    sqlite3_result_value(context,
                         sqlite3_value_type(values[0]) == SQLITE_NULL ? values[1] : values[0]);
}
} // namespace

void registerSqliteNvl(QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    sqlite3* db = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3* const*>(handle.constData())
                      : nullptr;
    if (!db || sqlite3_create_function(db, "NVL", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       &nvl, nullptr, nullptr) != SQLITE_OK)
        throw platform::Error(QStringLiteral("Não foi possível preparar a função NVL no banco SQLite."));
}

} // namespace erpclient
