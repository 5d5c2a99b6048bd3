/*
 * Runs a dataset's statement, keeps the whole result in memory as text, and moves a current row
 * over it. Changing the statement closes the dataset and works out its parameter names again.
 * open() then checks the parameter values, executes the text and lets fetch() copy the non-null
 * cells as UTF-8 into one arena, found again by an offset and a length per cell. Navigation after
 * that only changes the row number and the two end flags, and it finishes in notify(), which holds
 * events back while controls are disabled.
 */
#include "Dataset.h"

#include "Connection.h"
#include "DatasetObserver.h"
#include "ParamScanner.h"
#include "PlantedSlowdown.h"
#include "Utf8Prefix.h"
#include "Utf8Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

Error notAnInteger(std::string_view text)
{
    return Error(QStringLiteral("'%1' is not a valid integer value").arg(textFromUtf8(text)));
}

Error notAnInteger(double value)
{
    char shortest[32];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, value);
    return notAnInteger(std::string_view(shortest, size_t(r.ptr - shortest)));
}

bool inRange(std::int64_t v, FieldType type)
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

// A whole number held exactly by a double: |v| below 2^53.
std::optional<std::int64_t> wholeNumber(double d)
{
    constexpr double exact = 9007199254740992.0;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The range must be settled before the cast, because converting a double outside the 64-bit
    // range is undefined.
    if (!(d > -exact && d < exact) || std::trunc(d) != d)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// A decimal integer, blanks around it allowed, or a number written with a fraction or an
// exponent whose value is a whole number ("12.0", "1e3"); nullopt for anything else.
std::optional<std::int64_t> integerOfText(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    std::string_view digits = s;
    // from_chars takes a leading minus but no plus, so the plus is removed here. The second sign
    // check keeps "+-5" from being read as -5.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
            return std::nullopt;
    }
    if (digits.empty())
        return std::nullopt;
    std::int64_t v = 0;
    const char* end = digits.data() + digits.size();
    auto r = std::from_chars(digits.data(), end, v);
    // Success needs the whole text used up: "12.0" stops at the point and "1e3" at the e, so both
    // go on to the floating-point parse below.
    if (r.ec == std::errc() && r.ptr == end)
        return v;
    // Digits beyond 64 bits end here, even when an exponent after them would bring the value back
    // into range.
    if (r.ec == std::errc::result_out_of_range)
        return std::nullopt;
    double d = 0;
    const auto f = std::from_chars(digits.data(), end, d);
    if (f.ec != std::errc() || f.ptr != end)
        return std::nullopt;
    // Refuses "12.5", and also "inf" and "nan", which from_chars accepts as doubles.
    return wholeNumber(d);
}

// The value of a cell read into an integer field; the field's conversion error for a value
// that is not a whole number or does not fit the field's type.
std::int64_t integerCell(Cursor& cursor, int column, Cursor::Kind kind, FieldType type)
{
    switch (kind) {
    case Cursor::Kind::Integer: {
        const std::int64_t v = cursor.integer(column);
        if (!inRange(v, type)) {
            char decimal[24];
            const auto r = std::to_chars(decimal, decimal + sizeof decimal, v);
            throw notAnInteger(std::string_view(decimal, size_t(r.ptr - decimal)));
        }
        return v;
    }
    case Cursor::Kind::Float: {
        const double d = cursor.real(column);
        const std::optional<std::int64_t> v = wholeNumber(d);
        if (!v || !inRange(*v, type))
            throw notAnInteger(d);
        return *v;
    }
    default: {
        const std::string_view text = cursor.text(column);
        const std::optional<std::int64_t> v = integerOfText(text);
        if (!v || !inRange(*v, type))
            throw notAnInteger(text);
        return *v;
    }
    }
}

// Whether a parameter value fits the type it travels as (Word: a byte parameter).
bool fitsParam(std::int64_t v, FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
        return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::Word:
        // Narrower than inRange(), which lets a Word field hold up to 65535: 300 can be read from
        // a result but not sent as a parameter.
        return v >= 0 && v <= UINT8_MAX;
    default:
        return v >= INT32_MIN && v <= INT32_MAX;
    }
}

}  // namespace

