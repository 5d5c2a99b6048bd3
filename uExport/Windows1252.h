#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows-1252, the code page of the program's own texts and of the files it exports.
class Windows1252 {
public:
    // Appends UTF-8 text in Windows-1252. Returns the first character that Windows-1252
    // cannot hold (U+FFFD for bytes that are not UTF-8); `out` then holds part of the text.
    static std::optional<char32_t> append(std::string& out, std::string_view utf8);

    // The byte of a character; nothing for a character outside the code page.
    static std::optional<unsigned char> byteOf(char32_t c);
};
