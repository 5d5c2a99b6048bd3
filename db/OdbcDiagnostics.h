#pragma once

#include "Error.h"

#include <sql.h>

// The driver's own messages for a failed call on a handle, all records joined.
Error odbcError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);

// Throws odbcError unless the return code is a success.
void checkOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);