// The connection is not owned; it must still exist whenever open() is called.
Dataset::Dataset(QString name, Connection* connection) : name_(std::move(name)), connection_(connection) {}

Dataset::~Dataset() = default;

void Dataset::clearSql()
{
    lines_.clear();
    sqlChanged();
}

void Dataset::addSql(const QString& line)
{
    lines_ << line;
    sqlChanged();
}

void Dataset::setSql(const QStringList& lines)
{
    lines_ = lines;
    sqlChanged();
}

QString Dataset::sqlText() const
{
    return lines_.join(QStringLiteral("\r\n"));
}

// Values and nulls survive only for names still in the text. Replacing the statement with setSql()
// therefore keeps the parameters common to both texts, while clearSql() followed by addSql() drops
// them at the empty stage. Types from declareParam() are left alone.
void Dataset::sqlChanged()
{
    close();
    paramNames_ = ::paramNames(sqlText());
    for (auto it = params_.begin(); it != params_.end();) {
        if (paramNames_.contains(it.key()))
            ++it;
        else
            it = params_.erase(it);
    }
}

void Dataset::setParam(const QString& name, std::int64_t value)
{
    const QString key = name.toUpper();
    if (!paramNames_.contains(key))
        throw Error(name_ + QStringLiteral(": Parâmetro '%1' não encontrado").arg(name));
    // Neither checks the range nor runs the query again: open() does the check, and an open
    // dataset shows the new value only after close() and open().
    params_[key] = value;
}

void Dataset::setParamNull(const QString& name)
{
    const QString key = name.toUpper();
    if (!paramNames_.contains(key))
        throw Error(name_ + QStringLiteral(": Parâmetro '%1' não encontrado").arg(name));
    params_[key] = std::nullopt;
}

std::optional<std::int64_t> Dataset::param(const QString& name) const
{
    // An unknown name, a parameter not yet set and one set to null all give nullopt.
    return params_.value(name.toUpper(), std::nullopt);
}

void Dataset::declareParam(const QString& name, FieldType type)
{
    paramTypes_[name.toUpper()] = type;
}

void Dataset::declareFields(const std::vector<FieldDef>& defs)
{
    // Must come before the fields change, since cells are located by the number of fields per row.
    close();
    fields_.clear();
    for (const FieldDef& d : defs)
        fields_.emplace_back(this, int(fields_.size()), d);
    declared_ = true;
}

Field* Dataset::findField(const QString& name)
{
    for (Field& f : fields_)
        if (f.fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw Error(name_ + QStringLiteral(": Field '%1' not found").arg(name));
}

void Dataset::open()
{
    // Opening an open dataset does not refresh it.
    if (open_)
        return;
    BoundParams bound;
    for (const QString& n : paramNames_) {
        const FieldType type = paramTypes_.value(n, FieldType::Integer);
        // A parameter without a value is bound as null.
        const std::optional<std::int64_t> value = params_.value(n, std::nullopt);
        if (value && !fitsParam(*value, type))
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(*value));
        bound.push_back({n, value, type});
    }
    std::unique_ptr<Cursor> cursor = connection_->execute(sqlText(), bound);
    fetch(*cursor);
    // Set only after execute and fetch have succeeded, so an exception from either leaves the
    // dataset closed and sends no event.
    open_ = true;
    current_ = rows_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_ == 0;
    notify(DatasetEvent::Opened);
}

