#pragma once

#include <QSqlDatabase>

namespace erpclient {

/// Gives an open SQLite connection the function NVL(a, b): a, or b when a is null.
/// Raises platform::Error when the driver gives no SQLite handle.
void registerSqliteNvl(QSqlDatabase& database);

} // namespace erpclient
