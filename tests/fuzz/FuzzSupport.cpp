/*
 * Cuts a fuzz input into pieces and supplies a separate UTF-8 decoder, repairs and encoders to
 * compare other code with. The readers share one position that only moves forward, so the order of
 * calls decides which bytes each piece gets. Both repairs rest on the strict decoder: they ask it
 * for a well-formed character at each place and differ only in how many bytes one U+FFFD replaces.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void fuzzFailure(const char* file, int line, const char* condition, const QString& detail)
{
    // stderr is not fully buffered, so the report is out before abort() ends the process without
    // flushing streams.
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, detail.toUtf8().constData());
    std::abort();
}

// The bytes 34 12 give 0x1234. At most 8 bytes fit, as a larger shift would be undefined.
std::uint64_t FuzzInput::word(int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(byte()) << (8 * i);
    return value;
}

std::string_view FuzzInput::bytes(std::size_t n)
{
    // With 10 bytes, position 8 and n = 5, only 2 are taken. The result is a view into the input,
    // not a copy.
    const std::size_t take = std::min(n, size_ - std::min(at_, size_));
    const std::string_view result(reinterpret_cast<const char*>(data_) + at_, take);
    at_ += take;
    return result;
}

QString FuzzInput::text(std::uint8_t selector, std::string_view piece)
{
    if ((selector & 1) == 0)
        return QString::fromUtf8(piece.data(), qsizetype(piece.size()));
    QString units;
    // Low byte first: 41 00 is "A". An odd last byte is dropped, so 5 bytes give 2 units.
    for (std::size_t i = 0; i + 1 < piece.size(); i += 2)
        units += QChar(char16_t(std::uint8_t(piece[i]) | std::uint8_t(piece[i + 1]) << 8));
    return units;
}

// On failure, out keeps the characters decoded before the malformed one.
bool decodeUtf8(std::string_view bytes, std::u32string& out)
{
    out.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = std::uint8_t(bytes[i]);
        int more;
        char32_t c;
        if (b < 0x80)
            more = 0, c = b;
        else if ((b & 0xE0) == 0xC0)
            more = 1, c = b & 0x1F;
        else if ((b & 0xF0) == 0xE0)
            more = 2, c = b & 0x0F;
        else if ((b & 0xF8) == 0xF0)
            more = 3, c = b & 0x07;
        else
            return false;
        // The lead byte and all its continuation bytes must be there before the loop reads them:
        // E2 82 has 2 bytes left and needs more than 2.
        if (bytes.size() - i <= std::size_t(more))
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = std::uint8_t(bytes[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Six bits per continuation byte: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
            c = c << 6 | (next & 0x3F);
        }
        // The smallest value for each count of continuation bytes; C0 80 gives 0, below 0x80, and
        // is refused as overlong.
        static const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out += c;
        i += std::size_t(more) + 1;
    }
    return true;
}

namespace {

const char* const replacement = "\xEF\xBF\xBD";

// The length of the well-formed character at bytes[i], or 0.
std::size_t characterAt(std::string_view bytes, std::size_t i)
{
    std::u32string c;
    // Shortest first: a cut-off character fails to decode, so the first success is exactly one
    // character.
    for (std::size_t n = 1; n <= 4 && i + n <= bytes.size(); ++n)
        if (decodeUtf8(bytes.substr(i, n), c))
            return n;
    return 0;
}

// Whether some well-formed character starts with these bytes: tried with continuation bytes
// that every lead byte's second-byte range holds one of.
bool startsCharacter(std::string_view start)
{
    std::u32string c;
    for (std::size_t total = start.size() + 1; total <= 4; ++total)
        for (const char second : {'\x80', '\x90', '\xA0'}) {
            // After E0, 80 would be overlong but A0 fits; F0 needs at least 90; ED and F4 accept
            // 80.
            std::string trial(start);
            while (trial.size() < total)
                trial += trial.size() == 1 ? second : '\x80';
            if (decodeUtf8(trial, c))
                return true;
        }
    return false;
}

}  // namespace

std::string eachByteRepaired(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = characterAt(bytes, i);
        out += n > 0 ? bytes.substr(i, n) : replacement;
        // A malformed byte has length 0 and must still advance the loop by one.
        i += std::max<std::size_t>(n, 1);
    }
    return out;
}

// For E2 82 41 this gives one U+FFFD and "A", where eachByteRepaired() gives two and "A".
std::string subpartsRepaired(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t n = characterAt(bytes, i)) {
            out += bytes.substr(i, n);
            i += n;
            continue;
        }
        // The first byte is taken untested, so the loop always advances. Three is the most an
        // unfinished character can have.
        std::size_t part = 1;
        while (i + part < bytes.size() && part < 3 && startsCharacter(bytes.substr(i, part + 1)))
            ++part;
        out += replacement;
        i += part;
    }
    return out;
}

QString utf16Of(const std::u32string& codePoints)
{
    QString text;
    for (const char32_t c : codePoints) {
        if (c < 0x10000) {
            text += QChar(char16_t(c));
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper bits give D83D, its low ten bits DE00.
            text += QChar(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            text += QChar(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return text;
}

// Nothing is checked here: the code points must be valid ones, such as decodeUtf8() yields.
std::string utf8Of(const std::u32string& codePoints)
{
    std::string out;
    for (const char32_t c : codePoints) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

QString hexOf(std::string_view bytes)
{
    return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex(' '));
}
