#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 text as the dataset holds it, which may hold bytes that are not UTF-8.
class Utf8 {
public:
    static constexpr char32_t replacement = 0xFFFD;

    // Decodes the multi-byte sequence at s[i] (s[i] >= 0x80) and advances i past it. A
    // malformed sequence gives the replacement character once for its longest start of a
    // well-formed sequence (at least one byte), i stopping at the byte that breaks it.
    static char32_t decode(std::string_view s, std::size_t& i);

    // Copies the text to `out`, each malformed sequence replaced by the replacement
    // character (three bytes at most for each byte read); returns the end.
    static char* copyValid(std::string_view s, char* out);
};