void Dataset::fetch(Cursor& cursor)
{
    const int columns = cursor.columnCount();
    std::vector<int> source;  // result column of each field
    // Declared fields are matched by name, so column order is free: fields B, A over a result A, B
    // give source 1, 0. The first of several columns with the same name wins, extra columns are
    // ignored, and a missing one throws before any row is read.
    if (declared_) {
        for (const Field& f : fields_) {
            int found = -1;
            for (int c = 0; c < columns && found < 0; ++c)
                if (cursor.columnName(c).compare(f.fieldName(), Qt::CaseInsensitive) == 0)
                    found = c;
            if (found < 0)
                throw Error(name_ + QStringLiteral(": Field '%1' not found").arg(f.fieldName()));
            source.push_back(found);
        }
    } else {
        fields_.clear();
        for (int c = 0; c < columns; ++c) {
            FieldDef def = cursor.columnDef(c);
            def.name = cursor.columnName(c);
            fields_.emplace_back(this, c, def);
            source.push_back(c);
        }
    }

    GrowingArray<Cell> cells;
    GrowingArray<char> arena;
    const size_t nf = fields_.size();
    std::vector<FieldType> types(nf);
    std::vector<int> sizes(nf);
    for (size_t f = 0; f < nf; ++f) {
        types[f] = fields_[f].dataType();
        sizes[f] = fields_[f].size();
    }
    int rows = 0;
    char number[32];
    std::string repaired;  // a text that was not valid UTF-8, made valid
    while (cursor.step()) {
        for (size_t f = 0; f < nf; ++f) {
            const int col = source[f];
            const Cursor::Kind kind = cursor.kind(col);
            // Starts with length -1, which a null keeps. An empty text gets length 0, so only
            // isNull() tells the two apart.
            Cell cell;
            if (kind != Cursor::Kind::Null) {
                std::string_view text;
                const FieldType type = types[f];
                if (type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::Word
                    || type == FieldType::LargeInt) {
                    // Integers are stored in plain decimal form whatever the cursor delivered:
                    // "12.0" becomes "12".
                    const std::int64_t v = integerCell(cursor, col, kind, type);
                    const auto r = std::to_chars(number, number + sizeof number, v);
                    text = std::string_view(number, size_t(r.ptr - number));
                } else {
                    text = cursor.text(col);
                    if (!isValidUtf8(text)) {
                        // The view points into repaired, so it must reach the arena before the
                        // next invalid text overwrites that string.
                        repaired = validUtf8(text);
                        text = repaired;
                    }
                    // Comparing bytes is enough to skip short texts, as a text never has more
                    // characters than bytes.
                    if (type == FieldType::String && sizes[f] > 0 && text.size() > size_t(sizes[f]))
                        text = text.substr(0, utf8Prefix(text, sizes[f]));
                }
                // Checked before the narrowing casts below: one text must fit a signed 32-bit
                // length, and the arena's end a 32-bit offset.
                if (text.size() > size_t(INT32_MAX) || arena.size() + text.size() > size_t(UINT32_MAX))
                    throw tooLarge();
                cell.offset = static_cast<std::uint32_t>(arena.size());
                cell.length = static_cast<std::int32_t>(text.size());
                arena.append(text.data(), text.size());
            }
            // Nulls are stored too, so each row takes exactly nf cells: with 3 fields, row 2 field
            // 1 is cell 2 * 3 + 1 = 7.
            cells.push_back(cell);
        }
        VELUNDA_PLANTED_SLOWDOWN("VELUNDA_SLOW_DATASET_ROW_NS");
        ++rows;
    }
    cells.trim();
    arena.trim();
    // The members are replaced only after the last row, so a failure midway leaves no partial
    // result in them.
    cells_ = std::move(cells);
    arena_ = std::move(arena);
    rows_ = rows;
}

void Dataset::close()
{
    if (!open_)
        return;
    // State is reset before the event goes out, so observers already see a closed dataset. Cell
    // views and Row objects taken earlier are no longer valid.
    open_ = false;
    rows_ = 0;
    current_ = -1;
    eof_ = bof_ = true;
    GrowingArray<Cell>().swap(cells_);
    GrowingArray<char>().swap(arena_);
    // Pointers and references to undeclared fields end here; declared fields stay usable.
    if (!declared_)
        fields_.clear();
    notify(DatasetEvent::Closed);
}

void Dataset::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

