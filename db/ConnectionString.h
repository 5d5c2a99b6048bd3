#pragma once

#include "SqlServerAddress.h"

#include <QString>
#include <optional>
#include <vector>

// What a back end needs to open the database that a connection string names.
struct ConnectionTarget {
    enum class Kind { Sqlite, Odbc };
    Kind kind = Kind::Sqlite;
    QString sqliteFile;  // Sqlite: the database file
    QString odbc;  // Odbc: the ODBC connection string; for SQL Server without the server's address
    std::optional<SqlServerAddress> sqlServer;  // SQL Server: the address, added when connecting
    QString driverFile;  // Odbc: a driver loaded by path, to be checked before connecting
    QString driverPackage;  // the Debian package of driverFile when the string does not name it
    int loginTimeout = 15;  // seconds; 0 waits for ever
    int queryTimeout = 30;  // seconds
};

// A connection string in the OLE DB form: key=value pairs separated by semicolons.
// Keys are case-insensitive; a value may be quoted ("..." or '...', the quote doubled
// inside) or braced ({...}, '}' doubled inside) and may then hold semicolons.
// Errors name keys, never values, and say where the setting lives.
class ConnectionString {
public:
    struct Pair {
        QString key;
        QString value;  // without its quotes or braces
        bool braced = false;
    };

    static ConnectionString parse(const QString& text);  // throws Error

    const std::vector<Pair>& pairs() const { return pairs_; }
    // The value of a key; the last one counts when a key is repeated.
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    // Whether a key names the server, in any provider's dialect ("Data Source", "Server", ...).
    static bool namesServer(const QString& key);
    // Whether a password is in any key, or in any value that goes on as a connection string.
    bool holdsPassword() const;

    // Maps the string onto a back end; throws Error for an unknown provider or a bad value.
    ConnectionTarget target() const;

    // key=value as an ODBC connection string holds it, the value taken from a pair and
    // braced where it must be; throws Error for a value that cannot be carried safely.
    static QString odbcPair(const QString& key, const Pair& from);

private:
    ConnectionTarget sqlServerTarget() const;
    ConnectionTarget odbcTarget() const;
    int seconds(const QString& key, int fallback) const;
    int loginTimeout(int fallback) const;

    std::vector<Pair> pairs_;
};
