/*
 * Measures real dates in Brazilian Portuguese and checks the width that DatePicker::widestDate()
 * gives for the same font, format and locale from both sides. It must hold the widest date, and it
 * must not exceed that date by more than a small margin. The data function supplies fonts and
 * formats, and the test function does all the measuring.
 */
#include "DatePicker.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QtTest>

class DatePickerTest : public QObject {
    Q_OBJECT

private slots:
    void widestDateHoldsEveryDate_data();
    void widestDateHoldsEveryDate();
};

void DatePickerTest::widestDateHoldsEveryDate_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("format");
    const QString longFormat = QLocale(QLocale::Portuguese, QLocale::Brazil).dateFormat(QLocale::LongFormat);
    QTest::newRow("long, sans 11") << "Liberation Sans" << 11 << longFormat;
    QTest::newRow("long, serif 13") << "DejaVu Serif" << 13 << longFormat;
    // In a Qt date format quoted text is literal and a doubled quote stands for one quote, so each
    // date of this row ends in h's.
    QTest::newRow("short names, quoted quote") << "Liberation Sans" << 11 << "ddd dd/MMM/yy 'h''s'";
}

// No date of a whole 28-year calendar cycle is wider than the width the picker fits to,
// and the widest of them comes within a few pixels of it.
void DatePickerTest::widestDateHoldsEveryDate()
{
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(QString, format);
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    const int fitted = DatePicker::widestDate(metrics, format, locale);
    int widest = 0;
    // The 28 years have 28 * 365 + 7 = 10227 days, exactly 1461 weeks, so each date of the year
    // meets each weekday.
    for (QDate d(2000, 1, 1); d.year() < 2028; d = d.addDays(1))
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(d, format)));
    QVERIFY2(widest <= fitted, qPrintable(QStringLiteral("%1 > %2").arg(widest).arg(fitted)));
    // The slack grows with the font by integer division: 5 pixels at size 11, 6 at size 13.
    QVERIFY2(fitted - widest <= pixelSize / 2, qPrintable(QStringLiteral("%1 against %2").arg(fitted).arg(widest)));
}

QTEST_MAIN(DatePickerTest)
#include "tst_date_picker.moc"
