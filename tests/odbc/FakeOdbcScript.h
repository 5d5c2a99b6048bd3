#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the fake ODBC driver (velunda_fake_odbc.so) answers to one statement. The statement's
// text is the script itself, written by fakeOdbcStatement(); the driver reads it back with
// fakeOdbcScript(). Plain C++: the driver links nothing of the program's.
struct FakeOdbcColumn {
    std::u16string name;  // UTF-16 units as SQLDescribeColW hands them out, lone surrogates too
    std::int16_t type = 12;  // the SQL type (SQL_VARCHAR)
    std::uint32_t size = 0;  // column size (precision of a number)
    std::int16_t digits = 0;  // decimal digits (scale)
    bool noTotal = false;  // SQLGetData gives SQL_NO_TOTAL for a text not read whole, not its length
};

struct FakeOdbcScript {
    enum class Failure : std::uint8_t { None, AtExecute, AtFetch };

    std::vector<FakeOdbcColumn> columns;
    // Each cell as the driver holds it: its text (for SQL_C_CHAR the bytes as they are, for
    // SQL_C_SBIGINT and SQL_C_DOUBLE converted by the driver), or NULL.
    std::vector<std::vector<std::optional<std::string>>> rows;
    Failure failure = Failure::None;
    std::uint32_t failingRow = 0;  // AtFetch: fetching this row (from 0) fails
    std::u16string message;  // the failure's diagnostic text
};

std::u16string fakeOdbcStatement(const FakeOdbcScript& script);
std::optional<FakeOdbcScript> fakeOdbcScript(std::u16string_view statement);
