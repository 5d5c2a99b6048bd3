/*
 * Holds one ODBC connection and runs statements on it. The constructor allocates the environment,
 * then the connection handle, and then logs in under a time limit; release undoes this in reverse.
 * execute rewrites named parameters as ? markers with one value each, runs the text through an
 * OdbcCursor, and reports a failure as ConnectionLost when the link itself is dead.
 */
#include "OdbcBackend.h"

#include "ConnectionLost.h"
#include "LoginWatchdog.h"
#include "OdbcCursor.h"
#include "OdbcDiagnostics.h"
#include "ParamScanner.h"
#include "SettingError.h"

#include <limits>
#include <sqlext.h>

namespace {

SQLPOINTER seconds(int s)
{
    // ODBC takes integer attributes in the pointer argument itself, not through an address.
    return reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(s));
}

}  // namespace

OdbcBackend::OdbcBackend(const QString& connectionString, int loginTimeout, int queryTimeout) : queryTimeout_(queryTimeout)
{
    try {
        // There is no handle to read diagnostics from yet, so this failure gets a plain Error.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
            throw Error(QStringLiteral("ODBC: o gerenciador de drivers não pôde ser iniciado"));
        // The version must be set before a connection handle can be allocated from the
        // environment.
        checkOdbc(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
                  env_, QStringLiteral("ODBC: o gerenciador de drivers não pôde ser iniciado"));
        checkOdbc(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_,
                  QStringLiteral("ODBC: o gerenciador de drivers não pôde ser iniciado"));
        // Without a login time-out a server that accepts and never answers hangs the program.
        checkOdbc(SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, seconds(loginTimeout), 0), SQL_HANDLE_DBC, dbc_,
                  QStringLiteral("ODBC: não foi possível definir o tempo limite de login"));
        // The length is passed to the driver as a SQLSMALLINT, so more than 32767 UTF-16 units
        // would not fit.
        if (connectionString.size() > std::numeric_limits<SQLSMALLINT>::max())
            throw SettingError(QStringLiteral("é longa demais"));
        auto* text = const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(connectionString.utf16()));
        SQLSMALLINT outLength = 0;
        // Declared outside the block so that the watchdog is stopped and joined before the result
        // is checked. A loginTimeout of 15 gives it 15500 ms; 0 starts no watch.
        SQLRETURN rc;
        {
            // The driver's time-out ends a silent server; this ends one that trickles (after a margin).
            const LoginWatchdog watchdog(loginTimeout > 0 ? std::chrono::milliseconds(loginTimeout * 1000 + 500)
                                                          : std::chrono::milliseconds(0));
            rc = SQLDriverConnectW(dbc_, nullptr, text, SQLSMALLINT(connectionString.size()), nullptr, 0, &outLength,
                                   SQL_DRIVER_NOPROMPT);
        }
        checkOdbc(rc, SQL_HANDLE_DBC, dbc_, QStringLiteral("ODBC: não foi possível conectar"));
        connected_ = true;
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handles allocated so far are
        // freed here.
        release();
        throw;
    }
}

OdbcBackend::~OdbcBackend()
{
    release();
}

// Disconnects, then frees the connection before the environment it belongs to. Each handle is
// reset, so a partly built object or a second call is handled too.
void OdbcBackend::release()
{
    if (connected_)
        SQLDisconnect(dbc_);
    connected_ = false;
    if (dbc_ != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
    if (env_ != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    env_ = SQL_NULL_HENV;
}

std::unique_ptr<Cursor> OdbcBackend::execute(const QString& sql, const BoundParams& params)
{
    QString text;
    text.reserve(sql.size());
    BoundParams values;  // one per ? marker
    int done = 0;
    for (const ParamOccurrence& p : scanParams(sql)) {
        // Copies the text between parameters unchanged. For a parameter of length 2 at offset 10,
        // it copies characters 0 to 9, adds ? and continues from 12.
        text += QStringView(sql).mid(done, p.offset - done);
        text += u'?';
        done = p.offset + p.length;
        // A name used twice in the SQL yields two values, since markers are matched by position. A
        // name absent from params stays without a value, as an Integer, and if params repeats a
        // name the last entry wins.
        BoundParam value{p.name, std::nullopt, FieldType::Integer};
        for (const BoundParam& b : params)
            if (b.name == p.name)
                value = b;
        values.push_back(value);
    }
    text += QStringView(sql).mid(done);

    try {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        checkOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_,
                  QStringLiteral("ODBC: não foi possível iniciar uma instrução"));
        auto cursor = std::make_unique<OdbcCursor>(stmt);
        // A driver without statement time-outs runs the statement all the same.
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, seconds(queryTimeout_), 0);
        cursor->run(text, values);
        return cursor;
    } catch (const ConnectionLost&) {
        // Already known to be a lost connection, so the driver is not asked again.
        throw;
    } catch (const Error& e) {
        // The original text is kept; only the exception type changes, so callers can tell a lost
        // link from a failed statement.
        if (linkIsDead())
            throw ConnectionLost(e.text());
        throw;
    }
}

// FreeTDS answers a dead link with "Unknown error." (S1000) first and "Communication link
// failure" (08S01) later; the connection's own flag tells both apart from a failed statement.
bool OdbcBackend::linkIsDead() const
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    // If the attribute cannot be read, the link counts as alive and the statement's own error
    // stands.
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}
