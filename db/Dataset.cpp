#include "Dataset.h"

#include "Connection.h"
#include "DatasetObserver.h"
#include "ParamScanner.h"

#include <algorithm>
#include <charconv>

namespace {

// Byte length of the first `chars` characters of UTF-8 text.
size_t utf8Prefix(std::string_view s, int chars)
{
    size_t i = 0;
    for (int n = 0; n < chars && i < s.size(); ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

std::int64_t parseInteger(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc()) {
        double d = 0;
        std::from_chars(s.data(), s.data() + s.size(), d);
        v = static_cast<std::int64_t>(d);
    }
    return v;
}

std::int64_t narrow(std::int64_t v, FieldType type)
{
    switch (type) {
    case FieldType::Integer: return static_cast<std::int32_t>(v);
    case FieldType::SmallInt: return static_cast<std::int16_t>(v);
    case FieldType::Word: return static_cast<std::uint16_t>(v);
    default: return v;
    }
}

// Whether a parameter value fits the type it travels as (Word: a byte parameter).
bool fitsParam(std::int64_t v, FieldType type)
{
    switch (type) {
    case FieldType::SmallInt: return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::Word: return v >= 0 && v <= UINT8_MAX;
    default: return v >= INT32_MIN && v <= INT32_MAX;
    }
}

}  // namespace

Dataset::Dataset(QString name, Connection* connection)
    : name_(std::move(name)), connection_(connection)
{
}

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
    return params_.value(name.toUpper(), std::nullopt);
}

void Dataset::declareParam(const QString& name, FieldType type)
{
    paramTypes_[name.toUpper()] = type;
}

void Dataset::declareFields(const std::vector<FieldDef>& defs)
{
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
    if (open_)
        return;
    BoundParams bound;
    for (const QString& n : paramNames_) {
        const FieldType type = paramTypes_.value(n, FieldType::Integer);
        const std::optional<std::int64_t> value = params_.value(n, std::nullopt);
        if (value && !fitsParam(*value, type))
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(*value));
        bound.push_back({n, value, type});
    }
    std::unique_ptr<Cursor> cursor = connection_->execute(sqlText(), bound);
    fetch(*cursor);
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
    while (cursor.step()) {
        for (size_t f = 0; f < nf; ++f) {
            const int col = source[f];
            const Cursor::Kind kind = cursor.kind(col);
            Cell cell;
            if (kind != Cursor::Kind::Null) {
                std::string_view text;
                const FieldType type = types[f];
                if (type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::Word
                    || type == FieldType::LargeInt) {
                    std::int64_t v = kind == Cursor::Kind::Integer ? cursor.integer(col)
                        : kind == Cursor::Kind::Float ? static_cast<std::int64_t>(cursor.real(col))
                                                      : parseInteger(cursor.text(col));
                    v = narrow(v, type);
                    const auto r = std::to_chars(number, number + sizeof number, v);
                    text = std::string_view(number, size_t(r.ptr - number));
                } else {
                    text = cursor.text(col);
                    if (type == FieldType::String && sizes[f] > 0 && text.size() > size_t(sizes[f]))
                        text = text.substr(0, utf8Prefix(text, sizes[f]));
                }
                cell.offset = static_cast<std::uint32_t>(arena.size());
                cell.length = static_cast<std::int32_t>(text.size());
                arena.append(text.data(), text.size());
            }
            cells.push_back(cell);
        }
        ++rows;
    }
    cells.trim();
    arena.trim();
    cells_ = std::move(cells);
    arena_ = std::move(arena);
    rows_ = rows;
}

void Dataset::close()
{
    if (!open_)
        return;
    open_ = false;
    rows_ = 0;
    current_ = -1;
    eof_ = bof_ = true;
    GrowingArray<Cell>().swap(cells_);
    GrowingArray<char>().swap(arena_);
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
        if (!isNull(r, f) && utf8(r, f) == k) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

QString Dataset::text(int row, int field) const
{
    const std::string_view s = utf8(row, field);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

void Dataset::addObserver(DatasetObserver* observer)
{
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Dataset::removeObserver(DatasetObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Dataset::disableControls()
{
    if (disabled_++ == 0) {
        rowWhenDisabled_ = current_;
        missedReset_ = false;
    }
}

void Dataset::enableControls()
{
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
        missedReset_ = missedReset_ || event != DatasetEvent::Scrolled;
        return;
    }
    const std::vector<DatasetObserver*> observers = observers_;
    for (DatasetObserver* o : observers)
        o->datasetEvent(*this, event);
}
