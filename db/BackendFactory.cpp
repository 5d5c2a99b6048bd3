#include "BackendFactory.h"

#include "ConnectionString.h"
#include "Error.h"
#include "OdbcBackend.h"
#include "SqliteBackend.h"

#include <QFileInfo>

std::unique_ptr<Backend> openBackend(const QString& connectionString)
{
    const ConnectionTarget target = ConnectionString::parse(connectionString).target();
    if (target.kind == ConnectionTarget::Kind::Sqlite) {
        const QFileInfo file(target.sqliteFile);
        if (!file.exists())
            throw Error(QStringLiteral("ConnectionString: the database file named by key 'Data Source' does not exist"));
        if (!file.isFile() || !file.isReadable())
            throw Error(QStringLiteral("ConnectionString: the database file named by key 'Data Source' cannot be read"));
        return std::make_unique<SqliteBackend>(target.sqliteFile);
    }
    if (!target.driverFile.isEmpty() && !QFileInfo(target.driverFile).isFile()) {
        if (!target.driverPackage.isEmpty())
            throw Error(QStringLiteral("The ODBC driver %1 is not installed (Debian package %2)")
                            .arg(target.driverFile, target.driverPackage));
        throw Error(QStringLiteral("ConnectionString: the driver file named by key 'Driver' does not exist"));
    }
    return std::make_unique<OdbcBackend>(target.odbc, target.loginTimeout, target.queryTimeout);
}
