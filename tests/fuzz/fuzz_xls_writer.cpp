// The .xls writer's workbook stream, read back by a BIFF8 reader of the test's own
// (records, SST with its CONTINUE records, EXTSST, LABELSST and RK/NUMBER cells). The texts
// are random Unicode (astral characters as surrogate pairs; lone surrogates as bytes that
// are not UTF-8) repeated to lengths around the record limit and the cell limit, so that
// strings break across CONTINUE records at every offset. Every cell reads back as it went
// in; a text is refused only when it is longer than a cell holds.
#include "CompoundFile.h"
#include "Error.h"
#include "FuzzSupport.h"
#include "XlsWorkbookWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

unsigned get16(std::string_view s, std::size_t at)
{
    // Low byte first: 0x34 0x12 gives 0x1234. The casts to std::uint8_t stop bytes from 0x80 up
    // being sign-extended. There is no bounds check, so the caller must know that two bytes are
    // there.
    return unsigned(std::uint8_t(s[at])) | unsigned(std::uint8_t(s[at + 1])) << 8;
}

std::uint32_t get32(std::string_view s, std::size_t at)
{
    return get16(s, at) | std::uint32_t(get16(s, at + 2)) << 16;
}

struct Record {
    unsigned type;
    std::size_t offset;  // of its header in the stream
    // A view into the stream without the four header bytes; the stream must outlive the record and
    // stay unchanged.
    std::string_view body;
};

std::vector<Record> records(std::string_view stream)
{
    std::vector<Record> list;
    for (std::size_t at = 0; at < stream.size();) {
        FUZZ_CHECK(stream.size() - at >= 4, QStringLiteral("a record header cut at %1").arg(at));
        const unsigned length = get16(stream, at + 2);
        // The remaining size is compared by subtraction, which cannot wrap because the check above
        // found at least four bytes.
        FUZZ_CHECK(length <= XlsWorkbookWriter::maxRecordBody && stream.size() - at - 4 >= length,
                   QStringLiteral("record at %1 of %2 bytes").arg(at).arg(length));
        list.push_back({get16(stream, at), at, stream.substr(at + 4, length)});
        // The header alone moves the position by four, so a record with an empty body cannot stall
        // the loop.
        at += 4 + length;
    }
    return list;
}

// The two offsets are kept for the EXTSST check: its entries hold a string's place in the stream
// and its distance from the start of its record.
struct SharedString {
    QString text;
    std::size_t offset;  // of its header in the stream
    std::size_t recordOffset;  // of the header of the record that holds it
};

// The SST and the CONTINUE records after it, from the record at `first`.
std::vector<SharedString> readStrings(const std::vector<Record>& list, std::size_t first, std::size_t& next)
{
    const std::string_view head = list[first].body;
    FUZZ_CHECK(head.size() >= 8, QStringLiteral("SST too short"));
    // The SST body opens with two 32-bit counts: references from cells, which the caller reads,
    // and then the distinct strings stored. The first string follows at byte 8.
    const std::uint32_t count = get32(head, 4);
    std::size_t r = first;
    std::size_t at = 8;
    std::vector<SharedString> strings;
    // Moves r and at only. A caller holding a view of the old body must fetch the new one itself.
    const auto nextRecord = [&] {
        ++r;
        FUZZ_CHECK(r < list.size() && list[r].type == 0x003C,
                   QStringLiteral("CONTINUE missing after string %1").arg(strings.size()));
        at = 0;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        // A string that starts exactly at a record's end belongs to the next CONTINUE. Its header
        // then comes first there, with no extra flags byte before it.
        if (at == list[r].body.size())
            nextRecord();
        std::string_view body = list[r].body;
        FUZZ_CHECK(body.size() - at >= 3, QStringLiteral("header of string %1 split").arg(i));
        // The 4 skips the record header: with a record at 100 and at = 8, the string is at 112,
        // which is 12 from the record's start.
        SharedString s{{}, list[r].offset + 4 + at, list[r].offset};
        std::size_t length = get16(body, at);
        unsigned flags = std::uint8_t(body[at + 2]);
        at += 3;
        // Bit 0 chooses between one and two bytes per unit. Other bits would announce rich text or
        // phonetic data, which this reader does not parse.
        FUZZ_CHECK(flags <= 1, QStringLiteral("flags %1 of string %2").arg(flags).arg(i));
        while (length > 0) {
            if (at == body.size()) {
                FUZZ_CHECK(s.text.isEmpty() || !s.text.back().isHighSurrogate(),
                           QStringLiteral("surrogate pair of string %1 split").arg(i));
                nextRecord();
                body = list[r].body;
                FUZZ_CHECK(!body.empty(), QStringLiteral("empty CONTINUE"));
                // When the characters themselves are broken off, the CONTINUE opens with a new
                // flags byte, so one string can change width midway.
                flags = std::uint8_t(body[0]);
                FUZZ_CHECK(flags <= 1, QStringLiteral("flags %1 in CONTINUE of string %2").arg(flags).arg(i));
                at = 1;
            }
            const std::size_t unit = flags ? 2 : 1;
            // Takes what this record still holds: with 10 units left, 7 bytes and 2 bytes per
            // unit, it takes 3. The byte left over makes the next take 0, and the check reports
            // it.
            const std::size_t take = std::min(length, (body.size() - at) / unit);
            FUZZ_CHECK(take > 0, QStringLiteral("odd byte in string %1").arg(i));
            for (std::size_t k = 0; k < take; ++k, at += unit)
                s.text += QChar(char16_t(unit == 2 ? get16(body, at) : std::uint8_t(body[at])));
            length -= take;
        }
        strings.push_back(s);
    }
    FUZZ_CHECK(at == list[r].body.size(), QStringLiteral("bytes after the last string"));
    // The record after the last CONTINUE, or after the SST itself when it had none.
    next = r + 1;
    return strings;
}

