#pragma once

#include <QString>
#include <string>
#include <string_view>

// Conversions between the dataset's UTF-8 and QString that keep every character.
// QString::fromUtf8 drops a leading U+FEFF (it takes it for a byte order mark); these do not.

// UTF-8 text as QString, a leading U+FEFF kept; an invalid sequence becomes U+FFFD.
QString textFromUtf8(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The bytes as well-formed UTF-8: unchanged when they are, else each invalid sequence
// replaced by U+FFFD the way textFromUtf8 replaces it.
std::string validUtf8(std::string_view bytes);
