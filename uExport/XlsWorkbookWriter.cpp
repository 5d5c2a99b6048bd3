/*
 * Builds an Excel 97-2003 workbook stream by appending binary records to strings. Each added cell
 * becomes a finished record in cells_ at once; a text is stored once in a shared list and its
 * cells hold only its index. The used range and the number of text cells are tracked along the
 * way, because the records that state them come before the cells in the stream. writeStream then
 * builds the globals, string table and sheet around those cells, and fills in the sheet's position
 * once the size of the globals is known.
 */
#include "XlsWorkbookWriter.h"

#include "Error.h"
#include "Utf8Text.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace record {
enum : std::uint16_t {
    Bof = 0x0809,
    Eof = 0x000A,
    Codepage = 0x0042,
    Window1 = 0x003D,
    DateMode = 0x0022,
    Font = 0x0031,
    Xf = 0x00E0,
    Style = 0x0293,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    Continue = 0x003C,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    LabelSst = 0x00FD,
    Rk = 0x027E,
    Number = 0x0203,
    Window2 = 0x023E,
};
}  // namespace record

// Positions among the XF records, so they depend on appendGlobalsBeforeStrings writing fifteen
// style XFs (0 to 14) before the two cell XFs.
constexpr std::uint16_t normalXf = 15;
constexpr std::uint16_t boldXf = 16;
constexpr std::uint8_t wideFlag = 0x01;  // characters are UTF-16LE, else Latin-1

void put8(std::string& out, unsigned v)
{
    out.push_back(char(v & 0xFF));
}

// BIFF stores the low byte first; shifting gives that order on any host, so 0x0809 goes out as 09
// 08.
void put16(std::string& out, unsigned v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Overwrites bytes already in the string, so at and the byte after it must exist.
void patch16(std::string& out, std::size_t at, unsigned v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}

void patch32(std::string& out, std::size_t at, std::uint32_t v)
{
    patch16(out, at, v & 0xFFFF);
    patch16(out, at + 2, v >> 16);
}

// The length field leaves out the four header bytes. Nothing is split here, so a body must fit in
// one record; the string table, which can outgrow one, writes its own headers.
void putRecord(std::string& out, std::uint16_t type, const std::string& body)
{
    put16(out, type);
    put16(out, unsigned(body.size()));
    out += body;
}

// Flags byte and characters of a string: Latin-1 where every character fits, else UTF-16LE.
// Returns the length in characters (UTF-16 units).
std::size_t encode(std::string_view utf8, std::string& out)
{
    out.clear();
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    // ASCII bytes are the same in Latin-1, so they are copied without conversion and the byte
    // count is the character count.
    if (ascii) {
        put8(out, 0);
        out.append(utf8);
        return utf8.size();
    }
    // One character above 0xFF makes the whole string wide. "é" gives 00 E9, while "€" (U+20AC)
    // gives 01 AC 20; both have length 1.
    const QString text = textFromUtf8(utf8);
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    put8(out, latin1 ? 0 : wideFlag);
    for (const QChar c : text) {
        if (latin1)
            put8(out, c.unicode());
        else
            put16(out, c.unicode());
    }
    return std::size_t(text.size());
}

// Excel's packed 30-bit form of a number, where it holds the value exactly.
bool toRk(double value, std::uint32_t& rk)
{
    // An RK keeps 30 bits of value over two flag bits: bit 1 marks an integer, bit 0 a value to be
    // divided by 100. A signed 30-bit integer runs from -2^29 to 2^29 - 1.
    constexpr double limit = 1 << 29;
    if (std::floor(value) == value && value >= -limit && value < limit) {
        rk = (std::uint32_t(std::int32_t(value)) << 2) | 2;
        return true;
    }
    // Two decimals are held as an integer: 1.5 becomes 150, stored as 150 * 4 + 3 = 603. Dividing
    // back catches a product that was rounded to a whole number and would read as a different
    // value.
    const double hundred = value * 100;
    if (std::floor(hundred) == hundred && hundred >= -limit && hundred < limit
        && double(std::int32_t(hundred)) / 100 == value) {
        rk = (std::uint32_t(std::int32_t(hundred)) << 2) | 3;
        return true;
    }
    // With both flag bits clear, an RK is the upper half of a double whose low 34 bits are zero.
    // 0.125 has the bits 0x3FC0000000000000 and is stored as 0x3FC00000.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        rk = std::uint32_t(bits >> 32);
        return true;
    }
    return false;
}

std::string cellReference(int row, int column)
{
    // Column letters have no zero digit, hence the c - 1 in each step. Column 27 starts as c = 28,
    // gives B, then c = 1 gives A: "AB".
    std::string name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name + std::to_string(row + 1);
}

