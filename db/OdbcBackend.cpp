#include "OdbcBackend.h"

#include "ConnectionSetting.h"
#include "OdbcCursor.h"
#include "OdbcDiagnostics.h"
#include "ParamScanner.h"

#include <limits>
#include <sqlext.h>

namespace {

SQLPOINTER seconds(int s)
{
    return reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(s));
}

}  // namespace

OdbcBackend::OdbcBackend(const QString& connectionString, int loginTimeout, int queryTimeout)
    : queryTimeout_(queryTimeout)
{
    try {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
            throw Error(QStringLiteral("ODBC: o gerenciador de drivers não pôde ser iniciado"));
        checkOdbc(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, env_, QStringLiteral("ODBC: o gerenciador de drivers não pôde ser iniciado"));
        checkOdbc(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_,
                  QStringLiteral("ODBC: o gerenciador de drivers não pôde ser iniciado"));
        // Without a login time-out a server that accepts and never answers hangs the program.
        checkOdbc(SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, seconds(loginTimeout), 0), SQL_HANDLE_DBC, dbc_,
                  QStringLiteral("ODBC: não foi possível definir o tempo limite de login"));
        if (connectionString.size() > std::numeric_limits<SQLSMALLINT>::max())
            throw settingError(QStringLiteral("é longa demais"));
        auto* text = const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(connectionString.utf16()));
        SQLSMALLINT outLength = 0;
        checkOdbc(SQLDriverConnectW(dbc_, nullptr, text, SQLSMALLINT(connectionString.size()), nullptr, 0, &outLength,
                                    SQL_DRIVER_NOPROMPT),
                  SQL_HANDLE_DBC, dbc_, QStringLiteral("ODBC: não foi possível conectar"));
        connected_ = true;
    } catch (...) {
        release();
        throw;
    }
}

OdbcBackend::~OdbcBackend()
{
    release();
}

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
    std::vector<std::optional<std::int32_t>> values;
    int done = 0;
    for (const ParamOccurrence& p : scanParams(sql)) {
        text += QStringView(sql).mid(done, p.offset - done);
        text += u'?';
        done = p.offset + p.length;
        std::optional<std::int32_t> value;
        for (const BoundParam& b : params) {
            if (b.name != p.name || !b.value)
                continue;
            if (*b.value < std::numeric_limits<std::int32_t>::min() || *b.value > std::numeric_limits<std::int32_t>::max())
                throw Error(QStringLiteral("O parâmetro '%1' está fora da faixa dos números inteiros").arg(p.name));
            value = std::int32_t(*b.value);
        }
        values.push_back(value);
    }
    text += QStringView(sql).mid(done);

    SQLHSTMT stmt = SQL_NULL_HSTMT;
    checkOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_,
              QStringLiteral("ODBC: não foi possível iniciar uma instrução"));
    auto cursor = std::make_unique<OdbcCursor>(stmt);
    // A driver without statement time-outs runs the statement all the same.
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, seconds(queryTimeout_), 0);
    cursor->run(text, values);
    return cursor;
}
