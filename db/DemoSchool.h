#pragma once

#include <QString>

#include <functional>

struct sqlite3;

// How big a demo school to write, and for which year.
struct DemoSchoolOptions {
    // Current school year; 0 takes the year from the clock.
    int currentYear = 0;
    // Seed of the generator: the same options write the same database.
    unsigned seed = 20240211;
    // Timetable rows of campus 1 in the current year, semester 1 (all days, every shift);
    // 0 writes the demo school's natural size.
    int timetableRows = 0;
};

// Writes a new school database at path (replacing any file there) with
// campuses, departments, courses, teachers, classes, rooms and lessons.
// The file appears only when complete. Throws Error.
void writeDemoSchool(const QString& path, const DemoSchoolOptions& options);

// Writes a school database at path (replacing any file there): fill gets the new database,
// open for writing with no journal, and the file appears only once fill has returned and
// the database is closed. Throws Error.
void writeSchoolDatabase(const QString& path, const std::function<void(sqlite3*)>& fill);

// Runs sql on a database being written. Throws Error with SQLite's text.
void execWriting(sqlite3* db, const char* sql);
