#pragma once

#include <cstdint>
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

    // Text in UTF-8. Throws Error for a cell outside the sheet or text longer than a cell holds.
    void addText(int row, int column, std::string_view utf8, Style style = Style::Normal);
    void addNumber(int row, int column, double value, Style style = Style::Normal);

    // The complete "Workbook" stream: workbook globals, then the sheet.
    std::string workbookStream() const;

private:
    void placeCell(int row, int column);
    void appendGlobalsBeforeStrings(std::string& out, std::size_t& sheetPositionAt) const;
    void appendStringTable(std::string& out) const;
    void appendSheet(std::string& out) const;

    std::string sheetName_;
    std::string cells_;  // the sheet's cell records
    // Unique strings, each keyed by its flags byte and characters.
    std::unordered_map<std::string, std::uint32_t> stringIndex_;
    std::vector<const std::string*> strings_;  // in index order
    std::uint32_t stringRefs_ = 0;
    std::string scratch_;
    int firstRow_ = -1, lastRow_ = -1, firstColumn_ = -1, lastColumn_ = -1;
};