// Excel's packed number.
double fromRk(std::uint32_t rk)
{
    double value;
    // Bit 1 marks a signed 30-bit integer, and the shift keeps its sign. Otherwise the upper 30
    // bits are the top of a double whose other bits are zero. Bit 0 divides by 100: 49383 is 12345
    // * 4 + 3, so it reads as 123.45.
    if (rk & 2) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & ~3u) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

// A number and a text that is not UTF-8 both have no text here, so isText is needed to tell them
// apart.
struct Cell {
    std::optional<QString> text;  // nothing: not known (not UTF-8)
    double number = 0;
    bool isText = true;
};

// A random code point of a kind; lone surrogates come back as themselves.
char32_t codePoint(std::uint8_t kind, std::uint32_t bits)
{
    static const char32_t notable[] = {0, 0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF, 0xD7FF, 0xE000, 0x10FFFF, 0x1F600, 0x20AC};
    switch (kind % 7) {
    case 0:
        return bits % 0x80;
    case 1:
        return 0x80 + bits % 0x80;
    case 2:
        // The range ends at 0xD7FF, just below the surrogates.
        return 0x100 + bits % (0xD800 - 0x100);
    case 3:
        return 0x10000 + bits % 0x100000;
    case 4:
        return 0xD800 + bits % 0x800;  // a surrogate: cannot be UTF-8
    case 5:
        return bits % 0x110000;
    default:
        return notable[bits % std::size(notable)];  // U+FEFF, noncharacters, the ends of ranges
    }
}

// With VELUNDA_XLS_DUMP naming a folder, every workbook also goes there as N.xls, with
// N.json holding its cells as read back ([row, column, value]), for check_with_xlrd.py.
void dump(std::string_view stream, const QJsonArray& cells)
{
    static const QString folder = qEnvironmentVariable("VELUNDA_XLS_DUMP");
    // Numbering runs over all inputs of the process and starts at 1 again in the next one, which
    // then writes over files of the same names.
    static int count = 0;
    if (folder.isEmpty())
        return;
    CompoundFile compound("Workbook");
    compound.write(stream);
    const std::string_view file = compound.finish();
    const QString name = folder + u'/' + QString::number(++count);
    QFile xls(name + QStringLiteral(".xls"));
    QFile json(name + QStringLiteral(".json"));
    FUZZ_CHECK(xls.open(QIODevice::WriteOnly) && json.open(QIODevice::WriteOnly), name);
    xls.write(file.data(), qint64(file.size()));
    json.write(QJsonDocument(cells).toJson(QJsonDocument::Compact));
}

