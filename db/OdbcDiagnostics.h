#pragma once

#include "Error.h"

#include <sql.h>

// The driver's own messages for a failed call on a handle, all records joined.
// lost (when given) tells whether a record's SQLSTATE says the link is gone (08S01, 08003, 08007).
Error odbcError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback, bool* lost = nullptr);

// Throws odbcError unless the return code is a success; ConnectionLost when the link is gone.
void checkOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);
