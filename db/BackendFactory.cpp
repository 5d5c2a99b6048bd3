/*
 * Chooses and creates the back end for a parsed connection string. Files that the string names are
 * checked first, so that a wrong path gives a clear message instead of a driver's own error.
 */
#include "BackendFactory.h"

#include "ConnectionString.h"
#include "Error.h"
#include "OdbcBackend.h"
#include "SettingError.h"
#include "SqlServerLogin.h"
#include "SqliteBackend.h"

#include <QFileInfo>

std::unique_ptr<Backend> openBackend(const QString& connectionString)
{
    const ConnectionTarget target = ConnectionString::parse(connectionString).target();
    if (target.kind == ConnectionTarget::Kind::Sqlite) {
        const QFileInfo file(target.sqliteFile);
        if (!file.exists())
            throw SettingError(QStringLiteral("indica na chave 'Data Source' um arquivo de banco de dados que não existe"));
        // A directory exists too, so existence alone is not enough.
        if (!file.isFile() || !file.isReadable())
            throw SettingError(
                QStringLiteral("indica na chave 'Data Source' um arquivo de banco de dados que não pode ser lido"));
        return std::make_unique<SqliteBackend>(target.sqliteFile);
    }
    // An empty driverFile means the string named no path, and finding the driver is left to ODBC.
    if (!target.driverFile.isEmpty() && !QFileInfo(target.driverFile).isFile()) {
        // A missing package is no fault of the setting, hence plain Error instead of SettingError.
        if (!target.driverPackage.isEmpty())
            throw Error(QStringLiteral("O driver ODBC %1 não está instalado (pacote Debian %2)")
                            .arg(target.driverFile, target.driverPackage));
        throw SettingError(QStringLiteral("indica na chave 'Driver' um arquivo de driver que não existe"));
    }
    if (target.sqlServer)
        return openSqlServer(target);
    return std::make_unique<OdbcBackend>(target.odbc, target.loginTimeout, target.queryTimeout);
}
