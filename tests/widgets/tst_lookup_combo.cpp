/*
 * Runs a lookup combo over a small SQLite list and checks together the key it holds, the text it
 * shows, the list's current row and the signals it raises. The key outlives the rows: it stays
 * while the list is closed or lacks it, until refreshSelection() or clearKey() settles the matter.
 * Calls from the program change key and row silently, whereas keys, clicks and typing raise
 * clicked(), and the end of a drop-down raises closeUp(). The harness notes each signal as key@row
 * when it arrives, so a log shows the order of signals and that key and row were already up to
 * date.
 */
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

using namespace Qt::StringLiterals;

namespace {

// Rows, in order: -1, 1, 2, 3, 2 again, 4.
const char* const kLists
    = "CREATE TABLE LISTA (POS INTEGER, COD INTEGER, DESCR VARCHAR(40));"
      "INSERT INTO LISTA VALUES (1, -1, 'SELECIONE O CAMPUS'), (2, 1, 'Campus Norte'), (3, 2, 'Campus Sul'),"
      " (4, 3, 'Centro'), (5, 2, 'Sul repetido'), (6, 4, 'Bairro');";

// A combo over the list in a shown window, logging its signals with the key it holds
// and the list's current row at that moment.
struct Harness {
    // Members are built in this order and destroyed in reverse, so the connection outlives the
    // list, and the list outlives its source.
    SqliteFixture fixture{kLists};
    Dataset list{u"ADOUnidades"_s, &fixture.connection()};
    DataSource source{u"DSUnidades"_s, &list};
    QWidget window;
    // The window owns both child widgets and deletes them; this one is the place to click outside
    // the combo.
    QLineEdit* other = new QLineEdit(&window);
    LookupComboBox* combo = new LookupComboBox(&window);
    QStringList log;
    QStringList changes;  // changedWhileClosed(), each with the state at that moment
    bool exposed = false;

    Harness()
    {
        // ATE limits the rows by POS, so one query gives all six rows (99), the first three (3) or
        // an open list without rows (0).
        list.setSql({u"select COD, DESCR from LISTA"_s, u"where POS <= :ATE"_s, u"order by POS"_s});
        list.setParam(u"ATE"_s, 99);
        combo->setDataSource(&source);
        combo->setKeyField(u"COD"_s);
        combo->setListField(u"DESCR"_s);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(combo);
        layout->addStretch();
        layout->addWidget(other);
        QObject::connect(combo, &LookupComboBox::clicked, [this] { log << u"clicked:"_s + state(); });
        QObject::connect(combo, &LookupComboBox::closeUp, [this] { log << u"closeUp:"_s + state(); });
        QObject::connect(combo, &LookupComboBox::changedWhileClosed, [this] { changes << state(); });
        window.resize(500, 60);
        window.show();
        // Only stored here; dropDown() checks it, since a real click needs a window that is on
        // screen.
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    // Detaches the combo while all members still exist. After this the logs go first, then the
    // window with the combo, then the source and the list.
    ~Harness() { combo->setDataSource(nullptr); }

    // key@current row
    QString state() const
    {
        // Rows count from 0, so "3@3" is Centro, "-1@0" the placeholder row, and "none@-1" no key
        // over a list without rows.
        return (combo->hasKey() ? combo->keyValue() : u"none"_s) + u'@' + QString::number(list.recNo());
    }

    void openList(int upTo = 99)
    {
        // Closed first, so that the query runs anew with the new limit; the combo's key is not
        // touched here.
        list.close();
        list.setParam(u"ATE"_s, upTo);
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

    // The point is in the viewport's coordinates, as visualRect() gives them, so mouse events
    // using it must go to view->viewport().
    QPoint itemCenter(int row) const
    {
        const QRect item = combo->view()->visualRect(combo->view()->model()->index(row, 0));
        return QPoint(combo->view()->viewport()->width() / 2, item.center().y());
    }
};

}  // namespace

// Each test function builds its own Harness, so no key, row or log entry passes from one to the
// next.
class LookupComboTest : public QObject {
    Q_OBJECT

private slots:
    void openingStandsOnHeldKey_data();
    void openingStandsOnHeldKey();
    void programSelection();
    void dropDownIsAListBelow();
    void closingKeepsKey();
    void refreshSelection_data();
    void refreshSelection();
    void dropDownEvents_data();
    void dropDownEvents();
    void keysWithDropDownClosed();
    void typingSelects();
    void changedWhileClosed_data();
    void changedWhileClosed();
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
    // Key 2 is on rows 2 and 4; the earlier one wins.
    QTest::newRow("repeated key: first row") << "2" << 2 << "Campus Sul";
    QTest::newRow("last") << "4" << 5 << "Bairro";
    // A key without a row leaves the list on its first row but shows nothing, so the text does not
    // suggest that the first row was chosen.
    QTest::newRow("not among rows") << "9" << 0 << "";
}

void LookupComboTest::openingStandsOnHeldKey()
{
    QFETCH(QString, key);
    QFETCH(int, row);
    QFETCH(QString, shown);
    Harness h;
    // Set before the list is opened, so it is the opening that has to find the row for a key
    // already held.
    if (!key.isNull())
        h.combo->setKeyValue(key);
    QCOMPARE(h.combo->currentText(), QString());  // closed: shows nothing
    h.openList();
    QCOMPARE(h.combo->count(), 6);
    QCOMPARE(h.combo->itemText(3), u"Centro"_s);
    QCOMPARE(h.list.recNo(), row);
    QCOMPARE(h.combo->currentText(), shown);
    QCOMPARE(h.combo->hasKey(), !key.isNull());
    QCOMPARE(h.combo->keyValue(), key.isNull() ? QString() : key);  // kept even when not among the rows
    // Opening a list that finds the held key is no user selection and raises no signal.
    QVERIFY(h.log.isEmpty());
}

void LookupComboTest::programSelection()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(u"3"_s);
    QCOMPARE(h.list.recNo(), 3);
    QCOMPARE(h.combo->currentText(), u"Centro"_s);

