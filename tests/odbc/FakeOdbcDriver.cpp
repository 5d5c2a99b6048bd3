// A fake ODBC driver for the tests, loaded by unixODBC from its path (Driver=…/velunda_fake_odbc.so):
// each statement's text is a script (FakeOdbcScript.h) of the columns, cells and failure it
// answers with. It hands out what a driver may: texts in pieces, lengths or SQL_NO_TOTAL,
// numbers converted from its texts or refused with SQLSTATE 22018 or 22003, diagnostics in UTF-16.
#include "FakeOdbcScript.h"

#include <charconv>
#include <cstring>
#include <sqlext.h>

namespace {

// Both texts are kept as UTF-16 units, so copyUnits hands them out with no conversion.
struct Diagnostic {
    std::u16string state;
    std::u16string message;
};

// The base of every handle given out: a plain Handle for environments and connections, a Statement
// for statements. SQLGetDiagRecW can therefore read the diagnostics without looking at the handle
// type.
struct Handle {
    std::vector<Diagnostic> diagnostics;
};

struct Statement : Handle {
    FakeOdbcScript script;
    std::size_t next = 0;  // the row the next fetch reads
    // An entry is empty until SQLGetData first reads that column as text. That tells an empty text
    // not yet read, which still succeeds once, from one already handed out, which gives
    // SQL_NO_DATA.
    std::vector<std::optional<std::size_t>> delivered;  // bytes of each text of the row handed out
};

// Adds the record and gives the return code in one step, so an entry point can end with it. On a
// statement the record stays readable until the next call that goes through called().
SQLRETURN fail(Handle* h, const char16_t* state, std::u16string message)
{
    h->diagnostics.push_back({state, std::move(message)});
    return SQL_ERROR;
}

Handle* handleOf(SQLHANDLE h)
{
    return static_cast<Handle*>(h);
}

Statement* statementOf(SQLHSTMT h)
{
    return static_cast<Statement*>(h);
}

// A statement at the start of a call: the diagnostics of the call before are gone.
Statement* called(SQLHSTMT h)
{
    Statement* s = statementOf(h);
    s->diagnostics.clear();
    return s;
}

// Copies UTF-16 units into a buffer of `room` units, cut and NUL-ended; whether it all fitted.
bool copyUnits(std::u16string_view text, SQLWCHAR* out, std::size_t room)
{
    // With no buffer, or no room, nothing is written and the result is false.
    if (out && room > 0) {
        // One unit is kept for the NUL: "ABCDE" into a room of 4 gives "ABC" and the NUL.
        const std::size_t n = std::min(text.size(), room - 1);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = text[i];
        out[n] = 0;
    }
    // Strictly less, because the NUL needs a place too: five units fit a room of 6 but not of 5.
    return out && text.size() < room;
}

template <class T>
SQLRETURN converted(Statement* s, const std::string& text, SQLPOINTER target, SQLLEN* indicator)
{
    T value{};
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and skips neither blanks nor a plus sign, so the text must be
    // the bare number.
    const auto r = std::from_chars(text.data(), end, value);
    // Range is tested first, since such a text is well formed: 9223372036854775808 as a 64-bit
    // integer is 22003, not 22018.
    if (r.ec == std::errc::result_out_of_range)
        return fail(s, u"22003", u"[Velunda][Fake] Numeric value out of range");
    // The whole text must be used up. "12.50" read as an integer stops at the point, and an empty
    // text has no number at all; both give 22018.
    if (r.ec != std::errc() || r.ptr != end)
        return fail(s, u"22018", u"[Velunda][Fake] Invalid character value for the conversion");
    // Copied as bytes, so the target needs no particular alignment.
    std::memcpy(target, &value, sizeof value);
    if (indicator)
        *indicator = sizeof value;
    return SQL_SUCCESS;
}

}  // namespace

