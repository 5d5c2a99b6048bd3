#pragma once

#include <QDateEdit>

class QFontMetrics;

// A date picker in the locale's long format with a drop-down calendar. It is one Tab stop
// (the arrow keys move between its parts), and its font is made as small as needed for the
// widest long date of any year to show whole in its box.
class DatePicker : public QDateEdit {
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

    // The width of the widest date in the display format: every weekday, day and month
    // together over a 28-year cycle of the calendar.
    static int widestDate(const QFontMetrics& metrics, const QString& format, const QLocale& locale);

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFont();

    int pixelSize_;  // the size the font is reduced from
};
