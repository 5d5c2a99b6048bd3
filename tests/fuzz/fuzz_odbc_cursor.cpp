// The ODBC cursor through unixODBC and the fake driver of tests/odbc, read into a dataset: a
// failure (none, at the statement or at a row) with its message, then columns of every SQL type,
// each a type, its size and scale and a name in UTF-16 units, then rows of cells: NULL, bytes, a
// 64-bit integer, a double, a decimal text of any length, or bytes repeated into a long text.
// Every cell reads as the driver holds it: integers exactly or refused with the field's
// conversion error (or the driver's, when it cannot convert), decimal texts of scale 0 as 64-bit
// integers exactly or refused, texts made well-formed byte for byte as QString::fromUtf8 does (a
// leading U+FEFF kept) and cut to their column's size; names and messages unit for unit.
#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "FakeOdbcScript.h"
#include "FuzzSupport.h"

#include <charconv>
#include <cstring>
#include <sqlext.h>

namespace {

const std::int16_t sqlTypes[] = {
    SQL_INTEGER,   SQL_SMALLINT,       SQL_TINYINT,        SQL_BIT,     SQL_BIGINT,    SQL_FLOAT,
    SQL_REAL,      SQL_DOUBLE,         SQL_DECIMAL,        SQL_NUMERIC, SQL_DATETIME,  SQL_TYPE_DATE,
    SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP, -154 /* time(n) */, SQL_CHAR,    SQL_VARCHAR,   SQL_WCHAR,
    SQL_WVARCHAR,  SQL_LONGVARCHAR,    SQL_WLONGVARCHAR,   SQL_BINARY,  SQL_VARBINARY, SQL_LONGVARBINARY,
    SQL_GUID,      SQL_UNKNOWN_TYPE,
};

// How a column is read, and into which field.
struct Reading {
    enum How { Integer, Real, Decimal, Text } how;
    FieldType type;
    long size = 0;  // characters a text is cut to; 0 for all
};

Reading readingOf(const FakeOdbcColumn& c)
{
    switch (c.type) {
    case SQL_INTEGER:
        return {Reading::Integer, FieldType::Integer};
    case SQL_SMALLINT:
        return {Reading::Integer, FieldType::SmallInt};
    case SQL_TINYINT:
    case SQL_BIT:
        return {Reading::Integer, FieldType::Word};
    case SQL_BIGINT:
        return {Reading::Integer, FieldType::LargeInt};
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return {Reading::Real, FieldType::Float};
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return c.digits == 0 && c.size <= 18 ? Reading{Reading::Decimal, FieldType::LargeInt}
                                             : Reading{Reading::Text, FieldType::Float};
    case SQL_DATETIME:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case -154:
        return {Reading::Text, FieldType::DateTime};
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        return {Reading::Text, FieldType::String, c.size > 0 && c.size <= 8000 ? long(c.size) : 0};
    default:
        return {Reading::Text, FieldType::String};
    }
}

bool fits(std::int64_t v, FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return v >= INT32_MIN && v <= INT32_MAX;
    case FieldType::SmallInt:
        return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::Word:
        return v >= 0 && v <= UINT16_MAX;
    default:
        return true;
    }
}

// The field's conversion error for a text, made well-formed (a leading U+FEFF kept).
QString refused(std::string_view text)
{
    std::u32string chars;
    decodeUtf8(eachByteRepaired(text), chars);
    return QStringLiteral("'%1' is not a valid integer value").arg(utf16Of(chars));
}

// What a cell reads as: its text in the dataset, an error, or (for a decimal text that is not
// plain digits) either a whole number or the field's conversion error.
struct Outcome {
    enum { Cell, Failure, Whole } kind = Cell;
    std::string text;
    QString error;
};

// A decimal integer of digits only, after an optional minus: its value's text when it fits 64
// bits, else nothing. Compared digit for digit, not converted.
std::optional<std::string> plainInteger(std::string_view s, bool& plain)
{
    const bool negative = !s.empty() && s.front() == '-';
    std::string_view digits = s.substr(negative ? 1 : 0);
    plain = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!plain)
        return std::nullopt;
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return std::nullopt;
    return (negative && digits != "0" ? "-" : "") + std::string(digits);
}

