// Loadable SQLite extension with the T-SQL functions, for connections that
// another library opens (the SQLite ODBC driver's LoadExt key).
#include "TsqlFunctions.h"

#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char**,
                                                                             const sqlite3_api_routines*)
{
    return registerTsqlFunctions(db);
}
