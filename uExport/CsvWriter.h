#pragma once

#include "ChosenField.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

class Dataset;
class ExportProgress;

// Writes the chosen fields of every record of a dataset to a CSV text file in
// Windows-1252: a header line of display names, then one line per record, the
// separator between values, CR LF after every line. A value holding the separator,
// a double quote, CR or LF is quoted (RFC 4180); any other is written unchanged.
// The file is replaced only when complete. Throws Error; shows nothing itself.
class CsvWriter {
public:
    // Throws Error when the separator holds a character that Windows-1252 cannot hold.
    explicit CsvWriter(const QString& separator);

    // Leaves the dataset on its last record.
    void write(Dataset& tabela, const ChosenFields& fields, const QString& fileName,
               ExportProgress& progress) const;

    // Appends one value, given in UTF-8, in Windows-1252 and quoted where it needs it.
    // Returns the character that Windows-1252 cannot hold, if any.
    std::optional<char32_t> appendValue(std::string& line, std::string_view utf8) const;

    // A value that Windows-1252 cannot hold: its index in the line, the character.
    struct Unencodable {
        std::size_t value;
        char32_t character;
    };

    // Appends the line of `count` values, valueAt(i) giving each in UTF-8, separators
    // between them, CR LF after them.
    template <class ValueAt>
    std::optional<Unencodable> appendLine(std::string& line, std::size_t count, ValueAt valueAt) const
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (const std::optional<char32_t> c = appendValue(line, valueAt(i)))
                return Unencodable{i, *c};
            if (i + 1 < count)
                line += separator_;
        }
        line += "\r\n";
        return std::nullopt;
    }

private:
    bool needsQuotes(std::string_view utf8) const;

    std::string separatorUtf8_;
    std::string separator_;  // in Windows-1252
    mutable std::string scratch_;
};
