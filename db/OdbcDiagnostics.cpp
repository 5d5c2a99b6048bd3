/*
 * Turns the diagnostic records left on an ODBC handle into one exception, so checkOdbc has to be
 * called before another ODBC call on the same handle replaces them.
 */
#include "OdbcDiagnostics.h"

#include "ConnectionLost.h"

#include <QStringList>
#include <sqlext.h>

Error odbcError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback, bool* lost)
{
    QStringList messages;
    if (lost)
        *lost = false;
    // Records are numbered from 1, and the first number past the last record makes the call fail,
    // which ends the loop.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6];
        SQLINTEGER native = 0;
        SQLWCHAR text[1024];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                            SQLSMALLINT(sizeof text / sizeof text[0]), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // Read exactly: QString::fromUtf16 would take a leading U+FEFF or U+FFFE for a byte order mark.
        const QString sqlState = QStringView(reinterpret_cast<const char16_t*>(state), 5).toString();
        if (lost
            && (sqlState == QLatin1String("08S01") || sqlState == QLatin1String("08003")
                || sqlState == QLatin1String("08007")))
            *lost = true;
        // length is that of the full message, even when it was cut, so it is limited to the 1023
        // characters that fit before the terminator.
        const int n = std::min<int>(length, int(sizeof text / sizeof text[0]) - 1);
        const QString message = QStringView(reinterpret_cast<const char16_t*>(text), n).toString().trimmed();
        // A text repeated by several records is shown once.
        if (!message.isEmpty() && !messages.contains(message))
            messages << message;
    }
    return Error(messages.isEmpty() ? fallback : messages.join(u'\n'));
}

void checkOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    if (SQL_SUCCEEDED(rc))
        return;
    bool lost = false;
    Error error = odbcError(handleType, handle, fallback, &lost);
    if (lost)
        throw ConnectionLost(error.text());
    throw error;
}