// The driver's own conversion of a cell to a number, as the fake driver answers it.
template <class T>
std::optional<T> driverNumber(const std::string& text, QString& error)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (r.ec == std::errc::result_out_of_range)
        error = QStringLiteral("[Velunda][Fake] Numeric value out of range");
    else if (r.ec != std::errc() || r.ptr != end)
        error = QStringLiteral("[Velunda][Fake] Invalid character value for the conversion");
    else
        return value;
    return std::nullopt;
}

template <class T>
std::string shortest(T value)
{
    char out[32];
    const auto r = std::to_chars(out, out + sizeof out, value);
    return std::string(out, r.ptr);
}

// The driver's part: a number it cannot convert fails the fetch of the row.
std::optional<QString> driverError(const Reading& reading, const std::string& text)
{
    QString error;
    if (reading.how == Reading::Integer && !driverNumber<std::int64_t>(text, error))
        return error;
    if (reading.how == Reading::Real && !driverNumber<double>(text, error))
        return error;
    return std::nullopt;
}

// The dataset's part, once the driver has handed the cell out.
Outcome outcomeOf(const Reading& reading, const std::string& text)
{
    QString ignored;
    switch (reading.how) {
    case Reading::Integer: {
        const std::int64_t v = *driverNumber<std::int64_t>(text, ignored);
        if (!fits(v, reading.type))
            return {Outcome::Failure, {}, refused(shortest(v))};
        return {Outcome::Cell, shortest(v), {}};
    }
    case Reading::Real:
        return {Outcome::Cell, shortest(*driverNumber<double>(text, ignored)), {}};
    case Reading::Decimal: {
        bool plain = false;
        const std::optional<std::string> v = plainInteger(text, plain);
        if (v)
            return {Outcome::Cell, *v, {}};
        if (plain || text.empty())
            return {Outcome::Failure, {}, refused(text)};
        return {Outcome::Whole, {}, refused(text)};
    }
    case Reading::Text:
        break;
    }
    std::string repaired = eachByteRepaired(text);
    if (reading.size > 0) {
        std::u32string chars;
        decodeUtf8(repaired, chars);
        if (chars.size() > std::size_t(reading.size))
            repaired = utf8Of(chars.substr(0, std::size_t(reading.size)));
    }
    return {Outcome::Cell, repaired, {}};
}

std::string digitsOf(std::string_view piece)
{
    std::string s = !piece.empty() && (piece.front() & 1) ? "-" : "";
    for (std::size_t i = 1; i < piece.size(); ++i)
        s += char('0' + std::uint8_t(piece[i]) % 10);
    return s;
}

