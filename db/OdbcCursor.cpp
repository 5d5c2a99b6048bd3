/*
 * Runs one statement on an ODBC handle and hands out its rows one at a time. run binds the
 * parameters, executes and calls describe, which settles for each column the field type and the C
 * type it is fetched as. step then fetches a row and reads its columns into the Column records,
 * and kind, integer, real and text answer from those without going back to the driver. So run
 * comes before step, and a value holds only until the next step.
 */
#include "OdbcCursor.h"

#include "OdbcDiagnostics.h"

#include <charconv>
#include <sqlext.h>

// The casts between SQLWCHAR and Qt's UTF-16 text below rely on equal widths; with a 32-bit
// SQLWCHAR they would misread both statements and column names.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 16-bit SQLWCHAR");

namespace {

// SQL Server's time(n) as the FreeTDS driver reports it.
constexpr SQLSMALLINT sqlServerTime = -154;

// Exact numbers are read as the driver's decimal text: an integer when the scale is 0 and the
// value fits 64 bits, else the text itself; never through a double.
bool isExactDecimal(SQLSMALLINT type)
{
    return type == SQL_NUMERIC || type == SQL_DECIMAL;
}

FieldDef fieldDef(SQLSMALLINT type, SQLULEN size, SQLSMALLINT scale)
{
    FieldDef def;
    switch (type) {
    case SQL_INTEGER:
        def.type = FieldType::Integer;
        break;
    case SQL_SMALLINT:
        def.type = FieldType::SmallInt;
        break;
    case SQL_TINYINT:
    case SQL_BIT:
        def.type = FieldType::Word;
        break;
    case SQL_BIGINT:
        def.type = FieldType::LargeInt;
        break;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        def.type = FieldType::Float;
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Any 18-digit integer fits 64 bits, but a 19-digit one may not. So numeric(18,0) becomes
        // LargeInt, while numeric(19,0) and numeric(10,2) become Float.
        def.type = scale == 0 && size <= 18 ? FieldType::LargeInt : FieldType::Float;
        break;
    case SQL_DATETIME:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case sqlServerTime:
        def.type = FieldType::DateTime;
        break;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        // A varchar(50) gets size 50. A size of 0 or above 8000 is stored as 0, which describe
        // takes as a length not known beforehand.
        def.size = size > 0 && size <= 8000 ? int(size) : 0;
        break;
    default:
        break;  // long texts and anything else: text of any length
    }
    return def;
}

// Integer types of every width are fetched as 64 bits, so one member of Column holds them all.
// Dates fall to the default and arrive as the driver's text.
SQLSMALLINT fetchType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::LargeInt:
        return SQL_C_SBIGINT;
    case FieldType::Float:
        return SQL_C_DOUBLE;
    default:
        return SQL_C_CHAR;
    }
}

}  // namespace

OdbcCursor::OdbcCursor(SQLHSTMT stmt) : stmt_(stmt) {}

OdbcCursor::~OdbcCursor()
{
    // This runs before the members are destroyed, so the parameter buffers outlive the statement
    // that holds pointers to them.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

void OdbcCursor::run(const QString& sql, const BoundParams& params)
{
    // All buffers are made before the first is bound: the driver keeps their addresses and reads
    // them at execution, so growing the vector in the loop would leave dangling pointers.
    params_.assign(params.size(), ParamBuffer());
    for (size_t i = 0; i < params.size(); ++i) {
        ParamBuffer& buffer = params_[i];
        // For an unset value the 0 is never sent, because the indicator keeps its initial
        // SQL_NULL_DATA.
        const std::int64_t value = params[i].value.value_or(0);
        if (params[i].value)
            buffer.indicator = 0;
        SQLSMALLINT cType = SQL_C_SLONG, sqlType = SQL_INTEGER;
        SQLULEN precision = 10;
        void* target = &buffer.integer;
        switch (params[i].type) {
        case FieldType::SmallInt:
            buffer.small = SQLSMALLINT(value);
            cType = SQL_C_SSHORT, sqlType = SQL_SMALLINT, precision = 5, target = &buffer.small;
            break;
        case FieldType::Word:
            buffer.byte = SQLCHAR(value);
            cType = SQL_C_UTINYINT, sqlType = SQL_TINYINT, precision = 3, target = &buffer.byte;
            break;
        default:
            buffer.integer = SQLINTEGER(value);
            break;
        }
        // ODBC counts parameters from 1, so params[0] goes to the first marker and the vector must
        // follow the order of the markers.
        checkOdbc(SQLBindParameter(stmt_, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, precision, 0, target, 0,
                                   &buffer.indicator),
                  SQL_HANDLE_STMT, stmt_, QStringLiteral("ODBC: não foi possível ligar um parâmetro"));
    }
    // The ODBC signature lacks const although the statement text is only input. The length passed
    // below counts UTF-16 units, not bytes.
    auto* text = const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16()));
    const SQLRETURN rc = SQLExecDirectW(stmt_, text, SQLINTEGER(sql.size()));
    // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that touched no rows, which is no
    // failure.
    if (rc != SQL_NO_DATA)
        checkOdbc(rc, SQL_HANDLE_STMT, stmt_, QStringLiteral("ODBC: a instrução falhou"));
    describe();
}