    // Moves the list without the combo. A setKeyValue() that searched again would bring it back to
    // row 3, so row 1 afterwards proves that nothing was done.
    h.list.moveTo(1);
    h.combo->setKeyValue(u"3"_s);  // the key it holds: nothing changes
    QCOMPARE(h.list.recNo(), 1);
    QCOMPARE(h.combo->currentText(), u"Centro"_s);

    // Starting from the last row shows that the search begins at the top: key 2 is found on row 2,
    // not on row 4, which is nearer.
    h.list.moveTo(5);
    h.combo->setKeyValue(u"2"_s);  // first row with the key
    QCOMPARE(h.list.recNo(), 2);
    QCOMPARE(h.combo->currentText(), u"Campus Sul"_s);

    h.combo->setKeyValue(u"9"_s);  // not among the rows: shows nothing, row stays
    QCOMPARE(h.list.recNo(), 2);
    QCOMPARE(h.combo->currentText(), QString());
    QCOMPARE(h.combo->keyValue(), u"9"_s);

    // Clearing removes key and text but leaves the list where it stands.
    h.combo->clearKey();
    QVERIFY(!h.combo->hasKey());
    QCOMPARE(h.combo->keyValue(), QString());
    QCOMPARE(h.combo->currentIndex(), -1);
    QCOMPARE(h.list.recNo(), 2);
    QVERIFY(h.log.isEmpty());
}

void LookupComboTest::dropDownIsAListBelow()
{
    // Even with the last row current, the list opens below the combo, not over it.
    Harness h;
    h.openList();
    h.combo->setKeyValue(u"4"_s);
    h.dropDown();
    // The view's top-level window is the popup itself, and its geometry is in screen coordinates
    // like mapToGlobal().
    QWidget* popup = h.combo->view()->window();
    QVERIFY(popup != &h.window);
    QVERIFY(popup->geometry().top() >= h.combo->mapToGlobal(h.combo->rect().bottomLeft()).y());
    QCOMPARE(popup->width(), h.combo->width());
    QCOMPARE(h.combo->view()->currentIndex().row(), 5);
    // Closes the popup before the harness is taken down.
    QTest::keyClick(h.combo->view(), Qt::Key_Escape);
}

void LookupComboTest::closingKeepsKey()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(u"4"_s);
    h.list.close();
    QCOMPARE(h.combo->currentText(), QString());
    QCOMPARE(h.combo->count(), 0);
    QCOMPARE(h.combo->keyValue(), u"4"_s);
    // The combo kept key 4 through the closing, so reopening finds its row again without another
    // setKeyValue().
    h.openList();
    QCOMPARE(h.combo->currentText(), u"Bairro"_s);
    QCOMPARE(h.list.recNo(), 5);
    h.openList(3);  // reopened without the key's row: first row, nothing shown, key kept
    QCOMPARE(h.list.recNo(), 0);
    QCOMPARE(h.combo->currentText(), QString());
    QCOMPARE(h.combo->keyValue(), u"4"_s);
}

