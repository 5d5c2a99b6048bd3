#include "WordTableLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kSmallestPoints = 8;  // the table's font shrinks to this size, no further
constexpr int kEm = 1000;  // texts are measured at this many pixels to the em
constexpr double kPageSlack = 0.03;  // part of a page left free for what the estimate misses
constexpr int kRowsPerTable = 100;  // whole pages go into one table up to about this many rows

// Widths and heights of texts in one font, in points.
class Measure {
public:
    Measure(const QString& family, double points, bool bold) : metrics_(font(family, bold)), scale_(points / kEm) {}

    double width(const QString& text) const { return metrics_.horizontalAdvance(text) * scale_; }
    double lineHeight() const { return (metrics_.ascent() + metrics_.descent()) * scale_; }

    double widestWord(const QString& text) const
    {
        double widest = 0;
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s")), Qt::SkipEmptyParts))
            widest = std::max(widest, width(word));
        return widest;
    }

    double widestLine(const QString& text) const
    {
        double widest = 0;
        for (const QString& line : text.split(u'\n'))
            widest = std::max(widest, width(line));
        return widest;
    }

    // Lines the text takes in the width, broken at blanks (a word wider than the width is
    // broken where it reaches it).
    int lines(const QString& text, double available) const
    {
        if (available <= 0)
            return 1;
        int count = 0;
        const double blank = width(QStringLiteral(" "));
        for (const QString& paragraph : text.split(u'\n')) {
            ++count;
            double used = -1;
            for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
                const double w = width(word);
                if (used >= 0 && used + blank + w <= available) {
                    used += blank + w;
                    continue;
                }
                if (used >= 0)
                    ++count;
                const int extra = int(std::ceil(w / available)) - 1;
                count += std::max(0, extra);
                used = w - std::max(0, extra) * available;
            }
        }
        return count;
    }

private:
    static QFont font(const QString& family, bool bold)
    {
        QFont f(family);
        f.setPixelSize(kEm);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    QFontMetricsF metrics_;
    double scale_;
};

// Each column's width in one font size: the widest text on one line (natural), the widest
// word (least, below which a word breaks).
struct ColumnNeeds {
    std::vector<double> natural;
    std::vector<double> least;
    double naturalSum() const { return std::accumulate(natural.begin(), natural.end(), 0.0); }
    double leastSum() const { return std::accumulate(least.begin(), least.end(), 0.0); }
};

ColumnNeeds needsOf(const QStringList& header, const std::vector<QStringList>& rows, const Measure& plain,
                    const Measure& bold, double padding)
{
    ColumnNeeds needs;
    for (qsizetype c = 0; c < header.size(); ++c) {
        double natural = bold.widestLine(header[c]);
        double least = bold.widestWord(header[c]);
        // Texts repeat (teachers, rooms, times): each distinct one measured once.
        QSet<QString> seen;
        for (const QStringList& row : rows) {
            const QString& text = row[c];
            if (text.isEmpty() || seen.contains(text))
                continue;
            seen.insert(text);
            natural = std::max(natural, plain.widestLine(text));
            least = std::max(least, plain.widestWord(text));
        }
        needs.natural.push_back(natural + padding);
        needs.least.push_back(least + padding);
    }
    return needs;
}

// Widths filling the page: every text on one line where that fits; else every word whole,
// the room left shared out as the texts need it; else in proportion to the widest words.
std::vector<double> widthsFor(const ColumnNeeds& needs, double textWidth)
{
    const size_t n = needs.natural.size();
    std::vector<double> widths(n);
    const double natural = needs.naturalSum();
    const double least = needs.leastSum();
    for (size_t c = 0; c < n; ++c) {
        if (natural <= textWidth)
            widths[c] = needs.natural[c] * textWidth / natural;
        else if (least <= textWidth)
            widths[c] = needs.least[c] + (textWidth - least) * (needs.natural[c] - needs.least[c]) / (natural - least);
        else
            widths[c] = needs.least[c] * textWidth / least;
    }
    return widths;
}

