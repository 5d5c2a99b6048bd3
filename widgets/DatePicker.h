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

    // A width no date in the display format exceeds: the format's fields, each at its widest
    // weekday, day, month or year, with the text between them.
    static int widestDate(const QFontMetrics& metrics, const QString& format, const QLocale& locale);

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFont();

    int pixelSize_;  // the size the font is reduced from
};
