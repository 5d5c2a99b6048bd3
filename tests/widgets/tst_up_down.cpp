/*
 * Checks a spinner that steps the number shown in a separate line edit. The edit's text is the
 * value: each step reads it, adds or subtracts one, keeps the result within the range and writes
 * it back, while text that is no plain number stays as it is. Steps come from direct calls, from
 * the spinner's buttons and from the arrow keys pressed in the edit.
 */
#include "UpDownSpinner.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

class UpDownTest : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void buttonsAndKeysStepTheShownText();
    void editAcceptsAnyText();
};

void UpDownTest::steps_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("after");
    QTest::newRow("year up") << "2026" << 9999 << 1 << "2027";
    QTest::newRow("year down, no separator") << "2026" << 9999 << -1 << "2025";
    QTest::newRow("top stays") << "9999" << 9999 << 1 << "9999";
    QTest::newRow("bottom stays") << "0" << 9999 << -1 << "0";
    QTest::newRow("up from 0") << "0" << 9999 << 1 << "1";
    // The result is written without a thousands separator: "1000", not "1.000".
    QTest::newRow("thousand up") << "999" << 9999 << 1 << "1000";
    QTest::newRow("semester reaches 0") << "1" << 2 << -1 << "0";
    QTest::newRow("semester top") << "2" << 2 << 1 << "2";
    // A number outside the range is brought to the nearest limit by the step: 12001 becomes 9999,
    // and in the next row -6 becomes 0.
    QTest::newRow("above range comes in") << "12000" << 9999 << 1 << "9999";
    QTest::newRow("below range comes in") << "-5" << 9999 << -1 << "0";
    // Blanks around the number do not prevent the step and are gone from the result.
    QTest::newRow("blanks around") << " 41 " << 9999 << 1 << "42";
    QTest::newRow("not a number") << "abc" << 9999 << 1 << "abc";
    QTest::newRow("digits and text") << "20a6" << 9999 << -1 << "20a6";
    // A separator makes the text no number for the spinner, so it is neither read as 2026 nor as a
    // fraction.
    QTest::newRow("separator typed") << "2.026" << 9999 << 1 << "2.026";
    QTest::newRow("empty") << "" << 9999 << 1 << "";
}

void UpDownTest::steps()
{
    QFETCH(QString, shown);
    QFETCH(int, maximum);
    QFETCH(int, direction);
    QFETCH(QString, after);
    // Declared before the spinner and so destroyed after it; the spinner never outlives the edit
    // it was given.
    QLineEdit edit;
    UpDownSpinner spinner;
    spinner.setEdit(&edit);
    spinner.setRange(0, maximum);
    edit.setText(shown);
    if (direction > 0)
        spinner.stepUp();
    else
        spinner.stepDown();
    QCOMPARE(edit.text(), after);
}

void UpDownTest::buttonsAndKeysStepTheShownText()
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* spinner = new UpDownSpinner(&window);
    spinner->setEdit(edit);
    spinner->setRange(0, 9999);
    spinner->move(120, 0);
    edit->setText(QStringLiteral("2026"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(spinner->upButton(), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("2027"));
    edit->setText(QStringLiteral("1999"));  // typed in between: the next click starts from it
    QTest::mouseClick(spinner->downButton(), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("1998"));
    // The keys go to the edit, not the spinner, so setEdit() must also make the spinner answer the
    // edit's arrow keys: 1998 becomes 2000 after two.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), QStringLiteral("2000"));
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), QStringLiteral("1999"));
}

void UpDownTest::editAcceptsAnyText()
{
    QLineEdit edit;
    UpDownSpinner spinner;
    spinner.setEdit(&edit);
    // The range limits stepping only. It does not restrict typing, so "x9" is accepted although
    // neither character fits 0 to 2.
    spinner.setRange(0, 2);
    edit.setText(QStringLiteral("1"));
    // With the old text selected, the first typed character replaces the "1".
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("x9"));
    QCOMPARE(edit.text(), QStringLiteral("x9"));
    // "x9" is no number, so the step leaves it alone instead of resetting it to a limit.
    spinner.stepUp();
    QCOMPARE(edit.text(), QStringLiteral("x9"));
}

QTEST_MAIN(UpDownTest)
#include "tst_up_down.moc"
