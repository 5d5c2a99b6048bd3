#pragma once

#include <QString>
#include <optional>

class ConnectionString;

// The connection string the program opens, where it was read (for messages: "na variável de
// ambiente VELUNDA_CONNECTION_STRING" or "na chave ConnectionString de <velunda.ini>"), and
// whether it is the demo school's.
struct ProgramConnection {
    ProgramConnection(QString text, QString place, bool demo = false)
        : connectionString(std::move(text)), settingPlace(std::move(place)), demoSchool(demo)
    {
    }
    QString connectionString;
    QString settingPlace;
    bool demoSchool;
};

// The connection string the program runs with: the environment variable
// VELUNDA_CONNECTION_STRING when set and not empty, else the key ConnectionString in
// [General] of velunda.ini in the user's configuration folder (names in any case, the value
// in double quotes); nullopt when neither the variable nor the file exists.
// The variable is removed from the process's environment once read.
// Throws Error for a velunda.ini without a value for the key, with one not written in
// double quotes, not in UTF-8, or holding a password that others can read.
std::optional<ProgramConnection> readConnectionSetting();

// The environment variable that holds the setting; child processes are started without it.
inline constexpr char connectionSettingVariable[] = "VELUNDA_CONNECTION_STRING";

// Whether a connection string holds a password, in any key or nested string; one that
// does not parse may hold one too. A velunda.ini with such a string must be the owner's only.
bool mayHoldPassword(const QString& connectionString);

// Where velunda.ini is looked for.
QString connectionSettingFile();

// The places of the setting, for messages: "na variável de ambiente VELUNDA_CONNECTION_STRING",
// "na chave ConnectionString de <velunda.ini>".
QString variableSettingPlace();
QString fileSettingPlace();

// The server a connection string names, as written, for the connecting window and a failed
// login's message: the last "Data Source" or one of its other names, else the DSN; empty
// when it names none.
QString serverShown(const ConnectionString& parsed);