void OdbcCursor::describe()
{
    SQLSMALLINT count = 0;
    // Row counts of statements before the query come first: skip to the first result with columns.
    for (;;) {
        checkOdbc(SQLNumResultCols(stmt_, &count), SQL_HANDLE_STMT, stmt_,
                  QStringLiteral("ODBC: não foi possível ler as colunas do resultado"));
        if (count > 0)
            break;
        const SQLRETURN rc = SQLMoreResults(stmt_);
        // No result has columns, so columns_ stays empty: columnCount gives 0 and step returns
        // false at once.
        if (rc == SQL_NO_DATA)
            return;
        checkOdbc(rc, SQL_HANDLE_STMT, stmt_, QStringLiteral("ODBC: a instrução falhou"));
    }
    columns_.resize(size_t(count));
    for (SQLSMALLINT c = 0; c < count; ++c) {
        Column& column = columns_[size_t(c)];
        std::u16string name(128, u'\0');
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        for (;;) {
            checkOdbc(SQLDescribeColW(stmt_, SQLUSMALLINT(c + 1), reinterpret_cast<SQLWCHAR*>(name.data()),
                                      SQLSMALLINT(name.size()), &nameLength, &type, &size, &digits, &nullable),
                      SQL_HANDLE_STMT, stmt_, QStringLiteral("ODBC: não foi possível ler as colunas do resultado"));
            // nameLength is the full length even when the name was cut. A name of 200 characters
            // does not fit 128, so the buffer grows to 201, with room for the terminator, and the
            // second call gets it whole.
            if (size_t(nameLength) < name.size())
                break;
            name.resize(size_t(nameLength) + 1);
        }
        column.name = QStringView(name.data(), nameLength).toString();  // exactly: no byte order mark taken
        column.def = fieldDef(type, size, digits);
        column.def.name = column.name;
        column.decimal = isExactDecimal(type);
        // Decimals are fetched as text even when their field type is Float, so no digit is lost on
        // the way.
        column.cType = column.decimal ? SQL_C_CHAR : fetchType(column.def.type);
        // Four bytes per character plus the terminator: size 50 starts with 201 bytes, size 8000
        // is capped at 8192. This is only a first guess, since readText grows the buffer when a
        // value needs more.
        const size_t expected = column.def.size > 0 ? size_t(column.def.size) * 4 + 1 : 256;
        column.buffer.resize(std::min<size_t>(expected, 8192));
    }
}

bool OdbcCursor::step()
{
    // Fetching on a statement without a result set is an error in ODBC, so the driver is not
    // asked.
    if (columns_.empty())
        return false;
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA)
        return false;
    checkOdbc(rc, SQL_HANDLE_STMT, stmt_, QStringLiteral("ODBC: não foi possível buscar uma linha"));
    // Drivers hand out columns in ascending order only, so every column is read here.
    for (size_t c = 0; c < columns_.size(); ++c)
        read(c);
    return true;
}

