#pragma once

#include <QString>
#include <functional>

class Dataset;
struct sqlite3;

// Runs SQL text on a fixture database; throws Error with SQLite's message.
void execSql(sqlite3* db, const QString& sql);

// The text of a setting error with the setting in the environment variable VELUNDA_CONNECTION_STRING.
QString settingErrorText(const char* what);

// The text of the Error that f throws, or "<no error>".
QString errorOf(const std::function<void()>& f);

// Opens the dataset: the texts of its first field row by row, joined with '|', or the error of opening.
QString firstColumnOrError(Dataset& ds);
