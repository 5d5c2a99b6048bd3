// The T-SQL functions for SQLite, called through SQL with values of every kind: NULL,
// integers (huge and negative), reals (infinite too), texts that are not UTF-8, blobs
// and zero-filled blobs of large sizes. Beyond not crashing: varchar(n) names its type,
// Convert to varchar(n) keeps the first n characters of a UTF-8 text, and style 8 gives
// a time of day hh:mm:ss.
#include "FuzzSupport.h"
#include "TsqlFunctions.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The static is initialised on the first call, so the functions are registered once and every
// input runs on the same in-memory connection.
sqlite3* database()
{
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        registerTsqlFunctions(d);
        // The limit is 16 MiB for a string or blob. Beyond it SQLite answers SQLITE_TOOBIG, which
        // the test accepts as an outcome.
        sqlite3_limit(d, SQLITE_LIMIT_LENGTH, 1 << 24);
        return d;
    }();
    return db;
}

// The order is fixed by the checks below, which go by index: 0 is the bare varchar(?1), 3 and 4
// convert to varchar(?1), and 3 also takes a style. A statement put in between shifts those
// meanings.
const char* const statements[] = {
    "SELECT varchar(?1)",
    "SELECT Convert(?1, ?2)",
    "SELECT Convert(?1, ?2, ?3)",
    "SELECT Convert(varchar(?1), ?2, ?3)",
    "SELECT Convert(varchar(?1), ?2)",
};

const std::int64_t integers[] = {0,
                                 1,
                                 -1,
                                 8,
                                 30,
                                 86399,
                                 86400,
                                 -86401,
                                 INT32_MAX,
                                 INT32_MIN,
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min()};
const double reals[] = {0.3125,
                        -0.5,
                        1e300,
                        -1e300,
                        2451545.25,
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        5e-324};

// What went in as a parameter, kept to check the result against.
struct Bound {
    // The defaults describe NULL, so a parameter the statement lacks, such as ?3 in statement 4,
    // also reads as NULL.
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    std::string bytes;
};

