// Opens a lookup combo's list over 20,000 rows (or the count given) and shows and closes its
// drop-down, beside a plain QListView over a QStringListModel of the same texts, shown and
// closed as a pop-up of the same size, font and current row (uniform item sizes, as the
// combo's list has), while the combo is hidden. 30 pairs, the one that goes first
// alternating; the ratio is the median of the pairs' ratios. Exits with 1 when the drop-down costs more than 1.5x the plain
// list, or when the two do not list and show the same texts. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_lookup_popup [rows]
// VELUNDA_SLOW_LOOKUP_ROW_NS=N (benchmark builds) makes every row text the combo reads N ns
// slower.
#include "DataSource.h"
#include "Dataset.h"
#include "LookupComboBox.h"
#include "SqliteFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QStringListModel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int pairs = 30;

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The texts a list view shows, from its first visible row.
QStringList shownTexts(const QAbstractItemView& view)
{
    QStringList texts;
    for (QModelIndex i = view.indexAt(QPoint(1, 1)); i.isValid() && view.visualRect(i).top() < view.viewport()->height();
         i = i.siblingAtRow(i.row() + 1))
        texts << i.data().toString();
    return texts;
}

// A professors' list of `rows` rows in a lookup combo, shown, its list open.
class LookupOver {
public:
    explicit LookupOver(int rows)
        : fixture_(statement(rows).constData()),
          list_(QStringLiteral("ADOQryProfessor"), &fixture_.connection()),
          source_(QStringLiteral("DSProfessor"), &list_)
    {
        list_.addSql(QStringLiteral("select COD, NOME from P order by NOME"));
        combo_.setDataSource(&source_);
        combo_.setKeyField(QStringLiteral("COD"));
        combo_.setListField(QStringLiteral("NOME"));
        combo_.resize(393, 21);
        combo_.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        list_.open();
        combo_.refreshSelection();
        openMs_ = msSince(clock);
    }
    ~LookupOver() { combo_.setDataSource(nullptr); }

    LookupComboBox& combo() { return combo_; }
    double openMs() const { return openMs_; }

    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < combo_.count(); ++i)
            out << combo_.itemText(i);
        return out;
    }

    // Shows and closes the drop-down, each until the events it leaves are handled; the
    // texts it showed go to `shown`.
    double dropDown(QStringList& shown)
    {
        QElapsedTimer clock;
        clock.start();
        combo_.showPopup();
        QApplication::processEvents();
        const double ms = msSince(clock);
        shown = shownTexts(*combo_.view());
        clock.restart();
        combo_.hidePopup();
        QApplication::processEvents();
        return ms + msSince(clock);
    }

private:
    static QByteArray statement(int rows)
    {
        return QByteArray(
                   "CREATE TABLE P (COD INTEGER, NOME VARCHAR(70));"
                   "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ")
               + QByteArray::number(rows) + ") INSERT INTO P SELECT I, 'Professor de número ' || I FROM N;";
    }

    SqliteFixture fixture_;
    Dataset list_;
    DataSource source_;
    LookupComboBox combo_;
    double openMs_ = 0;
};

// A plain list of the same texts, as a pop-up like the combo's drop-down.
class PlainList {
public:
    PlainList(const QStringList& texts, const QAbstractItemView& like) : model_(texts)
    {
        view_.setWindowFlags(Qt::Popup);
        view_.setModel(&model_);
        view_.setUniformItemSizes(true);
        view_.setFont(like.font());
        view_.resize(like.window()->size());
        view_.setCurrentIndex(model_.index(like.currentIndex().row()));
    }

    double dropDown(QStringList& shown)
    {
        QElapsedTimer clock;
        clock.start();
        view_.show();
        view_.scrollTo(view_.currentIndex());
        QApplication::processEvents();
        const double ms = msSince(clock);
        shown = shownTexts(view_);
        clock.restart();
        view_.hide();
        QApplication::processEvents();
        return ms + msSince(clock);
    }

private:
    QStringListModel model_;
    QListView view_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    LookupOver lookup(rows);
    const QStringList texts = lookup.texts();
    QStringList shownLookup, shownPlain;
    lookup.dropDown(shownLookup);  // the combo's view gets its size
    PlainList plain(texts, *lookup.combo().view());
    // The plain list drops down with the combo hidden, so that what showing a pop-up makes the
    // combo do (repainting its text) is not counted on the plain side.
    const auto plainDropDown = [&] {
        lookup.combo().hide();
        QApplication::processEvents();
        const double ms = plain.dropDown(shownPlain);
        lookup.combo().show();
        QApplication::processEvents();
        return ms;
    };
    plainDropDown();  // warm-up

    std::vector<double> lookupMs, plainMs, ratios;
    bool shownAlike = true;
    for (int pair = 0; pair < pairs; ++pair) {
        double l = 0, p = 0;
        if (pair % 2 == 0) {
            l = lookup.dropDown(shownLookup);
            p = plainDropDown();
        } else {
            p = plainDropDown();
            l = lookup.dropDown(shownLookup);
        }
        shownAlike = shownAlike && !shownLookup.isEmpty() && shownLookup == shownPlain;
        lookupMs.push_back(l);
        plainMs.push_back(p);
        ratios.push_back(l / p);
    }

    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    const char* planted = std::getenv("VELUNDA_SLOW_LOOKUP_ROW_NS");
    if (planted && !*planted)
        planted = nullptr;
    std::printf("%d rows; planted slowdown: %s; load %s\n", rows,
                planted ? QByteArray(planted).append(" ns a row text").constData() : "none",
                load.readAll().split(' ').mid(0, 3).join(' ').constData());
    std::printf("lookup combo: list opened and shown in %.1f ms; drop-down shown and closed, median %.2f ms\n",
                lookup.openMs(), medianOf(lookupMs));
    std::printf("QListView over a QStringListModel: shown and closed, median %.2f ms\n", medianOf(plainMs));
    const bool same = texts.size() == rows && shownAlike;
    const double ratio = medianOf(ratios);
    std::printf(
        "the same %d texts listed, the same %d shown: %s; drop-down / plain list: %.2fx, median of %d pairs "
        "(target <= 1.5x) %s\n",
        int(texts.size()), int(shownPlain.size()), same ? "yes" : "NO", ratio, pairs,
        same && ratio <= 1.5 ? "PASS" : "FAIL");
    return same && ratio <= 1.5 ? 0 : 1;
}
