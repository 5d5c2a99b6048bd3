#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A BIFF8 workbook stream (Excel 97-2003) with one worksheet, built in memory.
// Text cells go through the shared string table, numbers are RK or NUMBER records.
// Cells are added in row order, left to right within a row.
class XlsWorkbookWriter {
public:
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;
    static constexpr int maxTextLength = 32767;  // UTF-16 units in one cell
    static constexpr std::size_t maxRecordBody = 8224;

    enum class Style { Normal, Bold };

    explicit XlsWorkbookWriter(std::string_view sheetName);
    XlsWorkbookWriter(const XlsWorkbookWriter&) = delete;  // the string index points into texts_
    XlsWorkbookWriter& operator=(const XlsWorkbookWriter&) = delete;

    // Room for this many cells, to spare regrowing the cell records.
    void reserveCells(std::size_t cells);

    // Text in UTF-8. Throws Error for a cell outside the sheet or text longer than a cell holds.
    void addText(int row, int column, std::string_view utf8, Style style = Style::Normal);
    void addNumber(int row, int column, double value, Style style = Style::Normal);

    // The complete "Workbook" stream, workbook globals then the sheet, handed in a few pieces.
    void writeStream(const std::function<void(std::string_view)>& write) const;

private:
    void appendCell(std::uint16_t type, int row, int column, Style style, const char* value, std::size_t size);
    void appendGlobalsBeforeStrings(std::string& out, std::size_t& sheetPositionAt) const;
    void appendStringTable(std::string& out) const;
    std::string sheetStart() const;
    static std::string sheetEnd();

    std::string sheetName_;
    std::string cells_;  // the sheet's cell records
    std::deque<std::string> texts_;  // each unique text, UTF-8
    std::unordered_map<std::string_view, std::uint32_t> stringIndex_;  // into texts_
    std::vector<std::string> strings_;  // in index order: flags byte, then the characters
    std::uint32_t stringRefs_ = 0;
    int firstRow_ = -1, lastRow_ = -1, firstColumn_ = -1, lastColumn_ = -1;
};
