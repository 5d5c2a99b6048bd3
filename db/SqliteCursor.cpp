/*
 * Reads the rows of a prepared statement that it owns and finalizes. start() takes the first step
 * early and keeps its result code in pending_; the first step() hands that code out instead of
 * stepping again, so the first row is not skipped. The value readers work on the row reached by
 * the last sqlite3_step.
 */
#include "SqliteCursor.h"

#include "Error.h"
#include "Utf8Text.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// numeric(p), numeric(p,0) or decimal(p,0) up to 18 digits: an exact 64-bit integer, as SQL Server's are read.
bool isExactInteger(const QString& decl)
{
    // Expects upper-case text. NUMERIC(10) and DECIMAL(18, 0) match, NUMERIC(10,2) does not. The
    // 18-digit limit keeps every value within 64 bits; NUMERIC(19,0) ends up as Float.
    static const QRegularExpression scaleZero(QStringLiteral(R"(^\s*(NUMERIC|DECIMAL)\s*\(\s*(\d+)\s*(,\s*0\s*)?\))"));
    const QRegularExpressionMatch m = scaleZero.match(decl);
    return m.hasMatch() && m.captured(2).toInt() <= 18;
}

}  // namespace

SqliteCursor::SqliteCursor(sqlite3_stmt* stmt) : stmt_(stmt), columns_(sqlite3_column_count(stmt)) {}

SqliteCursor::~SqliteCursor()
{
    sqlite3_finalize(stmt_);
}

QString SqliteCursor::columnName(int column) const
{
    return textFromUtf8(sqlite3_column_name(stmt_, column));
}

FieldDef SqliteCursor::columnDef(int column) const
{
    FieldDef def;
    // SQLite gives no declared type for an expression, so a computed column has empty text here
    // and becomes a String.
    const QString decl = QString::fromUtf8(sqlite3_column_decltype(stmt_, column)).toUpper();
    // The order matters: TINYINT, SMALLINT and BIGINT all contain INT, so the plain INT test must
    // follow them.
    if (decl.contains(QLatin1String("TINYINT")))
        def.type = FieldType::Word;
    else if (decl.contains(QLatin1String("SMALLINT")))
        def.type = FieldType::SmallInt;
    else if (decl.contains(QLatin1String("BIGINT")))
        def.type = FieldType::LargeInt;
    else if (decl.contains(QLatin1String("INT")))
        def.type = FieldType::Integer;
    else if (isExactInteger(decl))
        def.type = FieldType::LargeInt;
    else if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA"))
             || decl.contains(QLatin1String("DOUB")) || decl.contains(QLatin1String("NUMERIC"))
             || decl.contains(QLatin1String("DECIMAL")))
        def.type = FieldType::Float;
    else if (decl.contains(QLatin1String("DATE")) || decl.contains(QLatin1String("TIME")))
        def.type = FieldType::DateTime;
    else {
        def.type = FieldType::String;
        // VARCHAR(50) gives size 50; a length that is not a number gives 0.
        const int open = int(decl.indexOf(u'('));
        if (open >= 0)
            def.size = decl.mid(open + 1).section(u')', 0, 0).toInt();
    }
    return def;
}

void SqliteCursor::start()
{
    pending_ = sqlite3_step(stmt_);
    if (pending_ != SQLITE_ROW && pending_ != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_))));
}

bool SqliteCursor::step()
{
    int rc;
    // SQLite's result codes are not negative, so -1 can mark that no early step is waiting.
    if (pending_ >= 0) {
        rc = pending_;
        pending_ = -1;
    } else {
        rc = sqlite3_step(stmt_);
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw Error(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_))));
}

Cursor::Kind SqliteCursor::kind(int column)
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Float;
    // Blobs are reported as text too.
    default:
        return Kind::Text;
    }
}

std::int64_t SqliteCursor::integer(int column)
{
    return sqlite3_column_int64(stmt_, column);
}

double SqliteCursor::real(int column)
{
    return sqlite3_column_double(stmt_, column);
}

std::string_view SqliteCursor::text(int column)
{
    // The text is fetched before its byte count because fetching may convert the value and change
    // its length. The view points into SQLite's memory and is good only until the next step or
    // conversion of that column.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}
