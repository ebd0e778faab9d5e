#include "erpclient/SqlDialect.h"

namespace erpclient {

SqlDialect dialectOfDriver(const QString& driverName)
{
    if (driverName == QLatin1String("QOCI"))
        return SqlDialect::Oracle;
    if (driverName == QLatin1String("QODBC") || driverName == QLatin1String("QTDS"))
        return SqlDialect::MSSQL;
    if (driverName == QLatin1String("QIBASE"))
        return SqlDialect::InterBase;
    return SqlDialect::General;
}

} // namespace erpclient