// The index counts from 1, as SQLite's does. The kind byte picks the class of value, and text has
// two of the eight cases, so it comes up more often.
Bound bind(sqlite3_stmt* stmt, int index, FuzzInput& input)
{
    Bound b;
    const std::uint8_t kind = input.byte();
    switch (kind % 8) {
    case 0:
        sqlite3_bind_null(stmt, index);
        break;
    case 1:
        b.type = SQLITE_INTEGER;
        b.integer = integers[input.byte() % std::size(integers)];
        sqlite3_bind_int64(stmt, index, b.integer);
        break;
    case 2:
        b.type = SQLITE_INTEGER;
        b.integer = std::int64_t(input.word(8));
        sqlite3_bind_int64(stmt, index, b.integer);
        break;
    case 3: {
        const std::uint64_t bits = input.word(8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // SQLite turns a bound NaN into NULL, so the recorded type has to follow.
        b.type = std::isnan(d) ? SQLITE_NULL : SQLITE_FLOAT;
        sqlite3_bind_double(stmt, index, d);
        break;
    }
    case 4:
        b.type = SQLITE_FLOAT;
        sqlite3_bind_double(stmt, index, reals[input.byte() % std::size(reals)]);
        break;
    case 5:
    case 6:
        b.type = SQLITE_TEXT;
        b.bytes = std::string(input.piece());
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since b leaves this function before the
        // statement runs.
        sqlite3_bind_text(stmt, index, b.bytes.data(), int(b.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        b.type = SQLITE_BLOB;
        if (kind & 0x80) {
            // The signed shift keeps the sign: 0x7FFFFFFF gives 8388607 and 0x80000000 gives
            // -8388608. SQLite takes a negative length as an empty blob.
            sqlite3_bind_zeroblob(stmt, index, std::int32_t(std::uint32_t(input.word(4))) >> 8);  // +-8 MiB
        } else {
            b.bytes = std::string(input.piece());
            sqlite3_bind_blob(stmt, index, b.bytes.data(), int(b.bytes.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    return b;
}

bool isTimeOfDay(std::string_view t)
{
    // The size is tested first because the indexing after it relies on eight characters.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':')
        return false;
    for (const int i : {0, 1, 3, 4, 6, 7})
        if (t[std::size_t(i)] < '0' || t[std::size_t(i)] > '9')
            return false;
    // The hour needs both digits, the minutes and seconds only their tens: 23:59:59 passes,
    // 24:00:00 and 12:60:00 do not.
    return (t[0] - '0') * 10 + (t[1] - '0') < 24 && t[3] < '6' && t[6] < '6';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const int which = input.byte() % int(std::size(statements));
    sqlite3_stmt* stmt = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(database(), statements[which], -1, &stmt, nullptr) == SQLITE_OK,
               QString::fromUtf8(sqlite3_errmsg(database())));
    Bound bound[3];
    // Three entries are enough because no statement goes beyond ?3.
    for (int i = 0; i < sqlite3_bind_parameter_count(stmt); ++i)
        bound[i] = bind(stmt, i + 1, input);

    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The type is read before sqlite3_column_text, which may convert the value and leave its
        // type undefined.
        const int type = sqlite3_column_type(stmt, 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The length comes from SQLite and not from a terminator, so a result with NUL characters
        // inside is compared whole.
        const std::string_view result(text ? text : "", std::size_t(sqlite3_column_bytes(stmt, 0)));
        const QString shown = QStringLiteral("statement %1, result %2").arg(which).arg(hexOf(result));
        const Bound& type0 = bound[0];
        if (which == 0) {
            // Only NULL and integers have a predicted name: NULL gives varchar(30), -1 gives
            // varchar(-1). For other types the empty string switches the check off.
            const std::string expected = type0.type == SQLITE_NULL      ? "varchar(30)"
                                         : type0.type == SQLITE_INTEGER ? "varchar(" + std::to_string(type0.integer) + ")"
                                                                        : std::string();
            FUZZ_CHECK(expected.empty() || result == expected, shown);
        }
        // Convert(varchar(n), value[, style]) with n from an integer and a text value.
        const Bound& value = bound[1];
        // A negative n is left out because it would become a huge std::size_t below.
        if ((which == 3 || which == 4) && type0.type == SQLITE_INTEGER && type0.integer >= 0) {
            const std::size_t n = std::size_t(type0.integer);
            // NULL is checked by type, since its text would look like an empty string. With a
            // style, a cut time of day is accepted too: for n = 5, "13:45" is completed to
            // "13:45:00" and then tested.
            if (value.type == SQLITE_NULL) {
                FUZZ_CHECK(type == SQLITE_NULL, shown);
            } else if (which == 3 && result.size() == std::min<std::size_t>(n, 8)
                       && isTimeOfDay(std::string(result) + std::string("00:00:00").substr(result.size()))) {
                // a time of day, cut to n
            } else if (value.type == SQLITE_TEXT) {
                std::u32string chars;
                if (decodeUtf8(value.bytes, chars)) {
                    // Here n counts code points and not bytes, so varchar(1) of "é" keeps both of
                    // its bytes.
                    const std::string expected = utf8Of(chars.substr(0, n));
                    FUZZ_CHECK(result == expected, shown);
                } else {
                    // Without valid UTF-8 there are no characters to count, so the result need
                    // only be a leading part of the bytes.
                    FUZZ_CHECK(std::string_view(value.bytes).substr(0, result.size()) == result, shown);
                }
            }
            const bool style8 = bound[2].type == SQLITE_INTEGER && bound[2].integer == 8;
            // Below n = 8 the time would be cut, so the full form is required only from 8 on.
            if (which == 3 && style8 && n >= 8 && (value.type == SQLITE_INTEGER || value.type == SQLITE_FLOAT))
                FUZZ_CHECK(isTimeOfDay(result), shown);
        }
    } else {
        FUZZ_CHECK(rc == SQLITE_TOOBIG || rc == SQLITE_ERROR || rc == SQLITE_NOMEM,
                   QString::fromUtf8(sqlite3_errmsg(database())));
    }
    // The connection outlives the input, so each statement must be released here.
    sqlite3_finalize(stmt);
    return 0;
}
