// The CSV writer's values in Windows-1252 or, with the first byte's high bit, in UTF-8: a
// separator (one of the usual ones or taken from the input), then values, each a byte
// count and its UTF-8 bytes. The line the writer puts together is read back by an RFC 4180
// reader of the test's own (and decoded with iconv): it gives back every value exactly (in
// UTF-8 with each malformed sequence as one U+FFFD, the bytes after it kept), and a value
// is refused only when iconv cannot encode it either. Each value gets only the room the
// writer asks for.
#include "CsvWriter.h"
#include "Error.h"
#include "FuzzSupport.h"

#include <iconv.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// iconv's reading of Windows-1252; nothing when a character has no place in it.
std::optional<std::string> convert(bool toUtf8, std::string_view text)
{
    static const iconv_t encoder = iconv_open("WINDOWS-1252", "UTF-8");
    static const iconv_t decoder = iconv_open("UTF-8", "WINDOWS-1252");
    const iconv_t cd = toUtf8 ? decoder : encoder;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == std::size_t(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::string> encoded(std::string_view utf8)
{
    return convert(false, utf8);
}

std::optional<std::string> decoded(std::string_view cp1252)
{
    return convert(true, cp1252);
}

// Splits a line at the separator, fields in double quotes with quotes doubled inside.
std::optional<std::vector<std::string>> readLine(std::string_view line, std::string_view separator)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i >= line.size())
                    return std::nullopt;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i];
            }
            fields.push_back(field);
            if (i == line.size())
                return fields;
            if (line.substr(i, separator.size()) != separator)
                return std::nullopt;
            i += separator.size();
            continue;
        }
        const std::size_t at = line.find(separator, i);
        fields.emplace_back(line.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
        if (at == std::string_view::npos)
            return fields;
        i = at + separator.size();
    }
}

const char* const separators[] = {";", ",", "\t", "|", "||", "; ", "§", "€", "ab", "aba", "::", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t choice = input.byte();
    // The file in UTF-8: values kept as they are, bytes that are not UTF-8 replaced.
    const bool utf8 = (choice & 0x80) != 0;
    const std::uint8_t pick = choice & 0x7F;
    const QString separator = pick < 2 * std::size(separators) ? QString::fromUtf8(separators[pick % std::size(separators)])
                                                               : input.text(pick, input.piece());

    std::optional<CsvWriter> writer;
    try {
        writer.emplace(separator, utf8 ? CsvWriter::Encoding::Utf8 : CsvWriter::Encoding::Windows1252);
    } catch (const Error&) {
        FUZZ_CHECK(!utf8 && !encoded(separator.toStdString()), separator);
        return 0;
    }
    const std::string& separatorBytes = writer->separator();
    FUZZ_CHECK((utf8 ? separator.toStdString() : encoded(separator.toStdString())) == separatorBytes, separator);

    std::vector<std::string> values;
    while (!input.atEnd() && values.size() < 16)
        values.emplace_back(input.piece());

    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& value = values[i];
        // Value and room exactly as large as they are: ASan sees any read or write past them.
        const std::unique_ptr<char[]> exact(new char[value.size()]);
        std::copy(value.begin(), value.end(), exact.get());
        std::vector<char> room(CsvWriter::room(value.size()));
        char32_t bad = 0;
        const char* end = writer->putValue(room.data(), std::string_view(exact.get(), value.size()), bad);
        const std::optional<std::string> reference = utf8 ? std::optional<std::string>(value) : encoded(value);
        if (!end) {
            FUZZ_CHECK(!utf8 && !reference, QStringLiteral("refused: ") + hexOf(value));
            return 0;
        }
        FUZZ_CHECK(reference, QStringLiteral("accepted: ") + hexOf(value));
        line.append(room.data(), std::size_t(end - room.data()));
        if (i + 1 < values.size())
            line += separatorBytes;
    }
    if (values.empty())
        return 0;

    const QString shown = QStringLiteral("separator %1, line %2").arg(hexOf(separatorBytes), hexOf(line));
    if (separatorBytes.empty() || separatorBytes.find_first_of("\"\r\n") != std::string::npos)
        return 0;  // no reader can split such a line
    const std::optional<std::vector<std::string>> fields = readLine(line, separatorBytes);
    FUZZ_CHECK(fields && fields->size() == values.size(), shown);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& field = (*fields)[i];
        if (!utf8)
            FUZZ_CHECK(decoded(field) == values[i], shown + QStringLiteral(", value %1").arg(i));
        else
            FUZZ_CHECK(field == subpartsRepaired(values[i]), shown + QStringLiteral(", value %1").arg(i));
    }
    return 0;
}
