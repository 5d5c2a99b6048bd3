#include "CsvWriter.h"

#include "AtomicFile.h"
#include "Dataset.h"
#include "Error.h"
#include "ExportProgress.h"
#include "Windows1252.h"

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
    throw Error(QStringLiteral("%1 contém %2, que a codificação Windows-1252 não comporta. Nada foi gravado.")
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

// Non-zero when a byte of w may need more than a copy.
[[gnu::always_inline]] inline std::uint64_t marks(std::uint64_t w, unsigned char separatorStart)
{
    return (w & highs) | anyByte(w, '"') | anyByte(w, '\r') | anyByte(w, '\n') | anyByte(w, separatorStart);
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

CsvWriter::CsvWriter(const QString& separator) : separatorUtf8_(separator.toStdString())
{
    if (const std::optional<char32_t> c = Windows1252::append(separator_, separatorUtf8_))
        unencodable(QStringLiteral("O separador de colunas"), *c);
    for (const unsigned char b : {'"', '\r', '\n'})
        classes_[b] |= Quote;
    for (int b = 0x80; b < 0x100; ++b)
        classes_[std::size_t(b)] |= NotAscii;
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
    std::uint64_t found = 0;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            const auto w = load<std::uint64_t>(in + i);
            store(out + i, w);
            found |= marks(w, separatorStart_);
        }
        const auto last = load<std::uint64_t>(in + n - 8);
        store(out + n - 8, last);
        found |= marks(last, separatorStart_);
    } else if (n >= 4) {
        const auto first = load<std::uint32_t>(in);
        const auto last = load<std::uint32_t>(in + n - 4);
        store(out, first);
        store(out + n - 4, last);
        found = marks(first | std::uint64_t(last) << 32, separatorStart_);
    } else if (n > 0) {
        const char a = in[0], b = in[n / 2], c = in[n - 1];
        out[0] = a;
        out[n / 2] = b;
        out[n - 1] = c;
        found = classes_[static_cast<unsigned char>(a)] | classes_[static_cast<unsigned char>(b)]
            | classes_[static_cast<unsigned char>(c)];
    }
    if (found == 0)
        return out + n;
    unsigned char classes = 0;
    for (const char ch : utf8)
        classes |= classes_[static_cast<unsigned char>(ch)];
    if (classes == 0)
        return out + n;
    return putSpecial(out, utf8, classes, bad);
}

char* CsvWriter::putValue(char* out, std::string_view utf8, char32_t& bad) const
{
    return put(out, utf8, bad);
}

char* CsvWriter::putSpecial(char* out, std::string_view utf8, unsigned char found, char32_t& bad) const
{
    const bool quoted = (found & Quote) != 0
        || ((found & SeparatorStart) != 0 && utf8.find(separatorUtf8_) != std::string_view::npos);
    if (!quoted) {
        return (found & NotAscii) != 0 ? Windows1252::encode(utf8, out, bad) : out + utf8.size();
    }
    // Encoded into the upper part of the room, then copied down with its quotes doubled;
    // the copy never overtakes what it reads.
    char* text = out + utf8.size() + 2;
    char* const end = Windows1252::encode(utf8, text, bad);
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

void CsvWriter::write(Dataset& tabela, const ChosenFields& fields, const QString& fileName,
                      ExportProgress& progress) const
{
    AtomicFile file(fileName);
    int counter = 1;
    progress.setMaximum(tabela.recordCount());
    tabela.first();

    Lines lines(file);
    char32_t bad = 0;
    // One line of the values valueAt(0), valueAt(1), ...; the index of a value that cannot be encoded.
    auto putLine = [&](auto valueAt) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string_view value = valueAt(fields[i].position);
            char* out = lines.room(room(value.size()) + separator_.size() + 2);
            out = put(out, value, bad);
            if (!out)
                return i;
            if (i + 1 < fields.size()) {
                if (separator_.size() == 1) {
                    *out++ = separator_.front();
                } else {
                    std::memcpy(out, separator_.data(), separator_.size());
                    out += separator_.size();
                }
            }
            lines.advance(out);
        }
        lines.advance(std::copy_n("\r\n", 2, lines.room(2)));
        return std::nullopt;
    };

    QByteArray name;
    if (const std::optional<std::size_t> i = putLine([&](int position) {
            name = tabela.field(position).displayName().toUtf8();
            return std::string_view(name.constData(), std::size_t(name.size()));
        }))
        unencodable(QStringLiteral("O nome do campo %1").arg(tabela.field(fields[*i].position).displayName()), bad);

    while (!tabela.eof()) {
        progress.setPosition(++counter);
        const int row = tabela.recNo();
        if (const std::optional<std::size_t> i = putLine([&](int position) { return tabela.utf8(row, position); }))
            unencodable(QStringLiteral("O campo %1 do registro %2")
                            .arg(tabela.field(fields[*i].position).displayName())
                            .arg(row + 1),
                        bad);
        tabela.next();
    }
    lines.flush();
    file.commit();
}