// The substream value tells the two parts of the stream apart: 0x0005 for the workbook globals,
// 0x0010 for the worksheet.
std::string bof(unsigned substream)
{
    std::string b;
    put16(b, 0x0600);  // BIFF8
    put16(b, substream);
    put16(b, 0x0DBB);  // build
    put16(b, 0x07CC);  // year
    put32(b, 0);  // file history
    put32(b, 0x0006);  // lowest version that can read the file
    return b;
}

std::string font(bool bold)
{
    std::string b;
    put16(b, 200);  // 10 points, in twips
    put16(b, bold ? 0x0001 : 0);  // the old bold flag, still read by some readers
    put16(b, 0x7FFF);  // automatic colour
    put16(b, bold ? 700 : 400);  // weight
    put16(b, 0);  // no super/subscript
    put8(b, 0);  // no underline
    put8(b, 0);  // family
    put8(b, 0);  // character set
    put8(b, 0);
    const std::string_view name = "Arial";
    // A string with a one-byte length: count, flags byte (0 for Latin-1), characters. The byte
    // size serves as the count because the name is ASCII.
    put8(b, unsigned(name.size()));
    put8(b, 0);
    b.append(name);
    return b;
}

std::string xf(unsigned fontIndex, bool styleXf, unsigned usedAttributes)
{
    std::string b;
    put16(b, fontIndex);
    put16(b, 0);  // number format: General
    put16(b, styleXf ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent, a cell XF has style 0
    put8(b, 0x20);  // aligned at the bottom
    put8(b, 0);  // no rotation
    put8(b, 0);
    put8(b, usedAttributes);
    put32(b, 0);  // no borders
    put32(b, 0);
    put16(b, 0x20C0);  // automatic pattern colours
    return b;
}

std::string unicodeName(std::string_view utf8)
{
    std::string chars;
    const std::size_t length = encode(utf8, chars);
    std::string b;
    // The count has a single byte and is in UTF-16 units, not bytes, so the name may have at most
    // 255 of them.
    put8(b, unsigned(length));
    b += chars;
    return b;
}

}  // namespace

XlsWorkbookWriter::XlsWorkbookWriter(std::string_view sheetName) : sheetName_(sheetName) {}

void XlsWorkbookWriter::reserveCells(std::size_t cells)
{
    // 4 bytes of header, 6 of row, column and XF, and 4 of value. A NUMBER record takes 18, so
    // many of them can still make the string grow.
    cells_.reserve(cells * 14);  // a LABELSST or RK record
}