// Each row's height: its most wrapped cell's lines. Texts repeat (teachers, rooms, times):
// each distinct text of a column wrapped once.
class RowHeights {
public:
    RowHeights(const std::vector<double>& widths, const Measure& measure, const WordPage& page)
        : widths_(widths), measure_(measure), page_(page), lines_(widths.size())
    {
    }

    double of(const QStringList& texts)
    {
        int lines = 1;
        for (qsizetype c = 0; c < texts.size(); ++c) {
            QHash<QString, int>& known = lines_[size_t(c)];
            auto found = known.constFind(texts[c]);
            if (found == known.constEnd())
                found = known.insert(texts[c], measure_.lines(texts[c], widths_[size_t(c)] - page_.cellPadding));
            lines = std::max(lines, *found);
        }
        return lines * measure_.lineHeight() + page_.rowPadding;
    }

private:
    const std::vector<double>& widths_;
    const Measure& measure_;
    const WordPage& page_;
    std::vector<QHash<QString, int>> lines_;
};

// Body rows per page: each page opens with the header row.
std::vector<int> rowsPerPage(const QStringList& header, const std::vector<QStringList>& rows,
                             const std::vector<double>& widths, const Measure& plain, const Measure& bold,
                             const WordPage& page, double textHeight)
{
    const double headerHeight = RowHeights(widths, bold, page).of(header);
    RowHeights heights(widths, plain, page);
    const double room = textHeight * (1 - kPageSlack);
    std::vector<int> pages;
    double used = page.firstPageTaken + headerHeight;
    int onPage = 0;
    for (const QStringList& row : rows) {
        const double height = heights.of(row);
        if (onPage > 0 && used + height > room) {
            pages.push_back(onPage);
            used = headerHeight;
            onPage = 0;
        }
        used += height;
        ++onPage;
    }
    if (onPage > 0)
        pages.push_back(onPage);
    return pages;
}

}  // namespace

WordTableLayout WordTableLayout::plan(const QStringList& header, const std::vector<QStringList>& rows,
                                      const QString& fontFamily, double fontPoints, const WordPage& page,
                                      int singleTableRows)
{
    WordTableLayout layout;
    const double portraitWidth = page.width - page.horizontalMargins;
    const double landscapeWidth = page.height - page.horizontalMargins;
    // Portrait where every word fits whole; else landscape, the font shrinking until they fit.
    double points = fontPoints;
    ColumnNeeds needs = needsOf(header, rows, Measure(fontFamily, points, false), Measure(fontFamily, points, true),
                                page.cellPadding);
    layout.landscape = needs.leastSum() > portraitWidth && landscapeWidth > portraitWidth;
    if (layout.landscape) {
        while (needs.leastSum() > landscapeWidth && points - 1 >= kSmallestPoints) {
            points -= 1;
            needs = needsOf(header, rows, Measure(fontFamily, points, false), Measure(fontFamily, points, true),
                            page.cellPadding);
        }
    }
    layout.fontPoints = points;
    const double textWidth = layout.landscape ? landscapeWidth : portraitWidth;
    const double textHeight = (layout.landscape ? page.width : page.height) - page.verticalMargins;
    layout.columnWidths = widthsFor(needs, textWidth);
    if (int(rows.size()) <= singleTableRows) {
        layout.tableRows = {int(rows.size())};
        return layout;
    }
    const Measure plain(fontFamily, points, false);
    const Measure bold(fontFamily, points, true);
    int table = 0;
    const std::vector<int> pages = rowsPerPage(header, rows, layout.columnWidths, plain, bold, page, textHeight);
    layout.pages = int(pages.size());
    for (int onPage : pages) {
        if (table > 0 && table + onPage > kRowsPerTable) {
            layout.tableRows.push_back(table);
            table = 0;
        }
        table += onPage;
    }
    layout.tableRows.push_back(table);
    return layout;
}

double WordTableLayout::lineHeight(const QString& fontFamily, double fontPoints)
{
    return Measure(fontFamily, fontPoints, false).lineHeight();
}
