#pragma once

struct sqlite3;

// Creates the school's tables, keys and indexes in an empty SQLite database.
// Text columns compare without regard to case; date-and-time columns hold
// text such as '1899-12-30 07:30:00'. Throws Error with SQLite's text.
void createSchoolSchema(sqlite3* db);