void OdbcCursor::read(size_t c)
{
    Column& column = columns_[c];
    const auto number = SQLUSMALLINT(c + 1);
    column.length = 0;
    if (column.cType == SQL_C_CHAR) {
        readText(column, number);
        // A decimal text that is not a 64-bit integer (empty, or past its precision) stays text: the
        // dataset gives its field's conversion error.
        column.exact = false;
        if (column.decimal && !column.null && column.def.type == FieldType::LargeInt) {
            const char* end = column.buffer.data() + column.length;
            const auto r = std::from_chars(column.buffer.data(), end, column.integer);
            // The whole text must be consumed: "1234" is exact, while "12.5" would stop at the
            // point and stay text.
            column.exact = r.ec == std::errc() && r.ptr == end;
        }
        return;
    }
    SQLLEN indicator = 0;
    void* target = column.cType == SQL_C_SBIGINT ? static_cast<void*>(&column.integer) : &column.real;
    checkOdbc(SQLGetData(stmt_, number, column.cType, target, 0, &indicator), SQL_HANDLE_STMT, stmt_,
              QStringLiteral("ODBC: não foi possível ler um valor"));
    // For NULL the driver leaves the target alone, so integer and real mean something only once
    // kind has ruled NULL out.
    column.null = indicator == SQL_NULL_DATA;
}

// Long texts arrive in pieces: each call fills the room left, the driver says how much remains.
void OdbcCursor::readText(Column& column, SQLUSMALLINT number)
{
    std::string& buffer = column.buffer;
    size_t used = 0;
    for (;;) {
        SQLLEN indicator = 0;
        // Each further piece starts at used, over the terminator that ended the piece before.
        const SQLRETURN rc = SQLGetData(stmt_, number, SQL_C_CHAR, buffer.data() + used, SQLLEN(buffer.size() - used),
                                        &indicator);
        if (rc == SQL_NO_DATA)
            break;
        checkOdbc(rc, SQL_HANDLE_STMT, stmt_, QStringLiteral("ODBC: não foi possível ler um valor"));
        if (indicator == SQL_NULL_DATA) {
            column.null = true;
            return;
        }
        // One byte of the space goes to the terminator the driver writes.
        const size_t room = buffer.size() - used - 1;
        if (indicator != SQL_NO_TOTAL && size_t(indicator) <= room) {
            used += size_t(indicator);
            break;
        }
        used += room;
        // With a 256-byte buffer and a 1000-byte text, the first call delivers 255 and reports
        // 1000. The rest is 745, the buffer grows to 1001, and the second call finds exactly 745
        // bytes of room. When the driver cannot tell the total, the buffer doubles instead.
        const size_t rest = indicator == SQL_NO_TOTAL ? buffer.size() : size_t(indicator) - room;
        buffer.resize(buffer.size() + rest);
    }
    column.null = false;
    column.length = used;
}

Cursor::Kind OdbcCursor::kind(int c)
{
    const Column& column = columns_[size_t(c)];
    if (column.null)
        return Kind::Null;
    // Decimals are decided first, because their C type is character and the line below would call
    // even an exact one text.
    if (column.decimal)
        return column.exact ? Kind::Integer : Kind::Text;
    return column.cType == SQL_C_SBIGINT ? Kind::Integer : column.cType == SQL_C_DOUBLE ? Kind::Float : Kind::Text;
}

std::string_view OdbcCursor::text(int c)
{
    Column& column = columns_[size_t(c)];
    if (column.null)
        return {};
    if (column.cType != SQL_C_CHAR) {
        // 32 characters are enough: a 64-bit integer takes at most 20, the shortest exact form of
        // a double at most 24.
        char number[32];
        const auto r = column.cType == SQL_C_SBIGINT ? std::to_chars(number, number + sizeof number, column.integer)
                                                     : std::to_chars(number, number + sizeof number, column.real);
        // Number columns are not fetched through the buffer, so it is free for the formatted text.
        // The returned view points into it and ends with the next step or the next text call on
        // this column.
        column.buffer.assign(number, r.ptr);
        column.length = column.buffer.size();
    }
    return std::string_view(column.buffer.data(), column.length);
}
