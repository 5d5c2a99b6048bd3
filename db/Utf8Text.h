#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Conversions between the dataset's UTF-8 and QString that keep every character.
// QString::fromUtf8 drops a leading U+FEFF (it takes it for a byte order mark); these do not.

// UTF-8 text as QString, a leading U+FEFF kept; an invalid sequence becomes U+FFFD.
QString textFromUtf8(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isWellFormedUtf8(std::string_view bytes);

// The same, inline for the texts of every fetch: text in ASCII is told by its high bits, read
// 8 bytes at a time (the last word, 4-byte halves or single bytes overlapping), before the
// full check.
inline bool isValidUtf8(std::string_view bytes)
{
    const char* s = bytes.data();
    const std::size_t n = bytes.size();
    const auto word = [s](std::size_t at) {
        std::uint64_t w;
        std::memcpy(&w, s + at, 8);
        return w;
    };
    const auto half = [s](std::size_t at) {
        std::uint32_t w;
        std::memcpy(&w, s + at, 4);
        return w;
    };
    std::uint64_t bits = 0;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            bits |= word(i);
        bits |= word(n - 8);
    } else if (n >= 4) {
        bits = half(0) | half(n - 4);
    } else if (n > 0) {
        bits = static_cast<unsigned char>(s[0]) | static_cast<unsigned char>(s[n / 2])
               | static_cast<unsigned char>(s[n - 1]);
    }
    return (bits & 0x8080808080808080ULL) == 0 || isWellFormedUtf8(bytes);
}

// The bytes as well-formed UTF-8: unchanged when they are, else each invalid sequence
// replaced by U+FFFD the way textFromUtf8 replaces it.
std::string validUtf8(std::string_view bytes);
