// Opens a lookup combo's list over 20,000 rows (or the count given) and shows and closes
// its drop-down ten times, beside a plain QComboBox holding the same texts: exits with 1
// when the lookup combo's drop-down costs more than 1.5x the plain one's, or when the two
// do not list the same texts. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_lookup_popup [rows]
#include "DataSource.h"
#include "Dataset.h"
#include "LookupComboBox.h"
#include "SqliteFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

struct Popup {
    QStringList texts;
    double openMs = 0;
    double dropDownMs = 0;
};

const int runs = 10;

// Shows and closes the drop-down `runs` times; milliseconds each.
double dropDown(QComboBox& combo)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i) {
        combo.showPopup();
        QApplication::processEvents();
        combo.hidePopup();
    }
    return double(clock.nsecsElapsed()) / 1e6 / runs;
}

QStringList texts(const QComboBox& combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

Popup lookupCombo(int rows)
{
    const QByteArray sql = QByteArray("CREATE TABLE P (COD INTEGER, NOME VARCHAR(70));"
                                      "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ")
        + QByteArray::number(rows) + ") INSERT INTO P SELECT I, 'Professor de número ' || I FROM N;";
    SqliteFixture fixture(sql.constData());
    Dataset list(QStringLiteral("ADOQryProfessor"), &fixture.connection());
    list.addSql(QStringLiteral("select COD, NOME from P order by NOME"));
    DataSource source(QStringLiteral("DSProfessor"), &list);
    LookupComboBox combo;
    combo.setDataSource(&source);
    combo.setKeyField(QStringLiteral("COD"));
    combo.setListField(QStringLiteral("NOME"));
    combo.resize(393, 21);
    combo.show();
    QApplication::processEvents();

    Popup result;
    QElapsedTimer clock;
    clock.start();
    list.open();
    combo.refreshSelection();
    result.openMs = double(clock.nsecsElapsed()) / 1e6;
    result.dropDownMs = dropDown(combo);
    result.texts = texts(combo);
    combo.setDataSource(nullptr);
    return result;
}

Popup plainCombo(const QStringList& items)
{
    QComboBox combo;
    combo.resize(393, 21);
    combo.show();
    QApplication::processEvents();
    Popup result;
    QElapsedTimer clock;
    clock.start();
    combo.addItems(items);
    result.openMs = double(clock.nsecsElapsed()) / 1e6;
    result.dropDownMs = dropDown(combo);
    result.texts = texts(combo);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    lookupCombo(rows);  // warm-up
    const Popup lookup = lookupCombo(rows);
    const Popup plain = plainCombo(lookup.texts);
    std::printf("lookup combo: %d rows, list opened and shown in %.1f ms, drop-down shown and closed %.1f ms each\n",
                int(lookup.texts.size()), lookup.openMs, lookup.dropDownMs);
    std::printf("QComboBox:    %d items added in %.1f ms, drop-down shown and closed %.1f ms each\n",
                int(plain.texts.size()), plain.openMs, plain.dropDownMs);
    const bool same = lookup.texts.size() == rows && lookup.texts == plain.texts;
    const double ratio = lookup.dropDownMs / plain.dropDownMs;
    std::printf("the same texts listed: %s; drop-down / QComboBox's: %.2fx (target <= 1.5x) %s\n", same ? "yes" : "NO",
                ratio, same && ratio <= 1.5 ? "PASS" : "FAIL");
    return same && ratio <= 1.5 ? 0 : 1;
}
