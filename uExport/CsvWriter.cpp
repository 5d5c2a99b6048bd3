#include "CsvWriter.h"

#include "AtomicFile.h"
#include "Dataset.h"
#include "DatasetWalk.h"
#include "Error.h"
#include "ExportProgress.h"
#include "Utf8.h"
#include "Windows1252.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

QString described(char32_t c)
{
    return QStringLiteral("o caractere \"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1), QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

[[noreturn]] void unencodable(const QString& where, char32_t c)
{
    throw CsvWriter::Unencodable(
        QStringLiteral("%1 contém %2, que a codificação Windows-1252 não comporta. Nada foi gravado.")
            .arg(where, described(c)));
}

constexpr std::uint64_t ones = ~std::uint64_t(0) / 255;  // 0x0101...01
constexpr std::uint64_t highs = ones * 0x80;

// Non-zero when a byte of w equals c.
std::uint64_t anyByte(std::uint64_t w, unsigned char c)
{
    const std::uint64_t x = w ^ (ones * c);
    return (x - ones) & ~x & highs;
}

template <class T>
T load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Non-zero when a byte of w may call for quoting.
[[gnu::always_inline]] inline std::uint64_t quoteMarks(std::uint64_t w, unsigned char separatorStart)
{
    return anyByte(w, '"') | anyByte(w, '\r') | anyByte(w, '\n') | anyByte(w, separatorStart);
}

// The offset of the first byte of s at or above 0x80; s holds one.
std::size_t firstHighByte(const char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i + 8 <= n && (load<std::uint64_t>(s + i) & highs) == 0)
        i += 8;
    while ((static_cast<unsigned char>(s[i]) & 0x80) == 0)
        ++i;
    return i;
}

// The file's bytes on their way, gathered in a buffer that goes to the file when full.
class Lines {
public:
    explicit Lines(AtomicFile& file) : file_(file), data_(capacity) {}

    // Room for at least n more bytes; returns where they go.
    char* room(std::size_t n)
    {
        if (used_ + n > data_.size()) {
            flush();
            if (n > data_.size())
                data_.resize(n);
        }
        return data_.data() + used_;
    }
    void advance(char* end) { used_ = std::size_t(end - data_.data()); }
    void flush()
    {
        file_.write(data_.data(), used_);
        used_ = 0;
    }

private:
    static constexpr std::size_t capacity = 1 << 16;
    AtomicFile& file_;
    std::vector<char> data_;
    std::size_t used_ = 0;
};

}  // namespace

CsvWriter::CsvWriter(const QString& separator, Encoding encoding)
    : encoding_(encoding), separatorUtf8_(separator.toStdString())
{
    if (encoding_ == Encoding::Utf8)
        separator_ = separatorUtf8_;
    else if (const std::optional<char32_t> c = Windows1252::append(separator_, separatorUtf8_))
        unencodable(QStringLiteral("O separador de colunas"), *c);
    for (const unsigned char b : {'"', '\r', '\n'})
        classes_[b] |= Quote;
    for (int b = 0x80; b < 0x100; ++b)
        classes_[std::size_t(b)] |= NotAscii;
    replacementInSeparator_ = encoding_ == Encoding::Utf8 && separatorUtf8_.find("\xEF\xBF\xBD") != std::string::npos;
    if (!separatorUtf8_.empty()) {
        separatorStart_ = static_cast<unsigned char>(separatorUtf8_.front());
        classes_[separatorStart_] |= SeparatorStart;
    }
}