void LookupComboTest::refreshSelection_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("upTo");  // -1: list left closed
    QTest::addColumn<QString>("key");  // null: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("kept among new rows") << "3" << 99 << "3"
                                         << "Centro";
    // With the limit 3 the rows have keys -1, 1 and 2. Reopening alone would keep key 4 and show
    // nothing; refreshSelection() takes the first row's key instead.
    QTest::newRow("gone: first row") << "4" << 3 << "-1"
                                     << "SELECIONE O CAMPUS";
    QTest::newRow("none held: first row") << QString() << 99 << "-1"
                                          << "SELECIONE O CAMPUS";
    // With no first row to fall back on, the key is dropped altogether, and a closed list is
    // treated in the same way.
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
    // A negative limit leaves the list closed, as the harness built it.
    if (upTo >= 0)
        h.openList(upTo);
    h.combo->refreshSelection();
    QCOMPARE(h.combo->hasKey(), !key.isNull());
    QCOMPARE(h.combo->keyValue(), key.isNull() ? QString() : key);
    QCOMPARE(h.combo->currentText(), shown);
    QVERIFY(h.log.isEmpty());
}

// The ways a drop-down can end. Those that choose an item must raise clicked() and then closeUp();
// the others raise closeUp() alone.
enum class Close { Escape, ClickOutside, ClickItem, ClickHeldItem, DownEnter, F4, Program, WindowSystem };

void LookupComboTest::dropDownEvents_data()
{
    QTest::addColumn<Close>("how");
    QTest::addColumn<QStringList>("log");
    // Closing without a choice leaves key 1 on row 1, and closeUp() comes exactly once.
    QTest::newRow("Escape") << Close::Escape << QStringList{u"closeUp:1@1"_s};
    QTest::newRow("click outside") << Close::ClickOutside << QStringList{u"closeUp:1@1"_s};
    QTest::newRow("F4") << Close::F4 << QStringList{u"closeUp:1@1"_s};
    QTest::newRow("closed by the program") << Close::Program << QStringList{u"closeUp:1@1"_s};
    QTest::newRow("hidden by the window system") << Close::WindowSystem << QStringList{u"closeUp:1@1"_s};
    // Both signals carry the new key and row, so a handler of clicked() can already read the
    // list's current row.
    QTest::newRow("click an item") << Close::ClickItem << QStringList{u"clicked:3@3"_s, u"closeUp:3@3"_s};
    // Choosing the item already held still counts as a selection, though nothing changes.
    QTest::newRow("click the held item") << Close::ClickHeldItem << QStringList{u"clicked:1@1"_s, u"closeUp:1@1"_s};
    // Down moves only the highlight inside the popup; the single clicked() comes with Enter.
    QTest::newRow("Down, Enter") << Close::DownEnter << QStringList{u"clicked:2@2"_s, u"closeUp:2@2"_s};
}

