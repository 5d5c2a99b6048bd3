#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows-1252, the code page of the program's own texts and of the files it exports.
class Windows1252 {
public:
    // Writes UTF-8 text at `out` in Windows-1252 (never more bytes than the UTF-8 text has)
    // and returns the end. Returns null at the first character that Windows-1252 cannot
    // hold (U+FFFD for bytes that are not UTF-8), giving it in `bad`.
    static char* encode(std::string_view utf8, char* out, char32_t& bad);

    // The same, appended to a string (left as it was on failure); the character that
    // cannot be encoded, if any.
    static std::optional<char32_t> append(std::string& out, std::string_view utf8);

    // The byte of a character; nothing for a character outside the code page.
    static std::optional<unsigned char> byteOf(char32_t c);
};
