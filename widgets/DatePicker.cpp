#include "DatePicker.h"

#include <QDate>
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
    // The format's fields (runs of d, M or y) and the literal text between them (quoted or not).
    // Each field takes its widest text over every value it can show; composed, they are at
    // least as wide as any one date, and it costs some eighty texts instead of ten thousand dates.
    QString widest;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {  // quoted text; '' is a quote, inside quotes or alone
            qsizetype j = i + 1;
            if (j < format.size() && format[j] == u'\'') {
                widest += u'\'';
                i = j + 1;
                continue;
            }
            for (; j < format.size(); ++j) {
                if (format[j] != u'\'') {
                    widest += format[j];
                } else if (j + 1 < format.size() && format[j + 1] == u'\'') {
                    widest += u'\'';
                    ++j;
                } else {
                    break;
                }
            }
            i = j + 1;
            continue;
        }
        qsizetype run = i + 1;
        while (run < format.size() && format[run] == c)
            ++run;
        const QString field = format.mid(i, run - i);
        QList<QDate> values;
        if (c == u'd' && field.size() >= 3) {
            for (int day = 0; day < 7; ++day)  // the weekdays
                values << QDate(2000, 1, 3).addDays(day);
        } else if (c == u'd') {
            for (int day = 1; day <= 31; ++day)
                values << QDate(2000, 1, day);
        } else if (c == u'M') {
            for (int month = 1; month <= 12; ++month)
                values << QDate(2000, month, 1);
        } else if (c == u'y') {
            for (int year = 2000; year < 2028; ++year)
                values << QDate(year, 1, 1);
        }
        if (values.isEmpty()) {
            widest += field;
        } else {
            QString best;
            for (const QDate& d : values) {
                const QString text = locale.toString(d, field);
                if (best.isEmpty() || metrics.horizontalAdvance(text) > metrics.horizontalAdvance(best))
                    best = text;
            }
            widest += best;
        }
        i = run;
    }
    return metrics.horizontalAdvance(widest);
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