Error Dataset::tooLarge() const
{
    return Error(name_
                 + QStringLiteral(": o resultado da consulta passa de 4 GiB de texto e não pode ser carregado. "
                                  "Restrinja os filtros e consulte de novo."));
}

Error Dataset::closedError() const
{
    return Error(name_ + QStringLiteral(": Cannot perform this operation on a closed dataset"));
}

void Dataset::checkOpen() const
{
    if (!open_)
        throw closedError();
}

int Dataset::recordCount() const
{
    checkOpen();
    return rows_;
}

void Dataset::first()
{
    checkOpen();
    current_ = rows_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_ == 0;
    notify(DatasetEvent::Scrolled);
}

void Dataset::last()
{
    checkOpen();
    current_ = rows_ - 1;
    // Set at once although the last row is current, so a loop that runs until eof() must start
    // from first(), not from here.
    eof_ = true;
    bof_ = rows_ == 0;
    notify(DatasetEvent::Scrolled);
}

void Dataset::next()
{
    checkOpen();
    if (current_ + 1 < rows_) {
        ++current_;
        bof_ = false;
        eof_ = false;
    } else {
        // The row stays on the last one, and eof comes only with the step past it. With 2 rows,
        // the first call moves to row 1 and the second sets eof, so a loop until eof() visits
        // both.
        eof_ = true;
    }
    notify(DatasetEvent::Scrolled);
}

void Dataset::prior()
{
    checkOpen();
    if (current_ > 0) {
        --current_;
        eof_ = false;
        bof_ = false;
    } else {
        bof_ = true;
    }
    notify(DatasetEvent::Scrolled);
}

void Dataset::moveTo(int row)
{
    checkOpen();
    if (rows_ == 0)
        return;
    // Out-of-range rows are clamped: with 5 rows, 9 gives 4 and -1 gives 0. Both flags are cleared
    // even on the first or last row.
    current_ = std::clamp(row, 0, rows_ - 1);
    bof_ = eof_ = false;
    notify(DatasetEvent::Scrolled);
}

bool Dataset::locate(const QString& fieldName, const QString& keyText)
{
    checkOpen();
    const int f = fieldByName(fieldName).index();
    const QByteArray key = keyText.toUtf8();
    const std::string_view k(key.constData(), size_t(key.size()));
    for (int r = 0; r < rows_; ++r) {
        // Compares bytes exactly, so case and blanks count and "07" does not find an integer 7. An
        // empty key matches empty texts but not nulls. Without a match the current row stays and
        // no event is sent.
        if (!isNull(r, f) && utf8(r, f) == k) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

QString Dataset::text(int row, int field) const
{
    return textFromUtf8(utf8(row, field));
}

void Dataset::addObserver(DatasetObserver* observer)
{
    // Adding an observer twice has no effect, so it gets each event once. Observers are not owned
    // and must be removed before they are destroyed.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Dataset::removeObserver(DatasetObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Dataset::disableControls()
{
    // Calls nest, and only the outermost one records the row to compare with later.
    if (disabled_++ == 0) {
        rowWhenDisabled_ = current_;
        missedReset_ = false;
    }
}

void Dataset::enableControls()
{
    // Ignores a call without a matching disableControls() and waits for the outermost one. The
    // count is already 0 when notify() runs, so the event is delivered.
    if (disabled_ == 0 || --disabled_ > 0)
        return;
    if (missedReset_)
        notify(DatasetEvent::Resynced);
    else if (current_ != rowWhenDisabled_)
        notify(DatasetEvent::Scrolled);
}

void Dataset::notify(DatasetEvent event)
{
    if (disabled_ > 0) {
        // A missed scroll is not recorded, because enableControls() finds it by comparing rows.
        missedReset_ = missedReset_ || event != DatasetEvent::Scrolled;
        return;
    }
    // Iterates over a copy so that observers may add or remove themselves during the event. One
    // removed midway is still called in this round and must live until it ends.
    const std::vector<DatasetObserver*> observers = observers_;
    for (DatasetObserver* o : observers)
        o->datasetEvent(*this, event);
}
