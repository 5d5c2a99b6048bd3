#include "DataSource.h"
#include "Dataset.h"
#include "LookupComboBox.h"
#include "SqliteFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// Rows, in order: -1, 1, 2, 3, 2 again, 4.
const char* const kLists =
    "CREATE TABLE LISTA (POS INTEGER, COD INTEGER, DESCR VARCHAR(40));"
    "INSERT INTO LISTA VALUES (1, -1, 'SELECIONE O CAMPUS'), (2, 1, 'Campus Norte'), (3, 2, 'Campus Sul'),"
    " (4, 3, 'Centro'), (5, 2, 'Sul repetido'), (6, 4, 'Bairro');";

// A combo over the list in a shown window, logging its signals with the key it holds
// and the list's current row at that moment.
struct Harness {
    SqliteFixture fixture{kLists};
    Dataset list{QStringLiteral("ADOUnidades"), &fixture.connection()};
    DataSource source{QStringLiteral("DSUnidades"), &list};
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    LookupComboBox* combo = new LookupComboBox(&window);
    QStringList log;
    bool exposed = false;

    Harness()
    {
        list.setSql({QStringLiteral("select COD, DESCR from LISTA"), QStringLiteral("where POS <= :ATE"),
                     QStringLiteral("order by POS")});
        list.setParam(QStringLiteral("ATE"), 99);
        combo->setDataSource(&source);
        combo->setKeyField(QStringLiteral("COD"));
        combo->setListField(QStringLiteral("DESCR"));
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(combo);
        layout->addStretch();
        layout->addWidget(other);
        QObject::connect(combo, &LookupComboBox::clicked, [this] { log << QStringLiteral("clicked:") + state(); });
        QObject::connect(combo, &LookupComboBox::closeUp, [this] { log << QStringLiteral("closeUp:") + state(); });
        window.resize(500, 60);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    ~Harness() { combo->setDataSource(nullptr); }

    // key@current row
    QString state() const
    {
        return (combo->hasKey() ? combo->keyValue() : QStringLiteral("none")) + u'@'
            + QString::number(list.recNo());
    }

    void openList(int upTo = 99)
    {
        list.close();
        list.setParam(QStringLiteral("ATE"), upTo);
        list.open();
    }

    bool popupShown() const { return combo->view()->isVisible(); }

    // Opens the drop-down the way a user does; settles Qt's guard against the release
    // of the opening click.
    void dropDown()
    {
        QVERIFY(exposed);
        QTest::mouseClick(combo, Qt::LeftButton);
        QTRY_VERIFY(popupShown());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }

    QPoint itemCenter(int row) const
    {
        const QRect item = combo->view()->visualRect(combo->view()->model()->index(row, 0));
        return QPoint(combo->view()->viewport()->width() / 2, item.center().y());
    }
};

}  // namespace

class LookupComboTest : public QObject {
    Q_OBJECT

private slots:
    void openingStandsOnHeldKey_data();
    void openingStandsOnHeldKey();
    void programSelection();
    void closingKeepsKey();
    void refreshSelection_data();
    void refreshSelection();
    void dropDownEvents_data();
    void dropDownEvents();
    void keysWithDropDownClosed();
    void typingSelects();
    void noUserSelectionWithoutUser();
    void emptyAndClosedLists();
};

void LookupComboTest::openingStandsOnHeldKey_data()
{
    QTest::addColumn<QString>("key");  // null: none held
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no key") << QString() << 0 << "";
    QTest::newRow("placeholder") << "-1" << 0 << "SELECIONE O CAMPUS";
    QTest::newRow("middle") << "3" << 3 << "Centro";
    QTest::newRow("repeated key: first row") << "2" << 2 << "Campus Sul";
    QTest::newRow("last") << "4" << 5 << "Bairro";
    QTest::newRow("not among rows") << "9" << 0 << "";
}

void LookupComboTest::openingStandsOnHeldKey()
{
    QFETCH(QString, key);
    QFETCH(int, row);
    QFETCH(QString, shown);
    Harness h;
    if (!key.isNull())
        h.combo->setKeyValue(key);
    QCOMPARE(h.combo->currentText(), QString());  // closed: shows nothing
    h.openList();
    QCOMPARE(h.combo->count(), 6);
    QCOMPARE(h.combo->itemText(3), QStringLiteral("Centro"));
    QCOMPARE(h.list.recNo(), row);
    QCOMPARE(h.combo->currentText(), shown);
    QCOMPARE(h.combo->hasKey(), !key.isNull());
    QCOMPARE(h.combo->keyValue(), key.isNull() ? QString() : key);  // kept even when not among the rows
    QVERIFY(h.log.isEmpty());
}

