/*
 * Paints a group box with GroupBoxFrameLineStyle into an image and checks single pixels of its
 * frame. Layout is checked first, through the contents margins and the label rectangle, and the
 * label's position then decides where the line should be broken. The same checks run with and
 * without a caption.
 */
#include "GroupBoxFrameLineStyle.h"
#include "SharedStyle.h"

#include <QGroupBox>
#include <QImage>
#include <QStyleOptionGroupBox>
#include <QtTest>

using namespace Qt::StringLiterals;

class GroupBoxStyleTest : public QObject {
    Q_OBJECT

private slots:
    void captionBreaksTheFrameLine_data();
    void captionBreaksTheFrameLine();
};

void GroupBoxStyleTest::captionBreaksTheFrameLine_data()
{
    QTest::addColumn<QString>("caption");
    // The trailing blanks belong to the label's width but draw no ink, so a pixel under them shows
    // whether the line was interrupted rather than a letter.
    QTest::newRow("caption") << u"Departamento:     "_s;
    QTest::newRow("none") << QString();
}

void GroupBoxStyleTest::captionBreaksTheFrameLine()
{
    QFETCH(QString, caption);
    QWidget parent;
    QPalette palette = parent.palette();
    // Gives the parent's background the Button colour, so that a pixel without a line has one
    // known colour.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    parent.setPalette(palette);
    auto* group = new QGroupBox(caption, &parent);
    group->setStyle(sharedStyle<GroupBoxFrameLineStyle>());
    QFont font = group->font();
    font.setPixelSize(11);
    group->setFont(font);
    group->setGeometry(0, 0, 200, 50);
    parent.resize(200, 50);

    QCOMPARE(group->contentsMargins(), QMargins(1, 7, 1, 1));
    // initFrom() copies the widget's state, rectangle and font metrics but not the title, which
    // the label's width depends on.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    QCOMPARE(label.topLeft(), QPoint(8, 0));
    QCOMPARE(label.width(), group->fontMetrics().horizontalAdvance(caption));

    const QImage image = parent.grab().toImage();
    const QRgb mid = palette.color(QPalette::Mid).rgb();
    const QRgb ground = palette.color(QPalette::Button).rgb();
    for (int y : {6, 49})  // top and bottom lines
        QCOMPARE(image.pixel(190, y), mid);
    for (int x : {0, 199})  // left and right lines
        QCOMPARE(image.pixel(x, 30), mid);
    QCOMPARE(image.pixel(100, 30), ground);  // inside
    QCOMPARE(image.pixel(100, 5), ground);  // above the line
    // The label starts at x = 8, so x = 3 is always line. Without a caption its width is 0 and
    // right() is 7, which puts the last probe at x = 5, where the line must be whole.
    QCOMPARE(image.pixel(3, 6), mid);  // the line before the caption
    // Under the caption's blank tail, the line is broken.
    QCOMPARE(image.pixel(label.right() - 2, 6), caption.isEmpty() ? mid : ground);
}

QTEST_MAIN(GroupBoxStyleTest)
#include "tst_group_box_style.moc"
