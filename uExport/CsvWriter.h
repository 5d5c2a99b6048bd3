#pragma once

#include "ChosenField.h"
#include "Error.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Dataset;
class ExportProgress;

// Writes the chosen fields of every record of a dataset to a CSV text file in
// Windows-1252 (or in UTF-8 with a byte-order mark): a header line of display names,
// then one line per record, the separator between values, CR LF after every line. A
// value holding the separator (or ending in a way that runs on into it), a double quote,
// CR or LF is quoted (RFC 4180); any other is written unchanged. The file is replaced
// only when complete. Throws Error; shows nothing itself.
class CsvWriter {
public:
    enum class Encoding { Windows1252, Utf8 };

    // A text that Windows-1252 cannot hold; the message names the character and where it is.
    class Unencodable : public Error {
    public:
        using Error::Error;
    };

    // Throws Unencodable when the separator holds a character that Windows-1252 cannot hold.
    explicit CsvWriter(const QString& separator, Encoding encoding = Encoding::Windows1252);

    // Leaves the dataset on its last record; its attached controls follow once, at the end.
    // Throws Unencodable, with nothing written, for a name or value outside Windows-1252.
    void write(Dataset& tabela, const ChosenFields& fields, const QString& fileName, ExportProgress& progress) const;

    // The most bytes that a value of so many UTF-8 bytes takes in the file.
    static std::size_t room(std::size_t utf8Size) { return 4 * utf8Size + 2; }

    // Puts one value, given in UTF-8, at `out` (with room() for it) in the file's encoding,
    // quoted where it needs it; returns the end. Returns null when a character cannot be
    // encoded, and gives that character in `bad`. In UTF-8 each malformed sequence becomes
    // one U+FFFD, the bytes after it kept (Utf8::decode).
    char* putValue(char* out, std::string_view utf8, char32_t& bad) const;

    const std::string& separator() const { return separator_; }  // in the file's encoding

private:
    class Line;

    // The body of putValue(), inlined into the writer's loop.
    [[gnu::always_inline]] inline char* put(char* out, std::string_view utf8, char32_t& bad) const;
    char* putSpecial(char* out, std::string_view utf8, unsigned char found, char32_t& bad) const;
    char* putUnquoted(char* out, std::string_view utf8, std::size_t from, char32_t& bad) const;
    char* putQuoted(char* out, std::string_view utf8, char32_t& bad) const;
    bool meetsSeparator(std::string_view utf8) const;
    // Unquoted text in the file's encoding.
    char* encode(char* out, std::string_view utf8, char32_t& bad) const;

    // Byte classes: what a byte of a value may call for.
    enum : unsigned char { Quote = 1, NotAscii = 2, SeparatorStart = 4 };

    Encoding encoding_;
    std::array<unsigned char, 256> classes_{};
    unsigned char separatorStart_ = '"';  // the first byte of the separator; a quote for none
    std::string separatorUtf8_;
    std::string separator_;
    bool replacementInSeparator_ = false;  // U+FFFD in the separator of a UTF-8 file
};
