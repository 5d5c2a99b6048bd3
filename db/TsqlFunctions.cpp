#include "TsqlFunctions.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    return std::strtol(t + 8, nullptr, 10);
}

bool timeFromSeconds(long long seconds, std::string& out)
{
    seconds %= 86400;
    if (seconds < 0)
        seconds += 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    out = buf;
    return true;
}

// hh:mm[:ss] inside a date-and-time text ('1899-12-30 07:30:00', '07:30', '2024-03-01T19:00:00.000').
bool timeFromText(const char* s, std::string& out)
{
    const char* colon = std::strchr(s, ':');
    if (!colon)
        return false;
    const char* h = colon;
    while (h > s && std::isdigit(static_cast<unsigned char>(h[-1])))
        --h;
    if (h == colon)
        return false;
    int hh = 0, mm = 0, ss = 0;
    if (std::sscanf(h, "%d:%d:%d", &hh, &mm, &ss) < 2)
        return false;
    return timeFromSeconds(hh * 3600LL + mm * 60LL + ss, out);
}

bool timeOfDay(sqlite3_value* v, std::string& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double jd = sqlite3_value_double(v) + 0.5;  // julian days start at noon
        const double frac = jd - std::floor(jd);
        return timeFromSeconds(std::llround(frac * 86400.0), out);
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
    std::string text;
    if (style == 8 && timeOfDay(value, text)) {
        // done
    } else if (length < 0) {
        sqlite3_result_value(ctx, value);
        return;
    } else {
        const unsigned char* t = sqlite3_value_text(value);
        text = t ? reinterpret_cast<const char*>(t) : "";
    }
    if (length >= 0) {
        // cut to `length` characters of UTF-8
        size_t i = 0;
        for (long n = 0; n < length && i < text.size(); ++n) {
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
        }
        text.resize(i);
    }
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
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
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "convert", 3, flags, nullptr, convertFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "convert", 2, flags, nullptr, convertFunction, nullptr, nullptr);
    return rc;
}

void installTsqlAutoExtension()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(autoExtensionEntry));
}