// Writes the part common to the cell record types. The value must already be in little-endian
// order and take at most 8 bytes, the space left in the buffer.
void XlsWorkbookWriter::appendCell(std::uint16_t type, int row, int column, Style style, const char* value, std::size_t size)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        throw Error(QStringLiteral("A célula %1 fica fora de uma planilha do Excel (%2 linhas, %3 colunas).")
                        .arg(QString::fromStdString(cellReference(std::max(row, 0), std::max(column, 0))))
                        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(maxRows))
                        .arg(maxColumns));
    // -1 means no cell yet, so the first cell sets the minimum whatever its row. The maximum needs
    // no such test, as any valid row is above -1.
    if (firstRow_ < 0 || row < firstRow_)
        firstRow_ = row;
    lastRow_ = std::max(lastRow_, row);
    if (firstColumn_ < 0 || column < firstColumn_)
        firstColumn_ = column;
    lastColumn_ = std::max(lastColumn_, column);

    // A buffer on the stack, sized for the largest value (NUMBER, 8 bytes), spares a temporary
    // string for each cell.
    unsigned char record[4 + 6 + 8];
    const auto store16 = [&record](std::size_t at, unsigned v) {
        record[at] = static_cast<unsigned char>(v & 0xFF);
        record[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    store16(0, type);
    store16(2, unsigned(6 + size));
    store16(4, unsigned(row));
    store16(6, unsigned(column));
    store16(8, style == Style::Bold ? boldXf : normalXf);
    std::memcpy(record + 10, value, size);
    cells_.append(reinterpret_cast<const char*>(record), 10 + size);
}

void XlsWorkbookWriter::addText(int row, int column, std::string_view utf8, Style style)
{
    std::uint32_t index;
    // The lookup compares contents, so a repeated text costs neither an encoding nor a copy.
    const auto found = stringIndex_.find(utf8);
    if (found != stringIndex_.end()) {
        index = found->second;
    } else {
        std::string encoded;
        const std::size_t length = encode(utf8, encoded);
        // Checked before anything is stored, so a text that is too long leaves the string table as
        // it was.
        if (length > std::size_t(maxTextLength)) {
            const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
            throw Error(QStringLiteral("O texto da célula %1 tem %2 caracteres; uma célula do Excel comporta no máximo %3.")
                            .arg(QString::fromStdString(cellReference(row, column)))
                            .arg(brazil.toString(qulonglong(length)))
                            .arg(brazil.toString(maxTextLength)));
        }
        index = std::uint32_t(strings_.size());
        strings_.push_back(std::move(encoded));
        // The index key must view this stored copy, since the caller's buffer may not last. A
        // deque does not move its elements when it grows at the end, so the earlier keys stay
        // valid.
        texts_.emplace_back(utf8);
        stringIndex_.emplace(texts_.back(), index);
    }
    // Counts repeats too: cells with A, B and A give 3 references to 2 strings, and the SST record
    // states both numbers.
    ++stringRefs_;
    const unsigned char value[4] = {
        static_cast<unsigned char>(index & 0xFF), static_cast<unsigned char>((index >> 8) & 0xFF),
        static_cast<unsigned char>((index >> 16) & 0xFF), static_cast<unsigned char>(index >> 24)};
    appendCell(record::LabelSst, row, column, style, reinterpret_cast<const char*>(value), sizeof value);
}

void XlsWorkbookWriter::addNumber(int row, int column, double value, Style style)
{
    std::uint32_t rk = 0;
    // RK saves 4 bytes a cell and is taken only where it gives back the same value, so the choice
    // does not change what the cell holds.
    if (toRk(value, rk)) {
        const unsigned char packed[4] = {static_cast<unsigned char>(rk & 0xFF), static_cast<unsigned char>((rk >> 8) & 0xFF),
                                         static_cast<unsigned char>((rk >> 16) & 0xFF),
                                         static_cast<unsigned char>(rk >> 24)};
        appendCell(record::Rk, row, column, style, reinterpret_cast<const char*>(packed), sizeof packed);
    } else {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        unsigned char full[8];
        for (int i = 0; i < 8; ++i)
            full[i] = static_cast<unsigned char>(bits >> (8 * i));
        appendCell(record::Number, row, column, style, reinterpret_cast<const char*>(full), sizeof full);
    }
}

// Writes the globals up to the sheet's entry and reports in sheetPositionAt where its position
// field lies, for writeStream to fill in.
void XlsWorkbookWriter::appendGlobalsBeforeStrings(std::string& out, std::size_t& sheetPositionAt) const
{
    putRecord(out, record::Bof, bof(0x0005));
    std::string b;
    put16(b, 1200);  // strings are Unicode
    putRecord(out, record::Codepage, b);

    b.clear();
    put16(b, 0);  // window left
    put16(b, 0);  // window top
    put16(b, 0x3A5C);  // width
    put16(b, 0x23BE);  // height
    put16(b, 0x0038);  // scroll bars and sheet tabs shown
    put16(b, 0);  // active sheet
    put16(b, 0);  // first visible tab
    put16(b, 1);  // selected sheets
    put16(b, 0x0258);  // tab bar width
    putRecord(out, record::Window1, b);

    b.clear();
    put16(b, 0);  // dates count from 1900
    putRecord(out, record::DateMode, b);

    // Font 1 is the bold one; the format has no font 4, so four fonts are enough.
    putRecord(out, record::Font, font(false));
    putRecord(out, record::Font, font(true));
    putRecord(out, record::Font, font(false));
    putRecord(out, record::Font, font(false));

    // Cells refer to XFs by position, so adding or removing one here shifts normalXf and boldXf.
    putRecord(out, record::Xf, xf(0, true, 0));
    for (int i = 1; i < 15; ++i)
        putRecord(out, record::Xf, xf(0, true, 0xF4));
    putRecord(out, record::Xf, xf(0, false, 0));  // normalXf
    putRecord(out, record::Xf, xf(1, false, 0x08));  // boldXf: the font differs from the style

    b.clear();
    put16(b, 0x8000);  // built-in style on XF 0
    put8(b, 0);  // "Normal"
    put8(b, 0xFF);
    putRecord(out, record::Style, b);

    // Taken before the record is appended; the 4 skips its type and length, to reach the first
    // field of its body.
    sheetPositionAt = out.size() + 4;
    b.clear();
    put32(b, 0);  // position of the sheet's BOF, set once the globals are complete
    put8(b, 0);  // visible
    put8(b, 0);  // worksheet
    b += unicodeName(sheetName_);
    putRecord(out, record::BoundSheet, b);
}

// SST with its CONTINUE records, then EXTSST. A string's length and flags are never
// split; where its characters go on in a CONTINUE record, they restart with a flags byte.
void XlsWorkbookWriter::appendStringTable(std::string& out) const
{
    const std::size_t count = strings_.size();
    // Rounds up so that there are at most 128 buckets, of at least 8 strings each. 2000 strings
    // give 2127 / 128 = 16 per bucket, so 125 buckets.
    const std::size_t perBucket = std::max<std::size_t>(8, (count + 127) / 128);
    std::string buckets;

    std::size_t recordStart = 0;
    // The body's length is not known yet, so begin writes 0 and end patches it. Each begin needs
    // its end before the next one, as recordStart holds only the open record.
    auto begin = [&](std::uint16_t type) {
        recordStart = out.size();
        put16(out, type);
        put16(out, 0);
    };
    auto end = [&] { patch16(out, recordStart + 2, unsigned(out.size() - recordStart - 4)); };
    auto room = [&] { return maxRecordBody - (out.size() - recordStart - 4); };

    begin(record::Sst);
    put32(out, stringRefs_);
    put32(out, std::uint32_t(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& s = strings_[i];
        const std::uint8_t flags = std::uint8_t(s[0]);
        const std::size_t unit = (flags & wideFlag) ? 2 : 1;
        const std::size_t length = (s.size() - 1) / unit;
        // Length, flags and room for one character must fit together; an empty string needs just
        // the first 3 bytes.
        if (room() < 3 + (length > 0 ? unit : 0)) {
            end();
            begin(record::Continue);
        }
        // Noted after the possible switch to a new record, so that both offsets point at the
        // string itself: one from the start of the stream, one from the start of its record,
        // header included. The first is right only because out begins the stream.
        if (i % perBucket == 0) {
            put32(buckets, std::uint32_t(out.size()));
            put16(buckets, unsigned(out.size() - recordStart));
            put16(buckets, 0);
        }
        put16(out, unsigned(length));
        put8(out, flags);
        std::size_t done = 0;
        for (;;) {
            // Takes whole characters only: 7 bytes of room hold 3 wide ones, and the odd byte
            // stays unused.
            std::size_t take = std::min(room() / unit, length - done);
            // Looks at the last unit that would fit, past the flags byte at s[0]. A high surrogate
            // is left to go with its partner into the next record.
            if (unit == 2 && take > 0 && done + take < length) {
                const unsigned last = std::uint8_t(s[1 + 2 * (done + take - 1)])
                                      | unsigned(std::uint8_t(s[2 + 2 * (done + take - 1)])) << 8;
                if (last >= 0xD800 && last < 0xDC00)
                    --take;  // keep a surrogate pair together
            }
            out.append(s, 1 + done * unit, take * unit);
            done += take;
            if (done == length)
                break;
            // A first string of 9000 Latin-1 characters gets 8224 - 8 - 3 = 8213 into the SST
            // record; the other 787 follow a flags byte in a CONTINUE.
            end();
            begin(record::Continue);
            put8(out, flags);
        }
    }
    end();

    // Always fits one record: at most 128 buckets of 8 bytes, plus 2.
    begin(record::ExtSst);
    put16(out, unsigned(perBucket));
    out += buckets;
    end();
}

std::string XlsWorkbookWriter::sheetStart() const
{
    std::string out;
    putRecord(out, record::Bof, bof(0x0010));
    std::string b;
    const bool empty = firstRow_ < 0;
    // The range's ends are one past the last cell: rows 0 to 9 are written as 0 and 10. A sheet
    // without cells has all zeros.
    put32(b, empty ? 0 : std::uint32_t(firstRow_));
    put32(b, empty ? 0 : std::uint32_t(lastRow_ + 1));
    put16(b, empty ? 0 : unsigned(firstColumn_));
    put16(b, empty ? 0 : unsigned(lastColumn_ + 1));
    put16(b, 0);
    putRecord(out, record::Dimensions, b);
    return out;
}

std::string XlsWorkbookWriter::sheetEnd()
{
    std::string out;
    std::string b;
    put16(b, 0x06B6);  // grid, headers, zeros, outline symbols shown; sheet selected
    put16(b, 0);  // top row
    put16(b, 0);  // left column
    put16(b, 0x40);  // automatic grid colour
    put16(b, 0);
    put16(b, 0);  // zoom in page break preview: default
    put16(b, 0);  // zoom: default
    put32(b, 0);
    putRecord(out, record::Window2, b);
    putRecord(out, record::Eof, {});
    return out;
}

void XlsWorkbookWriter::writeStream(const std::function<void(std::string_view)>& write) const
{
    std::string globals;
    std::size_t sheetPositionAt = 0;
    appendGlobalsBeforeStrings(globals, sheetPositionAt);
    appendStringTable(globals);
    putRecord(globals, record::Eof, {});
    // The sheet's BOF comes right after the globals, so their size is its position. Anything
    // written between the two would make this offset wrong.
    patch32(globals, sheetPositionAt, std::uint32_t(globals.size()));
    write(globals);
    // The piece is a temporary that ends with this statement, so write must use or copy it before
    // returning.
    write(sheetStart());
    write(cells_);
    write(sheetEnd());
}
