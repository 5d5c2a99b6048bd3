// Opens and closes a lookup combo's drop-down over 20,000 rows (or the count given)
// and prints the times: opening the list, and showing the drop-down. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_lookup_popup [rows]
#include "DataSource.h"
#include "Dataset.h"
#include "LookupComboBox.h"
#include "SqliteFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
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

    QElapsedTimer clock;
    clock.start();
    list.open();
    combo.refreshSelection();
    const qint64 openMs = clock.elapsed();
    clock.restart();
    const int runs = 10;
    for (int i = 0; i < runs; ++i) {
        combo.showPopup();
        QApplication::processEvents();
        combo.hidePopup();
    }
    std::printf("rows %d, open + refresh %lld ms, drop-down shown and closed %.1f ms each\n", combo.count(),
                static_cast<long long>(openMs), double(clock.elapsed()) / runs);
    combo.setDataSource(nullptr);
    return 0;
}
