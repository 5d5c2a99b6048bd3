/*
 * Gives the tests SQL set-up, error texts and dataset contents as plain strings, so that one
 * comparison can check either a result or a failure.
 */
#include "TestSupport.h"

#include "Dataset.h"
#include "Error.h"

#include <QStringList>

#include <sqlite3.h>

void execSql(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        // SQLite allocated the message, so it is freed once its text is copied and before the
        // throw leaves the function.
        sqlite3_free(message);
        throw Error(text);
    }
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

QString settingErrorText(const char* what)
{
    return QStringLiteral("A configuração ConnectionString (na variável de ambiente VELUNDA_CONNECTION_STRING) ")
           + QString::fromUtf8(what);
}

QString firstColumnOrError(Dataset& ds)
{
    const QString error = errorOf([&] { ds.open(); });
    if (!ds.isOpen())
        return error;
    QStringList texts;
    for (int r = 0; r < ds.rowCount(); ++r)
        texts << ds.text(r, 0);
    return texts.join(u'|');
}