extern "C" {

// A new statement has an empty script, so it reports no columns and has no rows until a script is
// executed.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out)
{
    *out = type == SQL_HANDLE_STMT ? static_cast<Handle*>(new Statement) : new Handle;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h)
{
    // The type must be the one given at allocation: Handle has no virtual destructor, so a
    // Statement has to be deleted as a Statement.
    if (type == SQL_HANDLE_STMT)
        delete statementOf(h);
    else
        delete handleOf(h);
    return SQL_SUCCESS;
}

// Accepts every option and changes nothing: the script and the row position stay until the next
// SQLExecDirectW.
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT, SQLUSMALLINT)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC h, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, SQLINTEGER*)
{
    // The one attribute answered is whether the connection is dead, and the answer is that it is
    // not.
    if (attribute != SQL_ATTR_CONNECTION_DEAD)
        return fail(handleOf(h), u"HYC00", u"[Velunda][Fake] Optional feature not implemented");
    *static_cast<SQLUINTEGER*>(value) = SQL_CD_FALSE;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

// Takes any connection string and hands it back as the completed one.
SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out, SQLSMALLINT outRoom,
                                    SQLSMALLINT* outLength, SQLUSMALLINT)
{
    std::u16string text;
    // SQL_NTS means the text runs to its NUL; otherwise exactly inLength units are read.
    for (SQLSMALLINT i = 0; inLength == SQL_NTS ? in[i] != 0 : i < inLength; ++i)
        text += char16_t(in[i]);
    // A negative room becomes 0 before the cast, which would otherwise turn it into a huge size.
    copyUnits(text, out, std::size_t(std::max<SQLSMALLINT>(outRoom, 0)));
    if (outLength)
        *outLength = SQLSMALLINT(text.size());
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

// Bound parameters have no effect, as the answer depends on the statement's text alone.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                                   SQLPOINTER, SQLLEN, SQLLEN*)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT h, SQLWCHAR* text, SQLINTEGER length)
{
    Statement* s = called(h);
    std::u16string statement;
    for (SQLINTEGER i = 0; length == SQL_NTS ? text[i] != 0 : i < length; ++i)
        statement += char16_t(text[i]);
    // Parsed before the statement is touched: a text that is no script leaves the former script
    // and position in place.
    std::optional<FakeOdbcScript> script = fakeOdbcScript(statement);
    if (!script)
        return fail(s, u"42000", u"[Velunda][Fake] The statement is not a script");
    // Stored before the failure is looked at, because the failure and its message are part of the
    // script.
    s->script = std::move(*script);
    s->next = 0;
    if (s->script.failure == FakeOdbcScript::Failure::AtExecute)
        return fail(s, u"HY000", s->script.message);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT* count)
{
    *count = SQLSMALLINT(statementOf(h)->script.columns.size());
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT)
{
    return SQL_NO_DATA;
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT h, SQLUSMALLINT number, SQLWCHAR* name, SQLSMALLINT nameRoom,
                                  SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                  SQLSMALLINT* nullable)
{
    Statement* s = called(h);
    // Columns count from 1, so 0 is refused here and number - 1 below is a valid index.
    if (number < 1 || number > s->script.columns.size())
        return fail(s, u"07009", u"[Velunda][Fake] Invalid descriptor index");
    const FakeOdbcColumn& c = s->script.columns[number - 1];
    // A name that is cut still reports its full length, so the caller can ask again with more
    // room: 301 units into a room of 256 give 255 units and the length 301.
    const bool whole = copyUnits(c.name, name, std::size_t(std::max<SQLSMALLINT>(nameRoom, 0)));
    if (nameLength)
        *nameLength = SQLSMALLINT(c.name.size());
    if (type)
        *type = c.type;
    if (size)
        *size = c.size;
    if (digits)
        *digits = c.digits;
    if (nullable)
        *nullable = SQL_NULLABLE;
    return whole ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT h)
{
    Statement* s = called(h);
    const FakeOdbcScript& script = s->script;
    // Tested before the end of the rows, so a failingRow equal to the number of rows fails after
    // the last one. The position does not move on failure, so fetching again fails again.
    if (script.failure == FakeOdbcScript::Failure::AtFetch && s->next == script.failingRow)
        return fail(s, u"HY000", script.message);
    if (s->next >= script.rows.size())
        return SQL_NO_DATA;
    // From here on next is one past the current row, which is why SQLGetData reads row next - 1.
    ++s->next;
    // Each row starts with nothing delivered; without this, a column read in the row before would
    // answer SQL_NO_DATA.
    s->delivered.assign(script.columns.size(), std::nullopt);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER target, SQLLEN room,
                             SQLLEN* indicator)
{
    Statement* s = called(h);
    // A position of 0 means that no row has been fetched since the statement was executed.
    if (s->next == 0 || number < 1 || number > s->script.columns.size())
        return fail(s, u"07009", u"[Velunda][Fake] Invalid descriptor index");
    const std::optional<std::string>& cell = s->script.rows[s->next - 1][number - 1];
    if (!cell) {
        *indicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    // Only SQL_C_CHAR goes on to the reading in pieces below. Numbers are converted whole on every
    // call and leave delivered alone.
    switch (cType) {
    case SQL_C_SBIGINT:
        return converted<std::int64_t>(s, *cell, target, indicator);
    case SQL_C_DOUBLE:
        return converted<double>(s, *cell, target, indicator);
    case SQL_C_CHAR:
        break;
    default:
        return fail(s, u"HY003", u"[Velunda][Fake] Invalid application buffer type");
    }
    std::optional<std::size_t>& done = s->delivered[number - 1];
    if (done && *done >= cell->size())
        return SQL_NO_DATA;
    const std::size_t from = done.value_or(0);
    const std::size_t left = cell->size() - from;
    // One byte of the room is for the NUL. A text of 256 bytes in a room of 256 takes two calls:
    // 255 bytes with 01004, then the last one.
    const std::size_t n = room > 0 ? std::min(left, std::size_t(room) - 1) : 0;
    if (room > 0) {
        std::memcpy(target, cell->data() + from, n);
        static_cast<char*>(target)[n] = '\0';
    }
    done = from + n;
    // The indicator tells what was left before this call, this piece included: 256, then 1 in that
    // case. With noTotal only a cut piece gives SQL_NO_TOTAL; the last piece still tells its
    // length.
    const bool whole = n == left;
    *indicator = whole || !s->script.columns[number - 1].noTotal ? SQLLEN(left) : SQL_NO_TOTAL;
    if (whole)
        return SQL_SUCCESS;
    s->diagnostics.push_back({u"01004", u"[Velunda][Fake] String data, right truncated"});
    return SQL_SUCCESS_WITH_INFO;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE h, SQLSMALLINT record, SQLWCHAR* state, SQLINTEGER* native,
                                 SQLWCHAR* text, SQLSMALLINT room, SQLSMALLINT* length)
{
    const std::vector<Diagnostic>& diagnostics = handleOf(h)->diagnostics;
    // Records count from 1, and reading one does not remove it; SQL_NO_DATA ends the caller's
    // loop.
    if (record < 1 || std::size_t(record) > diagnostics.size())
        return SQL_NO_DATA;
    const Diagnostic& d = diagnostics[std::size_t(record) - 1];
    // Six units hold the five of an SQLSTATE and the NUL.
    copyUnits(d.state, state, 6);
    if (native)
        *native = 0;
    if (length)
        *length = SQLSMALLINT(d.message.size());
    return copyUnits(d.message, text, std::size_t(std::max<SQLSMALLINT>(room, 0))) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

// Only the number of records: unixODBC asks for it, and takes a failure for "not kept" otherwise.
SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT, SQLHANDLE h, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                   SQLSMALLINT, SQLSMALLINT*)
{
    if (record != 0 || field != SQL_DIAG_NUMBER)
        return SQL_ERROR;
    *static_cast<SQLINTEGER*>(value) = SQLINTEGER(handleOf(h)->diagnostics.size());
    return SQL_SUCCESS;
}

}  // extern "C"