void LookupComboTest::dropDownEvents()
{
    QFETCH(Close, how);
    QFETCH(QStringList, log);
    Harness h;
    h.openList();
    h.combo->setKeyValue(u"1"_s);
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
        // Hides the popup window directly, past hidePopup(), and closeUp() must still be raised.
        view->window()->hide();
        break;
    case Close::ClickItem:
    case Close::ClickHeldItem: {
        // Row 3 has key 3 and row 1 has key 1, the one held since before the drop-down opened.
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
    // The popup may close a little after the event, so the log is compared once it is gone.
    QTRY_VERIFY(!h.popupShown());
    QCOMPARE(h.log, log);
}

void LookupComboTest::keysWithDropDownClosed()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(u"1"_s);
    h.combo->setFocus();
    // With the drop-down closed each arrow key selects at once: from row 1 the keys lead to rows
    // 2, 3, 2, 1, 0 and 0 again.
    QTest::keyClick(h.combo, Qt::Key_Down);
    QTest::keyClick(h.combo, Qt::Key_Down);
    QTest::keyClick(h.combo, Qt::Key_Up);
    QTest::keyClick(h.combo, Qt::Key_Up);
    QTest::keyClick(h.combo, Qt::Key_Up);  // to the first row
    QTest::keyClick(h.combo, Qt::Key_Up);  // already there: still a selection
    QCOMPARE(h.log, (QStringList{u"clicked:2@2"_s, u"clicked:3@3"_s, u"clicked:2@2"_s, u"clicked:1@1"_s, u"clicked:-1@0"_s,
                                 u"clicked:-1@0"_s}));
    QCOMPARE(h.combo->currentText(), u"SELECIONE O CAMPUS"_s);

    h.log.clear();
    h.combo->setKeyValue(u"4"_s);
    QTest::keyClick(h.combo, Qt::Key_Down);  // at the end
    // Key 9 leaves the list on row 5 but no item current, so Down begins at row 0 instead of going
    // on from row 5.
    h.combo->setKeyValue(u"9"_s);
    QTest::keyClick(h.combo, Qt::Key_Down);  // key not among the rows: the first row
    QCOMPARE(h.log, (QStringList{u"clicked:4@5"_s, u"clicked:-1@0"_s}));
    QVERIFY(!h.popupShown());
}

void LookupComboTest::typingSelects()
{
    Harness h;
    h.openList();
    h.combo->setFocus();
    // Letters typed within the input interval add to one search text; waiting longer than that
    // makes the next keystroke start a new one.
    const int pause = QApplication::keyboardInputInterval() + 100;
    // "c" alone finds Campus Norte, and "ce" moves on to Centro, which makes two selections.
    QTest::keyClicks(h.combo, u"ce"_s);
    QCOMPARE(h.combo->currentText(), u"Centro"_s);
    QTest::qWait(pause);
    QTest::keyClicks(h.combo, u"CAMPUS S"_s);  // case-insensitive, blank inside the search
    QCOMPARE(h.combo->currentText(), u"Campus Sul"_s);
    QTest::qWait(pause);
    // The current item is Campus Sul, yet the search takes Campus Norte, the first match in the
    // list and not the next one.
    QTest::keyClicks(h.combo, u"c"_s);  // first item starting with it
    QTest::qWait(pause);
    QTest::keyClicks(h.combo, u"c"_s);  // the item already selected
    QTest::qWait(pause);
    QTest::keyClicks(h.combo, u"zz"_s);  // no item: nothing
    // Every keystroke that finds an item is a selection, also of the item already selected.
    QStringList expected{u"clicked:1@1"_s, u"clicked:3@3"_s};
    // The seven characters of "CAMPUS ", blank included, each find Campus Norte; the eighth, "S",
    // is the first to single out Campus Sul.
    for (int i = 0; i < 7; ++i)
        expected << u"clicked:1@1"_s;
    expected << u"clicked:2@2"_s << u"clicked:1@1"_s << u"clicked:1@1"_s;
    QCOMPARE(h.log, expected);
    QVERIFY(!h.popupShown());
}

