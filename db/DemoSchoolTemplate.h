#pragma once

#include <QString>

// The school year the built-in demo school is written for when the program is built.
// Installing it moves every year by the difference to the year asked for.
constexpr int demoTemplateYear = 2000;

// Writes the built-in demo school at path for currentYear (replacing any file there):
// the same rows as writeDemoSchool with default options for that year, without
// generating them. The file appears only when complete. Throws Error.
void installDemoSchool(const QString& path, int currentYear);

// The demo database under the user's data folder (GenericDataLocation/velunda/demo.sqlite),
// installed once for the clock's year if missing. Returns its path. Throws Error.
QString ensureDemoSchool();
