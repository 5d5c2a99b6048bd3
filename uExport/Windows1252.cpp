#include "Windows1252.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t replacement = 0xFFFD;

// The characters of the bytes 0x80 to 0x9F; 0 where the byte is not assigned.
constexpr char32_t upper[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Decodes the multi-byte sequence at s[i] (s[i] >= 0x80) and advances i past it;
// the replacement character for a malformed sequence.
char32_t decode(std::string_view s, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    int length;
    char32_t c;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return replacement;
    }
    if (s.size() - i < std::size_t(length)) {
        i = s.size();
        return replacement;
    }
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + std::size_t(k)]);
        if (!continuation(b)) {
            i += std::size_t(k);
            return replacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += std::size_t(length);
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return replacement;
    return c;
}

}  // namespace

std::optional<unsigned char> Windows1252::byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (int b = 0; b < 32; ++b)
        if (upper[b] != 0 && upper[b] == c)
            return static_cast<unsigned char>(0x80 + b);
    return std::nullopt;
}

char* Windows1252::encode(std::string_view utf8, char* out, char32_t& bad)
{
    constexpr std::uint64_t highs = ~std::uint64_t(0) / 255 * 0x80;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Eight ASCII bytes at a time where there are.
        if (utf8.size() - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, utf8.data() + i, 8);
            if ((w & highs) == 0) {
                std::memcpy(out, &w, 8);
                out += 8;
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            *out++ = char(b);
            ++i;
            continue;
        }
        // Latin-1 letters: C3 80..BF and C2 A0..BF map onto their own code.
        if ((b == 0xC3 || b == 0xC2) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (continuation(next) && (b == 0xC3 || next >= 0xA0)) {
                *out++ = char(((b & 0x1F) << 6) | (next & 0x3F));
                i += 2;
                continue;
            }
        }
        const char32_t c = decode(utf8, i);
        const std::optional<unsigned char> byte = c == replacement ? std::nullopt : byteOf(c);
        if (!byte) {
            bad = c;
            return nullptr;
        }
        *out++ = char(*byte);
    }
    return out;
}

std::optional<char32_t> Windows1252::append(std::string& out, std::string_view utf8)
{
    const std::size_t at = out.size();
    out.resize(at + utf8.size());
    char32_t bad = 0;
    char* end = encode(utf8, out.data() + at, bad);
    if (!end) {
        out.resize(at);
        return bad;
    }
    out.resize(std::size_t(end - out.data()));
    return std::nullopt;
}
