#pragma once

#include <QString>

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

// The demo database under the user's data folder
// (GenericDataLocation/velunda/demo.sqlite), written once if missing.
// Returns its path. Throws Error.
QString ensureDemoSchool();
