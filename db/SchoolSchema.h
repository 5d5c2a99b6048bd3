#pragma once

struct sqlite3;

// Creates the school's tables, keys and indexes in an empty SQLite database.
// Text columns compare without regard to case; date-and-time columns hold
// text such as '1899-12-30 07:30:00'. Throws Error with SQLite's text.
void createSchoolSchema(sqlite3* db);

// The same in two steps, for a writer that fills the tables in between: indexes built
// over the rows at once cost less than kept up row by row.
void createSchoolTables(sqlite3* db);
void createSchoolIndexes(sqlite3* db);
