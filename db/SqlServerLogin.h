#pragma once

#include "Backend.h"
#include "ConnectionString.h"

#include <memory>

// Opens a SQL Server through FreeTDS, the whole login within the login time-out: a named
// instance's port asked of the SQL Server Browser, the server's certificate checked when the
// setting requires encryption (the system's store or the 'CA File' key, and the host name),
// and a refused connection told apart as a server that cannot encrypt or a certificate refused.
// Throws Error.
std::unique_ptr<Backend> openSqlServer(const ConnectionTarget& target);
