#include "BackendFactory.h"

#include "Error.h"
#include "SqliteBackend.h"

#include <QStringList>

std::unique_ptr<Backend> openBackend(const QString& connectionString)
{
    QString provider, source;
    for (const QString& part : connectionString.split(u';', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0).trimmed();
        const QString value = part.section(u'=', 1).trimmed();
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            provider = value;
        else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            source = value;
    }
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SqliteBackend>(source);
    throw Error(QStringLiteral("ConnectionString: unknown provider"));
}
