/*
 * Gives SQLite the T-SQL calls varchar(n) and Convert(type, value, style). SQLite evaluates the
 * type argument like any other, so varchar(5) returns the text 'varchar(5)' and convertFunction
 * parses the length back out of it. Convert then yields a time of day, a shortened text or the
 * value as it came. Functions belong to a connection, hence one entry that registers them on a
 * given connection and one that hooks every later opening.
 */
#include "TsqlFunctions.h"
#include "Utf8Prefix.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// varchar(n) evaluates to the type's own name, which Convert reads back.
void varcharFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    long n = 30;
    if (argc == 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL)
        n = static_cast<long>(sqlite3_value_int64(argv[0]));
    char buf[32];
    std::snprintf(buf, sizeof buf, "varchar(%ld)", n);
    sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

// Length of a varchar(n) type name; -1 for any other type.
long varcharLength(sqlite3_value* type)
{
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(type));
    if (!t || sqlite3_strnicmp(t, "varchar(", 8) != 0)
        return -1;
    // Parsing stops at the closing bracket: 'varchar(5)' gives 5.
    return std::strtol(t + 8, nullptr, 10);
}

// Writes hh:mm:ss (8 characters) for a time of day in seconds.
void formatTime(long long seconds, char* out)
{
    // Wraps into one day, so 86400 becomes 00:00:00 and -1 becomes 23:59:59; 27000 gives 07:30:00.
    // No terminating zero is written, so callers must pass the length along.
    seconds %= 86400;
    if (seconds < 0)
        seconds += 86400;
    const int parts[3] = {int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60)};
    for (int i = 0; i < 3; ++i) {
        out[i * 3] = char('0' + parts[i] / 10);
        out[i * 3 + 1] = char('0' + parts[i] % 10);
        if (i < 2)
            out[i * 3 + 2] = ':';
    }
}

// Reads up to two digits; false when there is none.
bool readNumber(const char*& p, int& value)
{
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    value = 0;
    for (int n = 0; n < 2 && std::isdigit(static_cast<unsigned char>(*p)); ++n)
        value = value * 10 + (*p++ - '0');
    return true;
}

// hh:mm[:ss] inside a date-and-time text ('1899-12-30 07:30:00', '07:30', '2024-03-01T19:00:00.000').
bool timeFromText(const char* s, char* out)
{
    const char* colon = std::strchr(s, ':');
    if (!colon)
        return false;
    // Steps back over at most two digits before the first colon, so a date in front is ignored.
    // With no digit there, the hour fails to read and the result is false.
    const char* p = colon;
    while (p > s && colon - p < 2 && std::isdigit(static_cast<unsigned char>(p[-1])))
        --p;
    int hh = 0, mm = 0, ss = 0;
    if (!readNumber(p, hh) || *p++ != ':' || !readNumber(p, mm))
        return false;
    if (*p == ':') {
        ++p;
        // The result may be ignored: without digits ss stays 0, and '07:30:' counts as 07:30:00.
        readNumber(p, ss);
    }
    formatTime(hh * 3600LL + mm * 60LL + ss, out);
    return true;
}

bool timeOfDay(sqlite3_value* v, char* out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        // A number is taken as a julian day: 2451545.0 becomes 2451545.5, whose fraction 0.5 is
        // 43200 s, or 12:00:00.
        const double jd = sqlite3_value_double(v) + 0.5;  // julian days start at noon
        const double frac = jd - std::floor(jd);
        formatTime(std::llround(frac * 86400.0), out);
        return true;
    }
    case SQLITE_TEXT:
        return timeFromText(reinterpret_cast<const char*>(sqlite3_value_text(v)), out);
    default:
        return false;
    }
}

void convertFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_value* value = argv[1];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const long length = varcharLength(argv[0]);
    const int style = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    char time[8];
    // A value with no readable time falls through to the plain conversions below, even with style
    // 8.
    if (style == 8 && timeOfDay(value, time)) {
        // varchar(5) cuts 07:30:00 to 07:30.
        const int n = length < 0 ? 8 : int(std::min<long>(length, 8));
        sqlite3_result_text(ctx, time, n, SQLITE_TRANSIENT);
    } else if (length < 0) {
        sqlite3_result_value(ctx, value);
    } else {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        // The length counts characters, not bytes: 'ação' as varchar(2) keeps 3 bytes, since 'ç'
        // takes two.
        sqlite3_result_text(ctx, text, int(utf8Prefix(std::string_view(text, size_t(bytes)), length)), SQLITE_TRANSIENT);
    }
}

int autoExtensionEntry(sqlite3* db, char**, const sqlite3_api_routines*)
{
    return registerTsqlFunctions(db);
}

}  // namespace

int registerTsqlFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "varchar", 1, flags, nullptr, varcharFunction, nullptr, nullptr);
    // SQLite chooses a function by name and argument count, so the forms with and without a style
    // are registered separately.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "convert", 3, flags, nullptr, convertFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "convert", 2, flags, nullptr, convertFunction, nullptr, nullptr);
    return rc;
}

void installTsqlAutoExtension()
{
    // SQLite stores entry points under a plain function type and calls them with the extension
    // signature, hence the cast.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(autoExtensionEntry));
}