inline char* CsvWriter::put(char* out, std::string_view utf8, char32_t& bad) const
{
    // Copied while looked at, in overlapping words rather than byte by byte: most values
    // are plain ASCII and go out as they are.
    const char* in = utf8.data();
    const std::size_t n = utf8.size();
    const unsigned char separatorStart = separatorStart_;  // held in a register: the stores cannot change it
    std::uint64_t quotes = 0;
    std::uint64_t high = 0;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            const auto w = load<std::uint64_t>(in + i);
            store(out + i, w);
            quotes |= quoteMarks(w, separatorStart);
            high |= w;
        }
        const auto last = load<std::uint64_t>(in + n - 8);
        store(out + n - 8, last);
        quotes |= quoteMarks(last, separatorStart);
        high = (high | last) & highs;
    } else if (n >= 4) {
        const auto first = load<std::uint32_t>(in);
        const auto last = load<std::uint32_t>(in + n - 4);
        store(out, first);
        store(out + n - 4, last);
        const std::uint64_t both = first | std::uint64_t(last) << 32;
        quotes = quoteMarks(both, separatorStart);
        high = both & highs;
    } else if (n > 0) {
        const char a = in[0], b = in[n / 2], c = in[n - 1];
        out[0] = a;
        out[n / 2] = b;
        out[n - 1] = c;
        const unsigned char found = classes_[static_cast<unsigned char>(a)] | classes_[static_cast<unsigned char>(b)]
                                    | classes_[static_cast<unsigned char>(c)];
        quotes = found & (Quote | SeparatorStart);
        high = found & NotAscii;
    }
    if (quotes == 0) {
        if (high == 0)
            return out + n;
        // Letters outside ASCII, nothing to quote: encoded from the first of them, the ASCII
        // before it being in place already.
        const std::size_t ascii = firstHighByte(in, n);
        return putUnquoted(out, utf8, ascii, bad);
    }
    unsigned char classes = 0;
    for (const char ch : utf8)
        classes |= classes_[static_cast<unsigned char>(ch)];
    if (classes == 0)
        return out + n;
    return putSpecial(out, utf8, classes, bad);
}

char* CsvWriter::encode(char* out, std::string_view utf8, char32_t& bad) const
{
    return encoding_ == Encoding::Utf8 ? Utf8::copyValid(utf8, out) : Windows1252::encode(utf8, out, bad);
}

char* CsvWriter::putValue(char* out, std::string_view utf8, char32_t& bad) const
{
    return put(out, utf8, bad);
}

// A reader finds the separator in the value, or begun at its end and running on into the
// separator written after it ("a|" before "||").
bool CsvWriter::meetsSeparator(std::string_view utf8) const
{
    if (utf8.find(separatorUtf8_) != std::string_view::npos)
        return true;
    const std::size_t tail = std::min(utf8.size(), separatorUtf8_.size() - 1);
    return (std::string(utf8.substr(utf8.size() - tail)) + separatorUtf8_).find(separatorUtf8_) < tail;
}

char* CsvWriter::putSpecial(char* out, std::string_view utf8, unsigned char found, char32_t& bad) const
{
    const bool quoted = (found & Quote) != 0 || ((found & SeparatorStart) != 0 && meetsSeparator(utf8));
    if (!quoted)
        return (found & NotAscii) != 0 ? putUnquoted(out, utf8, 0, bad) : out + utf8.size();
    return putQuoted(out, utf8, bad);
}

// The value from byte `from` on encoded at out + from, the bytes before it being in place.
// In UTF-8, bytes that are not UTF-8 become U+FFFD, which the separator may hold: when the
// text so made meets the separator, the value is written quoted instead.
char* CsvWriter::putUnquoted(char* out, std::string_view utf8, std::size_t from, char32_t& bad) const
{
    char* const end = encode(out + from, utf8.substr(from), bad);
    if (end && replacementInSeparator_ && meetsSeparator(std::string_view(out, std::size_t(end - out))))
        return putQuoted(out, utf8, bad);
    return end;
}

char* CsvWriter::putQuoted(char* out, std::string_view utf8, char32_t& bad) const
{
    // Encoded into the upper part of the room, then copied down with its quotes doubled;
    // the copy never overtakes what it reads.
    char* text = out + utf8.size() + 2;
    char* const end = encode(text, utf8, bad);
    if (!end)
        return nullptr;
    *out++ = '"';
    for (; text < end; ++text) {
        if (*text == '"')
            *out++ = '"';
        *out++ = *text;
    }
    *out++ = '"';
    return out;
}

