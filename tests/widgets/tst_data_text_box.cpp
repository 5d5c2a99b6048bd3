#include "DataSource.h"
#include "DataTextBox.h"
#include "Dataset.h"
#include "SqliteFixture.h"

#include <QtTest>

class DataTextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheCurrentRowsField();
};

void DataTextBoxTest::showsTheCurrentRowsField()
{
    SqliteFixture fixture("CREATE TABLE D (COD INTEGER, DESC_DISCIPLINA VARCHAR(255));"
                          "INSERT INTO D VALUES (7, 'Álgebra Linear'), (8, NULL), (9, 'Redação');");
    Dataset list(QStringLiteral("ADODisciplinas"), &fixture.connection());
    list.addSql(QStringLiteral("select COD, DESC_DISCIPLINA from D order by COD"));
    DataSource source(QStringLiteral("DSDisciplinas"), &list);
    DataTextBox box;
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("DESC_DISCIPLINA"));
    QCOMPARE(box.text(), QString());
    list.open();
    QCOMPARE(box.text(), QStringLiteral("Álgebra Linear"));
    list.next();
    QCOMPARE(box.text(), QString());  // null
    list.last();
    QCOMPARE(box.text(), QStringLiteral("Redação"));

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QVERIFY(box.isReadOnly());
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("Redação"));

    list.close();
    QCOMPARE(box.text(), QString());
    box.setDataSource(nullptr);
}

QTEST_MAIN(DataTextBoxTest)
#include "tst_data_text_box.moc"
