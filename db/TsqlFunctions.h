#pragma once

struct sqlite3;

// The T-SQL functions the statements use, for SQLite: varchar(n) and
// Convert(type, value, style), style 8 giving hh:mm:ss.
int registerTsqlFunctions(sqlite3* db);

// Registers them for every SQLite connection opened later in this process.
void installTsqlAutoExtension();