void LookupComboTest::programSelection()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(QStringLiteral("3"));
    QCOMPARE(h.list.recNo(), 3);
    QCOMPARE(h.combo->currentText(), QStringLiteral("Centro"));

    h.list.moveTo(1);
    h.combo->setKeyValue(QStringLiteral("3"));  // the key it holds: nothing changes
    QCOMPARE(h.list.recNo(), 1);
    QCOMPARE(h.combo->currentText(), QStringLiteral("Centro"));

    h.list.moveTo(5);
    h.combo->setKeyValue(QStringLiteral("2"));  // first row with the key
    QCOMPARE(h.list.recNo(), 2);
    QCOMPARE(h.combo->currentText(), QStringLiteral("Campus Sul"));

    h.combo->setKeyValue(QStringLiteral("9"));  // not among the rows: shows nothing, row stays
    QCOMPARE(h.list.recNo(), 2);
    QCOMPARE(h.combo->currentText(), QString());
    QCOMPARE(h.combo->keyValue(), QStringLiteral("9"));

    h.combo->clearKey();
    QVERIFY(!h.combo->hasKey());
    QCOMPARE(h.combo->keyValue(), QString());
    QCOMPARE(h.combo->currentIndex(), -1);
    QCOMPARE(h.list.recNo(), 2);
    QVERIFY(h.log.isEmpty());
}

void LookupComboTest::closingKeepsKey()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(QStringLiteral("4"));
    h.list.close();
    QCOMPARE(h.combo->currentText(), QString());
    QCOMPARE(h.combo->count(), 0);
    QCOMPARE(h.combo->keyValue(), QStringLiteral("4"));
    h.openList();
    QCOMPARE(h.combo->currentText(), QStringLiteral("Bairro"));
    QCOMPARE(h.list.recNo(), 5);
    h.openList(3);  // reopened without the key's row: first row, nothing shown, key kept
    QCOMPARE(h.list.recNo(), 0);
    QCOMPARE(h.combo->currentText(), QString());
    QCOMPARE(h.combo->keyValue(), QStringLiteral("4"));
}

void LookupComboTest::refreshSelection_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("upTo");  // -1: list left closed
    QTest::addColumn<QString>("key");  // null: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("kept among new rows") << "3" << 99 << "3" << "Centro";
    QTest::newRow("gone: first row") << "4" << 3 << "-1" << "SELECIONE O CAMPUS";
    QTest::newRow("none held: first row") << QString() << 99 << "-1" << "SELECIONE O CAMPUS";
    QTest::newRow("empty list: no key") << "3" << 0 << QString() << "";
    QTest::newRow("closed list: no key") << "3" << -1 << QString() << "";
}

void LookupComboTest::refreshSelection()
{
    QFETCH(QString, held);
    QFETCH(int, upTo);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    Harness h;
    if (!held.isNull())
        h.combo->setKeyValue(held);
    if (upTo >= 0)
        h.openList(upTo);
    h.combo->refreshSelection();
    QCOMPARE(h.combo->hasKey(), !key.isNull());
    QCOMPARE(h.combo->keyValue(), key.isNull() ? QString() : key);
    QCOMPARE(h.combo->currentText(), shown);
    QVERIFY(h.log.isEmpty());
}

enum class Close { Escape, ClickOutside, ClickItem, ClickHeldItem, DownEnter, F4, Program, WindowSystem };

void LookupComboTest::dropDownEvents_data()
{
    QTest::addColumn<Close>("how");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("Escape") << Close::Escape << QStringList{"closeUp:1@1"};
    QTest::newRow("click outside") << Close::ClickOutside << QStringList{"closeUp:1@1"};
    QTest::newRow("F4") << Close::F4 << QStringList{"closeUp:1@1"};
    QTest::newRow("closed by the program") << Close::Program << QStringList{"closeUp:1@1"};
    QTest::newRow("hidden by the window system") << Close::WindowSystem << QStringList{"closeUp:1@1"};
    QTest::newRow("click an item") << Close::ClickItem << QStringList{"clicked:3@3", "closeUp:3@3"};
    QTest::newRow("click the held item") << Close::ClickHeldItem << QStringList{"clicked:1@1", "closeUp:1@1"};
    QTest::newRow("Down, Enter") << Close::DownEnter << QStringList{"clicked:2@2", "closeUp:2@2"};
}