void LookupComboTest::noUserSelectionWithoutUser()
{
    Harness h;
    h.openList();
    h.combo->setKeyValue(u"2"_s);
    // One notch of the wheel, towards the next item. It must not select, so that scrolling past
    // the combo cannot change its key.
    QWheelEvent wheel(QPointF(5, 5), h.combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.combo, &wheel);
    h.combo->setKeyValue(u"3"_s);
    h.combo->refreshSelection();
    // Closes and reopens the list, which also must stay silent and keep key 3.
    h.openList();
    QCOMPARE(h.combo->keyValue(), u"3"_s);
    QVERIFY(h.log.isEmpty());
}

void LookupComboTest::emptyAndClosedLists()
{
    Harness h;
    h.combo->showPopup();  // closed list: no drop-down, nothing raised
    QVERIFY(!h.popupShown());
    // With no rows to move to, the key press selects nothing and raises nothing.
    QTest::keyClick(h.combo, Qt::Key_Down);
    QVERIFY(h.log.isEmpty());

    // The log entry "none@-1" shows that closeUp() comes even when there was nothing to choose
    // from.
    h.openList(0);  // open, no rows: drops down empty and closes at once
    h.combo->showPopup();
    QVERIFY(!h.popupShown());
    QCOMPARE(h.log, QStringList{u"closeUp:none@-1"_s});
}

// Every user selection that changes the key with the drop-down closed is told once more,
// after clicked(); a choice from the drop-down is not.
void LookupComboTest::changedWhileClosed_data()
{
    QTest::addColumn<QString>("keys");  // separated by commas; "type:" types a text
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("Down, Down, Up") << "Down,Down,Up" << QStringList{u"2@2"_s, u"3@3"_s, u"2@2"_s};
    // The first Up goes from row 1 to row 0; the second raises clicked() again, but the key stays
    // -1 and no second change is told.
    QTest::newRow("Up on the first row") << "Up,Up" << QStringList{u"-1@0"_s};
    QTest::newRow("End, End") << "End,End" << QStringList{u"4@5"_s};
    QTest::newRow("Home, End") << "Home,End" << QStringList{u"-1@0"_s, u"4@5"_s};
    QTest::newRow("typing") << "type:ce" << QStringList{u"3@3"_s};  // "c" finds the held item first
    // Each typed letter finds Campus Norte, whose key 1 is already held, so there are selections
    // but no change.
    QTest::newRow("typing the held item") << "type:campus n" << QStringList{};
    // Here the key does change, from 1 to 2, but the choice is made in the drop-down and closeUp()
    // tells of it.
    QTest::newRow("drop-down: Down, Enter") << "F4,Down,Return" << QStringList{};
    QTest::newRow("drop-down: Escape") << "F4,Escape" << QStringList{};
}

void LookupComboTest::changedWhileClosed()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, changes);
    Harness h;
    h.openList();
    h.combo->setKeyValue(u"1"_s);
    h.combo->setFocus();
    const QHash<QString, Qt::Key> named = {
        {u"Down"_s, Qt::Key_Down}, {u"Up"_s, Qt::Key_Up},         {u"End"_s, Qt::Key_End},      {u"Home"_s, Qt::Key_Home},
        {u"F4"_s, Qt::Key_F4},     {u"Return"_s, Qt::Key_Return}, {u"Escape"_s, Qt::Key_Escape}};
    // The steps are split at commas, so a text to be typed cannot contain one.
    for (const QString& k : keys.split(u',')) {
        if (k.startsWith(u"type:"_s)) {
            QTest::keyClicks(h.combo, k.mid(5));
            continue;
        }
        // The receiver is chosen anew for each key: an open popup takes keys through its view, a
        // closed combo takes them itself.
        QTest::keyClick(h.popupShown() ? static_cast<QWidget*>(h.combo->view()) : h.combo, named.value(k));
        // Waits for the popup, as otherwise the next key would still go to the combo and count as
        // a selection with the drop-down closed.
        if (k == u"F4"_s)
            QTRY_VERIFY(h.popupShown());
    }
    QTRY_VERIFY(!h.popupShown());
    QCOMPARE(h.changes, changes);
}

QTEST_MAIN(LookupComboTest)
#include "tst_lookup_combo.moc"
