#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

}  // namespace

char32_t Utf8::decode(std::string_view s, std::size_t& i)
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

char* Utf8::copyValid(std::string_view s, char* out)
{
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