void LookupComboTest::dropDownEvents()
{
    QFETCH(Close, how);
    QFETCH(QStringList, log);
    Harness h;
    h.openList();
    h.combo->setKeyValue(QStringLiteral("1"));
    h.dropDown();
    QVERIFY(h.log.isEmpty());  // opening raises nothing
    QAbstractItemView* view = h.combo->view();
    switch (how) {
    case Close::Escape:
        QTest::keyClick(view, Qt::Key_Escape);
        break;
    case Close::ClickOutside:
        // Through the window system, as a real click: Qt hands it to the open popup.
        QVERIFY(!h.combo->view()->window()->geometry().contains(h.other->mapToGlobal(QPoint(5, 5))));
        QTest::mouseClick(h.window.windowHandle(), Qt::LeftButton, {}, h.other->geometry().topLeft() + QPoint(5, 5));
        break;
    case Close::F4:
        QTest::keyClick(view, Qt::Key_F4);
        break;
    case Close::Program:
        h.combo->hidePopup();
        break;
    case Close::WindowSystem:
        view->window()->hide();
        break;
    case Close::ClickItem:
    case Close::ClickHeldItem: {
        const QPoint at = h.itemCenter(how == Close::ClickItem ? 3 : 1);
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        break;
    }
    case Close::DownEnter:
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        break;
    }
    QTRY_VERIFY(!h.popupShown());
    QCOMPARE(h.log, log);
}

void LookupComboTest::keysWithDropDownClosed()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(QStringLiteral("1"));
    h.combo->setFocus();
    QTest::keyClick(h.combo, Qt::Key_Down);
    QTest::keyClick(h.combo, Qt::Key_Down);
    QTest::keyClick(h.combo, Qt::Key_Up);
    QTest::keyClick(h.combo, Qt::Key_Up);
    QTest::keyClick(h.combo, Qt::Key_Up);  // to the first row
    QTest::keyClick(h.combo, Qt::Key_Up);  // already there: still a selection
    QCOMPARE(h.log, (QStringList{"clicked:2@2", "clicked:3@3", "clicked:2@2", "clicked:1@1", "clicked:-1@0",
                                 "clicked:-1@0"}));
    QCOMPARE(h.combo->currentText(), QStringLiteral("SELECIONE O CAMPUS"));

    h.log.clear();
    h.combo->setKeyValue(QStringLiteral("4"));
    QTest::keyClick(h.combo, Qt::Key_Down);  // at the end
    h.combo->setKeyValue(QStringLiteral("9"));
    QTest::keyClick(h.combo, Qt::Key_Down);  // key not among the rows: the first row
    QCOMPARE(h.log, (QStringList{"clicked:4@5", "clicked:-1@0"}));
    QVERIFY(!h.popupShown());
}

void LookupComboTest::typingSelects()
{
    Harness h;
    h.openList();
    h.combo->setFocus();
    const int pause = QApplication::keyboardInputInterval() + 100;
    QTest::keyClicks(h.combo, QStringLiteral("ce"));
    QCOMPARE(h.combo->currentText(), QStringLiteral("Centro"));
    QTest::qWait(pause);
    QTest::keyClicks(h.combo, QStringLiteral("CAMPUS S"));  // case-insensitive, blank inside the search
    QCOMPARE(h.combo->currentText(), QStringLiteral("Campus Sul"));
    QTest::qWait(pause);
    QTest::keyClicks(h.combo, QStringLiteral("c"));  // first item starting with it
    QTest::qWait(pause);
    QTest::keyClicks(h.combo, QStringLiteral("c"));  // the item already selected
    QTest::qWait(pause);
    QTest::keyClicks(h.combo, QStringLiteral("zz"));  // no item: nothing
    // Every keystroke that finds an item is a selection, also of the item already selected.
    QStringList expected{"clicked:1@1", "clicked:3@3"};
    for (int i = 0; i < 7; ++i)
        expected << "clicked:1@1";
    expected << "clicked:2@2" << "clicked:1@1" << "clicked:1@1";
    QCOMPARE(h.log, expected);
    QVERIFY(!h.popupShown());
}

void LookupComboTest::noUserSelectionWithoutUser()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(QStringLiteral("2"));
    QWheelEvent wheel(QPointF(5, 5), h.combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.combo, &wheel);
    h.combo->setKeyValue(QStringLiteral("3"));
    h.combo->refreshSelection();
    h.openList();
    QCOMPARE(h.combo->keyValue(), QStringLiteral("3"));
    QVERIFY(h.log.isEmpty());
}

void LookupComboTest::emptyAndClosedLists()
{
    Harness h;
    h.combo->showPopup();  // closed list: no drop-down, nothing raised
    QVERIFY(!h.popupShown());
    QTest::keyClick(h.combo, Qt::Key_Down);
    QVERIFY(h.log.isEmpty());

    h.openList(0);  // open, no rows: drops down empty and closes at once
    h.combo->showPopup();
    QVERIFY(!h.popupShown());
    QCOMPARE(h.log, QStringList{"closeUp:none@-1"});
}

QTEST_MAIN(LookupComboTest)
#include "tst_lookup_combo.moc"
