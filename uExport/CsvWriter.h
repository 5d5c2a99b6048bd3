#pragma once

#include "ChosenField.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Dataset;
class ExportProgress;

// Writes the chosen fields of every record of a dataset to a CSV text file in
// Windows-1252: a header line of display names, then one line per record, the
// separator between values, CR LF after every line. A value holding the separator (or
// ending in a way that runs on into it), a double quote, CR or LF is quoted (RFC 4180);
// any other is written unchanged.
// The file is replaced only when complete. Throws Error; shows nothing itself.
class CsvWriter {
public:
    // Throws Error when the separator holds a character that Windows-1252 cannot hold.
    explicit CsvWriter(const QString& separator);

    // Leaves the dataset on its last record.
    void write(Dataset& tabela, const ChosenFields& fields, const QString& fileName,
               ExportProgress& progress) const;

    // The most bytes that a value of so many UTF-8 bytes takes in the file.
    static std::size_t room(std::size_t utf8Size) { return 2 * utf8Size + 2; }

    // Puts one value, given in UTF-8, at `out` (with room() for it) in Windows-1252,
    // quoted where it needs it; returns the end. Returns null when a character
    // cannot be encoded, and gives that character in `bad`.
    char* putValue(char* out, std::string_view utf8, char32_t& bad) const;

    const std::string& separator() const { return separator_; }  // in Windows-1252

private:
    // The body of putValue(), inlined into the writer's loop.
    [[gnu::always_inline]] inline char* put(char* out, std::string_view utf8, char32_t& bad) const;
    char* putSpecial(char* out, std::string_view utf8, unsigned char found, char32_t& bad) const;
    bool meetsSeparator(std::string_view utf8) const;

    // Byte classes: what a byte of a value may call for.
    enum : unsigned char { Quote = 1, NotAscii = 2, SeparatorStart = 4 };

    std::array<unsigned char, 256> classes_{};
    unsigned char separatorStart_ = '"';  // the first byte of the separator; a quote for none
    std::string separatorUtf8_;
    std::string separator_;
};