// Lengths in UTF-16 units near where records and cells end.
const int lengths[] = {0, 1, 8, 4100, 4108, 8203, 8212, 8216, 8224, 16424, 32767};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    XlsWorkbookWriter book("Plan1");
    std::map<std::pair<int, int>, Cell> cells;
    std::vector<std::string> texts;
    const int count = 1 + input.byte() % 12;
    for (int i = 0; i < count && !input.atEnd(); ++i) {
        // Three cells to a row: i = 7 is row 2, column 1. No position comes up twice, so the size
        // of the map is the number of cells written.
        const int row = i / 3, column = i % 3;
        const std::uint8_t kind = input.byte();
        std::string utf8;
        std::optional<QString> expected;
        if (kind % 8 == 0) {  // a number
            const std::uint64_t bits = input.word(8);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            // Takes the low 32 bits as signed hundredths, so 12345 becomes 123.45. Without this
            // bit the value is any double, NaN and infinities included.
            if (kind & 0x80)
                value = double(std::int32_t(bits)) / 100;  // two decimals
            book.addNumber(row, column, value);
            cells[{row, column}] = {std::nullopt, value, false};
            continue;
        }
        if (kind % 8 == 1 && !texts.empty()) {
            // A repeated text makes references outnumber distinct texts. While there is none to
            // repeat, this kind falls through to the generated pattern.
            utf8 = texts[input.byte() % texts.size()];  // a text seen before
        } else if (kind % 8 == 2) {
            utf8 = std::string(input.piece());  // any bytes
        } else {
            std::u32string pattern;
            bool lone = false;
            for (int k = 1 + input.byte() % 4; k > 0; --k) {
                const std::uint8_t charKind = input.byte();
                const char32_t c = codePoint(charKind, std::uint32_t(input.word(3)));
                // A high surrogate followed by a low one counts as well, because each would be
                // encoded on its own and the bytes would still not be UTF-8.
                lone = lone || (c >= 0xD800 && c <= 0xDFFF);
                pattern += c;
            }
            const int base = lengths[input.byte() % std::size(lengths)];
            // Moves up to 16 units either way from the base: 8224 gives 8208 to 8240, and 0 gives
            // 0 to 16 after clamping.
            const int target = std::max(0, base + int(input.byte() % 33) - 16);
            std::u32string chars;
            // Units are UTF-16, so an astral character counts twice and may pass the target by
            // one: a target of 3 filled with such characters ends at 4.
            for (int units = 0; units < target;) {
                const char32_t c = pattern[chars.size() % pattern.size()];
                chars += c;
                units += c >= 0x10000 ? 2 : 1;
            }
            if (lone) {
                for (const char32_t c : chars) {  // surrogates written as three bytes, as CESU does
                    if (c >= 0xD800 && c <= 0xDFFF) {
                        // 0xED carries the top four bits that all surrogates share, and the next
                        // two bytes carry six bits each: 0xD800 becomes ED A0 80.
                        utf8 += char(0xED);
                        utf8 += char(0x80 | (c >> 6 & 0x3F));
                        utf8 += char(0x80 | (c & 0x3F));
                    } else {
                        utf8 += utf8Of(std::u32string(1, c));
                    }
                }
            } else {
                utf8 = utf8Of(chars);
            }
        }
        std::u32string chars;
        // The expectation is worked out from the final bytes, whichever branch made them, and
        // stays empty when they are not UTF-8.
        if (decodeUtf8(utf8, chars))
            expected = utf16Of(chars);
        try {
            book.addText(row, column, utf8);
        } catch (const Error&) {
            // Bytes that are not UTF-8 may be refused at any length. After a refusal no more cells
            // are added, but the workbook is still written and checked with those before it.
            FUZZ_CHECK(!expected || expected->size() > XlsWorkbookWriter::maxTextLength,
                       QStringLiteral("refused: %1 units").arg(expected->size()));
            break;
        }
        FUZZ_CHECK(!expected || expected->size() <= XlsWorkbookWriter::maxTextLength,
                   QStringLiteral("accepted: %1 units").arg(expected->size()));
        texts.push_back(utf8);
        cells[{row, column}] = {expected, 0, true};
    }

    std::string stream;
    book.writeStream([&stream](std::string_view piece) { stream.append(piece); });
    const std::vector<Record> list = records(stream);

    std::vector<SharedString> strings;
    std::uint32_t refs = 0;
    std::size_t sheetAt = 0;
    std::size_t r = 0;
    bool haveStrings = false;
    // Walks the workbook globals up to their EOF record, 0x000A, and leaves r on it.
    for (; r < list.size() && list[r].type != 0x000A; ++r) {
        if (list[r].type == 0x0085) {
            // BOUNDSHEET begins with the stream offset of the sheet's BOF, which is compared below
            // once the globals have ended.
            sheetAt = get32(list[r].body, 0);
        } else if (list[r].type == 0x00FC) {
            refs = get32(list[r].body, 0);
            std::size_t next = 0;
            strings = readStrings(list, r, next);
            haveStrings = true;
            FUZZ_CHECK(next < list.size() && list[next].type == 0x00FF, QStringLiteral("no EXTSST after the SST"));
            const std::string_view ext = list[next].body;
            const unsigned perBucket = get16(ext, 0);
            // After the 16-bit bucket size come entries of 8 bytes, one for each started bucket:
            // 17 strings at 8 per bucket need 3.
            FUZZ_CHECK(perBucket > 0 && (ext.size() - 2) / 8 == (strings.size() + perBucket - 1) / perBucket,
                       QStringLiteral("EXTSST buckets"));
            for (std::size_t b = 0; b * 8 + 2 < ext.size(); ++b) {
                const SharedString& s = strings[b * perBucket];
                // An entry points to the first string of its bucket, so bucket 2 of size 8 must
                // give the offsets of string 16.
                FUZZ_CHECK(get32(ext, 2 + 8 * b) == s.offset && get16(ext, 6 + 8 * b) == s.offset - s.recordOffset,
                           QStringLiteral("EXTSST bucket %1").arg(b));
            }
            // Leaves r on the EXTSST; the loop's own step then goes past it.
            r = next;
        }
    }
    FUZZ_CHECK(haveStrings && r < list.size(), QStringLiteral("globals without SST or EOF"));
    FUZZ_CHECK(sheetAt == list[r + 1].offset && list[r + 1].type == 0x0809, QStringLiteral("BOUNDSHEET position"));

    std::uint32_t labels = 0;
    std::size_t read = 0;
    QJsonArray readBack;
    for (++r; r < list.size(); ++r) {
        const Record& rec = list[r];
        // Only LABELSST, RK and NUMBER carry cells here. All three start with row, column and
        // format index of two bytes each, so their value is at byte 6.
        if (rec.type != 0x00FD && rec.type != 0x027E && rec.type != 0x0203)
            continue;
        const auto found = cells.find({int(get16(rec.body, 0)), int(get16(rec.body, 2))});
        FUZZ_CHECK(found != cells.end(), QStringLiteral("a cell nobody wrote"));
        const Cell& cell = found->second;
        ++read;
        if (rec.type == 0x00FD) {
            ++labels;
            const std::uint32_t index = get32(rec.body, 6);
            FUZZ_CHECK(cell.isText && index < strings.size(), QStringLiteral("string index %1").arg(index));
            const QString& got = strings[index].text;
            readBack.append(QJsonArray{int(get16(rec.body, 0)), int(get16(rec.body, 2)), got});
            // For a text that was not UTF-8, only its position and string index are checked.
            FUZZ_CHECK(!cell.text || got == *cell.text,
                       QStringLiteral("text of %1 units read back as %2 units, first difference at %3")
                           .arg(cell.text->size())
                           .arg(got.size())
                           .arg([&] {
                               qsizetype k = 0;
                               while (k < got.size() && k < cell.text->size() && got[k] == (*cell.text)[k])
                                   ++k;
                               return k;
                           }()));
        } else {
            double value;
            if (rec.type == 0x027E) {
                value = fromRk(get32(rec.body, 6));
            } else {
                std::uint64_t bits = 0;
                std::memcpy(&bits, rec.body.data() + 6, 8);
                std::memcpy(&value, &bits, sizeof value);
            }
            // JSON has no NaN or infinity, so such values are left out of the dump but still
            // compared below.
            if (std::isfinite(value))
                readBack.append(QJsonArray{int(get16(rec.body, 0)), int(get16(rec.body, 2)), value});
            // NaN is unequal even to itself, so it needs a test of its own. Zero and negative zero
            // count as equal.
            FUZZ_CHECK(!cell.isText && (value == cell.number || (std::isnan(value) && std::isnan(cell.number))),
                       QStringLiteral("number %1 read back as %2").arg(cell.number).arg(value));
        }
    }
    // The loop notices only cells that should not be there; a missing one shows up in this count.
    // The SST's reference count must also match the LABELSST records found.
    FUZZ_CHECK(read == cells.size() && labels == refs,
               QStringLiteral("%1 cells of %2 read back").arg(read).arg(cells.size()));
    dump(stream, readBack);
    return 0;
}
