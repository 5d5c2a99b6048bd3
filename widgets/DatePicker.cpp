#include "DatePicker.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>
#include <algorithm>

namespace {

// What a line edit keeps beside its text: its inner margins and the cursor.
constexpr int kLineEditMargins = 2 * 2 + 1;
constexpr int kSmallestPixelSize = 7;

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent), pixelSize_(font().pixelSize())
{
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    if (pixelSize_ <= 0)
        pixelSize_ = QFontInfo(font()).pixelSize();
}

int DatePicker::widestDate(const QFontMetrics& metrics, const QString& format, const QLocale& locale)
{
    // Weekdays, days and months fall together in every way within 28 years.
    int widest = 0;
    for (QDate d(2000, 1, 1); d.year() < 2028; d = d.addDays(1))
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(d, format)));
    return widest;
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);  // Tab leaves the picker instead of moving between its parts
}

void DatePicker::resizeEvent(QResizeEvent* event)
{
    QDateEdit::resizeEvent(event);
    fitFont();
}

// The text box's width does not follow the font, so fitting once per resize holds.
void DatePicker::fitFont()
{
    const QMargins text = lineEdit()->textMargins();
    const int room = lineEdit()->contentsRect().width() - text.left() - text.right() - kLineEditMargins;
    QFont f = font();
    for (int size = pixelSize_; size >= kSmallestPixelSize; --size) {
        f.setPixelSize(size);
        if (widestDate(QFontMetrics(f), displayFormat(), locale()) <= room)
            break;
    }
    if (f == lineEdit()->font())
        return;
    setFont(f);
    lineEdit()->setFont(f);  // under a style sheet the text box does not take the picker's font
}
