/*
 * Tests a read-only text box that shows one field of a dataset's current row. The box is bound
 * through a data source, alone or next to a lookup combo on the same source, and moving the
 * dataset or choosing in the combo must change its text. A closed dataset and a null field both
 * give an empty text.
 */
#include "DataSource.h"
#include "DataTextBox.h"
#include "Dataset.h"
#include "LookupComboBox.h"
#include "SqliteFixture.h"

#include <QtTest>

class DataTextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheCurrentRowsField();
    void followsTheComboOverTheSameList();
};

void DataTextBoxTest::showsTheCurrentRowsField()
{
    SqliteFixture fixture(
        "CREATE TABLE D (COD INTEGER, DESC_DISCIPLINA VARCHAR(255));"
        "INSERT INTO D VALUES (7, 'Álgebra Linear'), (8, NULL), (9, 'Redação');");
    Dataset list(QStringLiteral("ADODisciplinas"), &fixture.connection());
    list.addSql(QStringLiteral("select COD, DESC_DISCIPLINA from D order by COD"));
    DataSource source(QStringLiteral("DSDisciplinas"), &list);
    DataTextBox box;
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("DESC_DISCIPLINA"));
    // The box is bound before the dataset opens, so it has to fill itself when the data arrives.
    QCOMPARE(box.text(), QString());
    list.open();
    QCOMPARE(box.text(), QStringLiteral("Álgebra Linear"));
    list.next();
    QCOMPARE(box.text(), QString());  // null
    list.last();
    QCOMPARE(box.text(), QStringLiteral("Redação"));

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // With the focus on the box, the keys below would change its text if it accepted input.
    box.setFocus();
    QVERIFY(box.isReadOnly());
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("Redação"));

    list.close();
    QCOMPARE(box.text(), QString());
    // The box is released while the source and the dataset still exist.
    box.setDataSource(nullptr);
}

// The discipline name box over the discipline combo: both on one data source.
void DataTextBoxTest::followsTheComboOverTheSameList()
{
    SqliteFixture fixture(
        "CREATE TABLE D (COD INTEGER, DESC_DISCIPLINA VARCHAR(255));"
        "INSERT INTO D VALUES (7, 'Álgebra'), (8, 'Biologia'), (9, 'Redação');");
    Dataset list(QStringLiteral("ADODisciplinas"), &fixture.connection());
    list.addSql(QStringLiteral("select COD, DESC_DISCIPLINA from D order by COD"));
    DataSource source(QStringLiteral("DSDisciplinas"), &list);
    QWidget window;
    auto* combo = new LookupComboBox(&window);
    combo->setDataSource(&source);
    combo->setKeyField(QStringLiteral("COD"));
    combo->setListField(QStringLiteral("DESC_DISCIPLINA"));
    auto* box = new DataTextBox(&window);
    box->setDataSource(&source);
    box->setDataField(QStringLiteral("DESC_DISCIPLINA"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The key is set while the list is closed, and the combo keeps it until there are rows to find
    // it in.
    combo->setKeyValue(QStringLiteral("8"));
    list.open();  // stands on the held key's row
    QCOMPARE(box->text(), QStringLiteral("Biologia"));
    combo->setFocus();
    // One step down from key 8 reaches key 9, and the box follows because the combo moves the
    // shared dataset.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(box->text(), QStringLiteral("Redação"));
    combo->clearKey();  // no selection: the box still shows the list's current row
    QCOMPARE(box->text(), QStringLiteral("Redação"));
    list.close();
    list.open();
    // With the key cleared there is no row to return to, so the reopened list stands on its first
    // row, key 7, while the combo stays empty.
    QCOMPARE(box->text(), QStringLiteral("Álgebra"));
    QCOMPARE(combo->currentText(), QString());
    combo->setDataSource(nullptr);
    box->setDataSource(nullptr);
}

QTEST_MAIN(DataTextBoxTest)
#include "tst_data_text_box.moc"
