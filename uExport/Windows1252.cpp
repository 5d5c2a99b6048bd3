/*
 * Turns UTF-8 into Windows-1252, one byte for each character. append enlarges the string to the
 * longest possible result, lets encode fill it, then cuts it to the end that encode returns.
 * encode tries the cheap cases first and leaves the rest to Utf8::decode and the table search in
 * byteOf. A character without a byte ends the run with null, and append then restores the former
 * length.
 */
#include "Windows1252.h"

#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

// The characters of the bytes 0x80 to 0x9F; 0 where the byte is not assigned.
constexpr char32_t upper[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::optional<unsigned char> Windows1252::byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // The index gives the byte: U+20AC at 0 becomes 0x80, U+0178 at 31 becomes 0x9F.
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
            // C3 A9 gives C0 | 29 = E9. C2 80 to C2 9F are control characters absent from the
            // table, so they go on to byteOf, which refuses them.
            if ((next & 0xC0) == 0x80 && (b == 0xC3 || next >= 0xA0)) {
                *out++ = char(((b & 0x1F) << 6) | (next & 0x3F));
                i += 2;
                continue;
            }
        }
        const char32_t c = Utf8::decode(utf8, i);
        const std::optional<unsigned char> byte = c == Utf8::replacement ? std::nullopt : byteOf(c);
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
    // May move the string's storage, so utf8 must not point into out.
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
