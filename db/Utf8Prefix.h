#pragma once

#include <cstddef>
#include <string_view>

// Byte length of the first `chars` characters of UTF-8 text (all of it when it has fewer).
inline std::size_t utf8Prefix(std::string_view text, long chars)
{
    std::size_t i = 0;
    for (long n = 0; n < chars && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}