// One line at a time: its values, room made once for all of them, and the last value of each
// column that took more than a copy with what it became (the timetable comes sorted by
// teacher, so a name or a discipline returns on the next lines).
class CsvWriter::Line {
public:
    Line(const CsvWriter& writer, Lines& lines, std::size_t count)
        : writer_(writer),
          lines_(lines),
          values_(count),
          encoded_(count),
          separators_(count == 0 ? 0 : (count - 1) * writer.separator_.size())
    {
    }

    std::string_view& operator[](std::size_t i) { return values_[i]; }

    // Writes the values and CR LF; the index of a value that cannot be encoded (nothing then
    // counts as written), that character in `bad`.
    std::optional<std::size_t> write(char32_t& bad)
    {
        std::size_t need = separators_ + 2;
        for (const std::string_view value : values_)
            need += room(value.size());
        char* out = lines_.room(need);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (i > 0)
                out = putSeparator(out);
            out = putValue(out, i, bad);
            if (!out)
                return i;
        }
        *out++ = '\r';
        *out++ = '\n';
        lines_.advance(out);
        return std::nullopt;
    }

private:
    struct Encoded {
        std::string in;
        std::string out;
    };

    char* putSeparator(char* out) const
    {
        const std::string& separator = writer_.separator_;
        if (separator.size() == 1) {
            *out = separator.front();
            return out + 1;
        }
        std::memcpy(out, separator.data(), separator.size());
        return out + separator.size();
    }

    char* putValue(char* out, std::size_t i, char32_t& bad)
    {
        const std::string_view value = values_[i];
        Encoded& previous = encoded_[i];
        if (value.size() == previous.in.size() && !value.empty()
            && std::memcmp(value.data(), previous.in.data(), value.size()) == 0) {
            std::memcpy(out, previous.out.data(), previous.out.size());
            return out + previous.out.size();
        }
        char* const start = out;
        out = writer_.put(out, value, bad);
        if (out && std::size_t(out - start) != value.size()) {
            previous.in.assign(value);
            previous.out.assign(start, out);
        }
        return out;
    }

    const CsvWriter& writer_;
    Lines& lines_;
    std::vector<std::string_view> values_;
    std::vector<Encoded> encoded_;
    std::size_t separators_;
};

void CsvWriter::write(Dataset& tabela, const ChosenFields& fields, const QString& fileName, ExportProgress& progress) const
{
    AtomicFile file(fileName);
    int counter = 1;
    progress.setMaximum(tabela.recordCount());
    const DatasetWalk walk(tabela, DatasetWalk::End::WhereItStopped);
    tabela.first();

    Lines lines(file);
    if (encoding_ == Encoding::Utf8)
        lines.advance(std::copy_n("\xEF\xBB\xBF", 3, lines.room(3)));
    Line line(*this, lines, fields.size());
    char32_t bad = 0;

    std::vector<QByteArray> names;
    for (const ChosenField& f : fields)
        names.push_back(tabela.field(f.position).displayName().toUtf8());
    for (std::size_t i = 0; i < fields.size(); ++i)
        line[i] = std::string_view(names[i].constData(), std::size_t(names[i].size()));
    if (const std::optional<std::size_t> i = line.write(bad))
        unencodable(QStringLiteral("O nome do campo %1").arg(tabela.field(fields[*i].position).displayName()), bad);

    // Row by row from the first; the dataset ends on the last row (or on the row that stops
    // the export), as a walk with next() would leave it.
    std::vector<int> positions;
    for (const ChosenField& f : fields)
        positions.push_back(f.position);
    const int rows = tabela.rowCount();
    for (int row = 0; row < rows; ++row) {
        progress.setPosition(++counter);
        const Dataset::Row cells = tabela.rowAt(row);
        for (std::size_t i = 0; i < positions.size(); ++i)
            line[i] = cells.utf8(positions[i]);
        if (const std::optional<std::size_t> i = line.write(bad)) {
            tabela.moveTo(row);
            unencodable(
                QStringLiteral("O campo %1 do registro %2").arg(tabela.field(fields[*i].position).displayName()).arg(row + 1),
                bad);
        }
    }
    if (rows > 0)
        tabela.last();
    lines.flush();
    file.commit();
}
