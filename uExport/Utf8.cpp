/*
 * Reads UTF-8 that may be malformed. copyValid moves ASCII by itself and hands any other sequence
 * to decode, whose advance of the index tells it how many source bytes to copy or to replace. No
 * state is kept between calls, and the output buffer must be large enough beforehand, as nothing
 * here checks its size.
 */
#include "Utf8.h"

#include <cstdint>
#include <cstring>

char32_t Utf8::decode(std::string_view s, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length;
    char32_t c;
    unsigned char low = 0x80;  // bounds of the second byte
    unsigned char high = 0xBF;
    // C0 and C1 could start only overlong forms, so leads begin at C2. Stray continuation bytes
    // and F5 to FF reach the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        else if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;  // overlong
        else if (lead == 0xF4)
            high = 0x8F;  // past U+10FFFF
    } else {
        ++i;
        return replacement;
    }
    // The longest start of a well-formed sequence is one malformed sequence; the byte that
    // breaks it is read again as the next one.
    std::size_t k = 1;
    // For E2 82 41 the loop stops at 41 with k = 2: i moves past E2 82, the result is U+FFFD, and
    // 41 is read next.
    for (; k < length && i + k < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < low || b > high)
            break;
        c = (c << 6) | (b & 0x3F);
        low = 0x80, high = 0xBF;
    }
    i += k;
    return k == length ? c : replacement;
}

char* Utf8::copyValid(std::string_view s, char* out)
{
    // The product is 0x80 in each of the eight bytes, so a zero AND means that all eight are
    // ASCII.
    constexpr std::uint64_t highs = ~std::uint64_t(0) / 255 * 0x80;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.size() - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            if ((w & highs) == 0) {
                std::memcpy(out, &w, 8);
                out += 8;
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            *out++ = s[i++];
            continue;
        }
        const std::size_t start = i;
        const char32_t c = decode(s, i);
        if (c == replacement && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) {
            std::memcpy(out, "\xEF\xBF\xBD", 3);
            out += 3;
        } else {
            std::memcpy(out, s.data() + start, i - start);
            out += i - start;
        }
    }
    return out;
}