std::optional<std::string> cellOf(FuzzInput& input)
{
    switch (input.byte() % 6) {
    case 0:
        return std::nullopt;
    case 1:
        return std::string(input.piece());
    case 5: {  // long: a piece repeated, read in several pieces
        const int times = input.byte() % 32;
        const std::string_view piece = input.piece();
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    }
    case 2:
        return shortest(std::int64_t(input.word(8)));
    case 3: {
        const std::uint64_t bits = input.word(8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return shortest(d);
    }
    default:
        return digitsOf(input.piece());
    }
}

std::u16string unitsOf(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

QString units(std::u16string_view s)
{
    return QStringView(s.data(), qsizetype(s.size())).toString();
}

FakeOdbcScript scriptOf(FuzzInput& input)
{
    FakeOdbcScript script;
    const std::uint8_t failure = input.byte() % 8;
    if (failure == 1 || failure == 2) {
        script.failure = failure == 1 ? FakeOdbcScript::Failure::AtExecute : FakeOdbcScript::Failure::AtFetch;
        script.failingRow = input.byte() % 4;
        script.message = unitsOf(input.text(1, input.piece()));
    }
    const int columns = input.byte() % 9;
    for (int c = 0; c < columns; ++c) {
        FakeOdbcColumn column;
        const std::uint8_t t = input.byte();
        column.type = sqlTypes[t % std::size(sqlTypes)];
        column.noTotal = (t & 0x80) != 0;
        const std::uint8_t s = input.byte();
        if (column.type == SQL_NUMERIC || column.type == SQL_DECIMAL) {
            column.size = 1 + s % 38;
            const std::uint8_t d = input.byte();
            column.digits = std::int16_t(d & 1 ? 0 : d % (column.size + 1));
        } else {
            column.size = s == 0 ? std::uint32_t(input.word(2)) : s % 40;
        }
        column.name = unitsOf(input.text(1, input.piece()));
        script.columns.push_back(column);
    }
    while (columns > 0 && !input.atEnd() && script.rows.size() < 32) {
        auto& row = script.rows.emplace_back();
        for (int c = 0; c < columns; ++c)
            row.push_back(cellOf(input));
    }
    return script;
}

// The error that opening gives, or nothing when it opens; also the dataset's outcomes to check.
std::optional<QString> expectedError(const FakeOdbcScript& script, std::vector<std::vector<Outcome>>& outcomes)
{
    const QString message = units(script.message).trimmed();
    if (script.failure == FakeOdbcScript::Failure::AtExecute)
        return message.isEmpty() ? QStringLiteral("ODBC: a instrução falhou") : message;
    if (script.columns.empty())
        return std::nullopt;  // a result without columns is not fetched
    std::vector<Reading> readings;
    for (const FakeOdbcColumn& c : script.columns)
        readings.push_back(readingOf(c));
    for (std::size_t r = 0;; ++r) {
        if (script.failure == FakeOdbcScript::Failure::AtFetch && r == script.failingRow)
            return message.isEmpty() ? QStringLiteral("ODBC: não foi possível buscar uma linha") : message;
        if (r == script.rows.size())
            return std::nullopt;
        // The cursor reads the whole row before the dataset converts any of it.
        for (std::size_t c = 0; c < readings.size(); ++c)
            if (const auto& cell = script.rows[r][c])
                if (const std::optional<QString> e = driverError(readings[c], *cell))
                    return e;
        auto& row = outcomes.emplace_back();
        for (std::size_t c = 0; c < readings.size(); ++c) {
            const auto& cell = script.rows[r][c];
            row.push_back(cell ? outcomeOf(readings[c], *cell) : Outcome{Outcome::Cell, {}, {}});
            if (row.back().kind == Outcome::Failure)
                return row.back().error;
        }
    }
}

Connection& connection()
{
    static Connection c;
    if (!c.isOpen())
        c.open(QStringLiteral("Provider=MSDASQL;Driver=" VELUNDA_FAKE_ODBC_DRIVER));
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const FakeOdbcScript script = scriptOf(input);
    std::vector<std::vector<Outcome>> outcomes;
    const std::optional<QString> expected = expectedError(script, outcomes);

    Dataset ds(QStringLiteral("ADOFalso"), &connection());
    ds.setSql({units(fakeOdbcStatement(script))});
    QString error;
    try {
        ds.open();
    } catch (const Error& e) {
        error = e.text();
    }
    if (!ds.isOpen()) {
        // A decimal text that is not plain digits may be refused with its own text.
        bool allowed = false;
        for (const auto& row : outcomes)
            for (const Outcome& o : row)
                allowed = allowed || (o.kind == Outcome::Whole && o.error == error);
        FUZZ_CHECK((expected && error == *expected) || allowed,
                   QStringLiteral("error %1, expected %2").arg(error, expected.value_or(QStringLiteral("none"))));
        return 0;
    }
    FUZZ_CHECK(!expected, QStringLiteral("opened, expected the error %1").arg(*expected));
    FUZZ_CHECK(ds.fieldCount() == int(script.columns.size()), QString::number(ds.fieldCount()));
    for (std::size_t c = 0; c < script.columns.size(); ++c) {
        const Field& field = ds.field(int(c));
        FUZZ_CHECK(field.fieldName() == units(script.columns[c].name), field.fieldName());
        FUZZ_CHECK(field.dataType() == readingOf(script.columns[c]).type, field.fieldName());
    }
    FUZZ_CHECK(ds.rowCount() == int(outcomes.size()), QString::number(ds.rowCount()));
    for (std::size_t r = 0; r < outcomes.size(); ++r)
        for (std::size_t c = 0; c < script.columns.size(); ++c) {
            const std::string_view got = ds.utf8(int(r), int(c));
            const Outcome& o = outcomes[r][c];
            const QString where = QStringLiteral("row %1, column %2: %3").arg(r).arg(c).arg(hexOf(got));
            FUZZ_CHECK(ds.isNull(int(r), int(c)) == !script.rows[r][c], where);
            if (o.kind == Outcome::Whole) {
                bool plain = false;
                FUZZ_CHECK(plainInteger(got, plain) == std::string(got), where);
                continue;
            }
            FUZZ_CHECK(got == o.text, where + QStringLiteral(", expected ") + hexOf(o.text));
            std::u32string chars;
            FUZZ_CHECK(decodeUtf8(o.text, chars) && ds.text(int(r), int(c)) == utf16Of(chars), where);
        }
    return 0;
}
