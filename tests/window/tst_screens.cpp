/*
 * Drives the main window and its print preview on X servers started for the run. The executable
 * has two roles: given kPreviewChild it opens the window, presses "Imprimir" and lets
 * PreviewDriver work the preview from inside its modal loop; otherwise main runs the Qt Test
 * suite. previewAnswersOnEveryScreen joins the two by starting this same executable on a fresh
 * display for each row and judging its exit code and printed steps. The other tests use a window
 * that init builds anew for each row over one shared database. The display variables must be set
 * before QApplication is constructed.
 */
#include "AttendanceSheet.h"
#include "MessageBoxRecorder.h"
#include "PageView.h"
#include "PreviewCatcher.h"
#include "ProgramStartup.h"
#include "RadioGroup.h"
#include "ReportPreview.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "WindowFonts.h"
#include "WindowProbe.h"
#include "XDisplay.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

// The main window and the print preview on real X screens (Xvfb), without a window manager
// and with openbox: the preview settles at every step, the grid and the date picker show
// whole, every command has its key.

namespace {

// The first argument that selects the child role: the preview test passes it and main compares
// argv[1] with it.
const char* const kPreviewChild = "--preview-child";

// The fixture school with 80 more teachers in Bruno Lima's Monday lesson: 85 rows, 5 pages.
QString writeFivePageSchool(const QString& path)
{
    // The fixture goes first because the inserts below add to its tables. They use a separate
    // sqlite handle, closed before the window opens the same file.
    const QString connection = SchoolFixture::write(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The three inserts depend on their order: each later one finds its rows by the code range the
    // one before it filled. With i = 5, person 105 "Professor 05" becomes teacher 2105, who then
    // gets a row in lesson 700. i runs from 1 to 80, so the new teachers are 2101 to 2180.
    execSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80)"
                               " INSERT INTO PESSOAS SELECT 100 + i, printf('Professor %02d', i) FROM n;"
                               "INSERT INTO PROFESSORES SELECT 2000 + COD_PESSOA, 2, COD_PESSOA, 'S', 12 FROM PESSOAS"
                               " WHERE COD_PESSOA >= 100;"
                               "INSERT INTO HORARIOS_PROFESSORES SELECT 800, 700, 2, COD_PROFESSOR, 10 FROM PROFESSORES"
                               " WHERE COD_PROFESSOR >= 2000;"));
    sqlite3_close(db);
    return connection;
}

// Campus 2, 2025, semester 1, every day, shift TODOS, then "Consultar".
void consult(const WindowProbe& p)
{
    p.choose(QStringLiteral("DBLookupComboBoxUnidades"), QStringLiteral("2"));
    p.control<QLineEdit>(QStringLiteral("EditAno"))->setText(QString::number(SchoolFixture::year));
    p.control<QLineEdit>(QStringLiteral("EditSemestre"))->setText(QStringLiteral("1"));
    p.box(QStringLiteral("CheckBoxTodososdias"))->setChecked(true);
    p.control<RadioGroup>(QStringLiteral("RadioGroupTurno"))->setItemIndex(0);
    p.control<QToolButton>(QStringLiteral("SpeedButton4"))->click();
}

// Counts the resize events of the widgets it watches.
class ResizeCounter : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a counter can be a local
    // variable and leaves nothing installed on the widgets.
    explicit ResizeCounter(std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returning false lets the event go on to the widget. Returning true would swallow the resize
    // and change the very behaviour being measured.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return false;
    }
};

// Sets a flag when the posted event it receives comes back.
class RoundTrip : public QObject {
public:
    bool back = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        back = true;
        return true;
    }
};

// The program has answered a step when, before the deadline, an event posted at the lowest
// priority comes back through the event loop and, during that trip and 50 ms more of
// processing, nothing watched was resized: the step's work is done and nothing keeps going.
bool answers(const QDeadlineTimer& deadline, std::initializer_list<QWidget*> watched)
{
    // Each pass starts counting from zero, and a resize at any point spoils the pass and begins
    // another. A preview whose scroll bar keeps appearing and disappearing therefore spends pass
    // after pass until the deadline and gets false.
    ResizeCounter resizes(watched);
    while (!deadline.hasExpired()) {
        resizes.count = 0;
        RoundTrip trip;
        // Qt delivers posted events by priority, so those posted at normal priority go ahead of
        // this one. The queue owns the event. If the deadline ends the wait first, the destructor
        // of trip removes the event still queued for it.
        QCoreApplication::postEvent(&trip, new QEvent(QEvent::User), Qt::LowEventPriority);
        while (!trip.back && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QDeadlineTimer quiet(50);
        while (trip.back && resizes.count == 0 && !quiet.hasExpired() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The conditions are tested again because the loops above also end at the deadline. If the
        // trip comes back 970 ms into a 1000 ms limit, only 30 of the 50 quiet milliseconds fit,
        // and the step does not count as answered.
        if (trip.back && resizes.count == 0 && quiet.hasExpired())
            return true;
    }
    return false;
}

// The child process: the real window on this display, "Imprimir", and every step in its preview.
class PreviewDriver {
public:
    // Failed checks are counted and the run goes on, so one output lists them all. A count above
    // zero makes the child exit with 1.
    int failures = 0;

    void run(ReportPreview& preview)
    {
        // The pointers are taken once and every step reads them, so the preview must stay alive
        // until run returns; closing it in the last step only hides it from the checks.
        preview_ = &preview;
        area_ = preview.findChild<QScrollArea*>(QStringLiteral("PageArea"));
        view_ = preview.findChild<PageView*>(QStringLiteral("PageView"));
        // The empty action times the opening itself: the preview has just been shown and must
        // settle like after any other step.
        step(QStringLiteral("abrir"), [] {});
        if (preview.pageCount() != 5)
            fail(QStringLiteral("%1 pages").arg(preview.pageCount()));
        step(QStringLiteral("página inteira"), [&] { trigger("actionPaginaInteira"); });
        step(QStringLiteral("largura"), [&] { trigger("actionAjustarLargura"); });
        // Walks the zoom down to its lower limit, then up to the upper one. The 1e-9 keeps a
        // rounding error in the zoom from asking for one step beyond the limit. The step's name
        // carries the zoom before the action, so the output shows where each change began.
        while (preview.zoom() > 0.1 + 1e-9)
            step(QStringLiteral("reduzir de %1").arg(preview.zoom()), [&] { trigger("actionReduzir"); });
        while (preview.zoom() < 4.0 - 1e-9)
            step(QStringLiteral("ampliar de %1").arg(preview.zoom()), [&] { trigger("actionAmpliar"); });
        step(QStringLiteral("largura"), [&] { trigger("actionAjustarLargura"); });
        // One step fewer than there are pages: with 5 pages the four steps are named "página 2" to
        // "página 5".
        for (int page = 1; page < preview.pageCount(); ++page)
            step(QStringLiteral("página %1").arg(page + 1), [&] { trigger("actionProximaPagina"); });
        step(QStringLiteral("primeira página"), [&] { trigger("actionPrimeiraPagina"); });
        const QRect screen = preview.screen()->availableGeometry();
        // boundedTo takes the smaller value in each direction. An available area of 1280 x 720
        // gives 768 x 432, 1200 x 720 and 1280 x 720, so no size is larger than the screen.
        const QSize sizes[] = {screen.size() * 3 / 5, QSize(1200, 900).boundedTo(screen.size()), screen.size()};
        for (const QSize& size : sizes)
            step(QStringLiteral("tamanho %1x%2").arg(size.width()).arg(size.height()), [&] { preview.resize(size); });
        step(QStringLiteral("página inteira"), [&] { trigger("actionPaginaInteira"); });
        // The window shrinks right after the page fit was chosen, so the preview must settle at
        // the smaller size, with no scroll bars if the fit is still on.
        step(QStringLiteral("tamanho menor"), [&] { preview.resize(sizes[0]); });
        // Closing must be the last step, since the others need a visible preview. The parent test
        // looks for this step's name in the output as a sign that the sequence reached its end.
        step(QStringLiteral("fechar"), [&] { trigger("actionFechar"); });
    }

private:
    void trigger(const char* action) { preview_->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

    void fail(const QString& what)
    {
        ++failures;
        std::printf("FALHA: %s\n", qPrintable(what));
    }

    template <class F>
    void step(const QString& name, F action)
    {
        // Printed and flushed before the action, so that the output names the step even if the
        // process dies inside it.
        std::printf("passo %s\n", qPrintable(name));
        std::fflush(stdout);
        // The clock starts before the action, so time spent inside the action counts towards the
        // one second too.
        const QDeadlineTimer deadline(1000);
        std::atomic<bool> done = false;
        // The watchdog wakes every 50 ms, at most 100 times, which gives a stuck step about 5 s. A
        // step that is only slow comes back earlier and is reported below as a failure. The flag
        // is atomic because two threads use it.
        std::thread watchdog([&] {
            // A step that never returns to the event loop: nothing inside can report it.
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done) {
                std::printf("FALHA: %s: sem resposta\n", qPrintable(name));
                std::fflush(stdout);
                // _Exit leaves without running destructors or exit handlers, which could wait on
                // the stuck main thread. It need not flush stdout either, hence the flush before
                // it.
                std::_Exit(2);
            }
        });
        action();
        const bool answered = answers(deadline, {preview_, area_->viewport(), view_});
        // The flag must be set before the join, or the join would wait out the full 5 s and the
        // process would end with code 2. The join itself is required: destroying a joinable thread
        // terminates the program, and the thread refers to locals of this step.
        done = true;
        watchdog.join();
        if (!answered)
            fail(QStringLiteral("%1: sem resposta em 1 s").arg(name));
        // After "fechar" the preview is hidden, and its bars and sizes say nothing about a fit.
        if (!preview_->isVisible())
            return;
        const QSize viewport = area_->viewport()->size();
        std::printf("  zoom %.3f, página %dx%d, área %dx%d, barras %d%d\n", preview_->zoom(), view_->width(),
                    view_->height(), viewport.width(), viewport.height(), int(area_->horizontalScrollBar()->isVisible()),
                    int(area_->verticalScrollBar()->isVisible()));
        // With any fit chosen the page may not be wider than the area, and with the page fit not
        // taller either. After a zoom step the fit may be None, and then both bars are allowed.
        if (preview_->fit() != ReportPreview::Fit::None && area_->horizontalScrollBar()->isVisible())
            fail(QStringLiteral("%1: barra horizontal ao ajustar").arg(name));
        if (preview_->fit() == ReportPreview::Fit::Page && area_->verticalScrollBar()->isVisible())
            fail(QStringLiteral("%1: barra vertical na página inteira").arg(name));
    }

    ReportPreview* preview_ = nullptr;
    QScrollArea* area_ = nullptr;
    PageView* view_ = nullptr;
};

// The exit code carries the result to the parent test: 0 when all is well, 1 when a check failed,
// a message box appeared or the preview never opened, 2 from the watchdog, 3 when the window was
// not exposed.
int runPreviewChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    prepareApplication(app);
    QTemporaryDir dir;
    const QString connection = writeFivePageSchool(dir.filePath(QStringLiteral("school.sqlite")));
    MessageBoxRecorder boxes;
    WindowProbe p(connection);
    p.window->showMaximized();
    if (!QTest::qWaitForWindowExposed(p.window.get()))
        return 3;
    consult(p);
    PreviewDriver driver;
    bool opened = false;
    // The timer has to be queued before the click, because the click does not return while the
    // modal preview is open. It fires in the preview's own event loop, where the preview is the
    // active modal widget. With anything else there, opened stays false and the child exits with
    // 1.
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget())) {
            opened = true;
            driver.run(*preview);
        }
    });
    p.control<QToolButton>(QStringLiteral("SpeedButtonImprimir"))->click();  // returns when the preview closes
    for (const QString& text : boxes.texts())
        std::printf("FALHA: caixa %s\n", qPrintable(text));
    // Leaves the program through its own button, "Sair". The boxes are looked at once more in the
    // return value, so one raised on leaving also fails the run.
    p.control<QToolButton>(QStringLiteral("SpeedButton3"))->click();
    return opened && driver.failures == 0 && boxes.texts().isEmpty() ? 0 : 1;
}

}  // namespace

// Qt Test calls initTestCase once, then init and cleanup around every data row. A test may
// therefore leave its window in any state, while changes to the database would reach the tests
// after it. The preview test gets a window from init as well, but works only with the child
// process.
class ScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewAnswersOnEveryScreen_data();
    void previewAnswersOnEveryScreen();
    void gridFitsTheRestoredWindow();
    void everyDateOfAYearShowsWhole();
    void datePickerIsOneTabStop();
    void commandKeys_data();
    void commandKeys();
    void musicNoteHasAGlyph();

private:
    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
    std::unique_ptr<WindowProbe> p_;
};

void ScreensTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    connection_ = SchoolFixture::write(dir_.filePath(QStringLiteral("school.sqlite")));
}

void ScreensTest::init()
{
    boxes_ = std::make_unique<MessageBoxRecorder>();
    p_ = std::make_unique<WindowProbe>(connection_);
    p_->window->show();  // restored size: no window manager on the test's own display
    QVERIFY(QTest::qWaitForWindowExposed(p_->window.get()));
}

void ScreensTest::cleanup()
{
    // The window goes first, so the recorder is still in place while the window is being torn
    // down.
    p_.reset();
    boxes_.reset();
}

void ScreensTest::previewAnswersOnEveryScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("openbox");
    // Seven sizes, each without and with openbox, make 14 rows. The suffix keeps the names apart,
    // as in "1280x720" and "1280x720 openbox".
    const QSize screens[] = {{1280, 720}, {1366, 768}, {1280, 1024}, {1600, 1000}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    for (bool openbox : {false, true})
        for (const QSize& s : screens)
            QTest::addRow("%dx%d%s", s.width(), s.height(), openbox ? " openbox" : "") << s << openbox;
}

void ScreensTest::previewAnswersOnEveryScreen()
{
    QFETCH(QSize, screen);
    QFETCH(bool, openbox);
    // Declared before the child process and so destroyed after it: the X server outlasts its
    // client. The variables below go into the child's environment only, and the suite's own window
    // stays on the display that main opened.
    XDisplay display(screen, openbox ? XDisplay::WindowManager::Openbox : XDisplay::WindowManager::None);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    // Qt writes its warnings to stderr; merged, they appear among the printed steps in the failure
    // message.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPreviewChild)});
    // A child still running after two minutes is killed and waited for, so that its output can be
    // read and it does not run on into the next row.
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromUtf8(child.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out before the
    // code is read.
    QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("passo fechar")), qPrintable(output));
}

void ScreensTest::gridFitsTheRestoredWindow()
{
    // Pins the width for which the column sums below are checked; at another width they would
    // prove something else.
    QCOMPARE(p_->window->width(), 1231);
    consult(*p_);
    auto* grid = p_->control<QTableView>(QStringLiteral("dbgAlunos"));
    QHeaderView* titles = grid->horizontalHeader();
    int total = 0;
    for (int c = 0; c < titles->count(); ++c) {
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        const int width = titles->sectionSize(c);
        // Titles are measured in the header's font and cell text in the grid's, since the two may
        // differ. "Aula" must also hold a full time such as 00:00:00, strictly wider than the text
        // so that some margin is left.
        QVERIFY2(width >= QFontMetrics(titles->font()).horizontalAdvance(title), qPrintable(title));
        if (title == QStringLiteral("Aula"))
            QVERIFY(width > QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("00:00:00")));
        total += width;
    }
    QCOMPARE(grid->model()->headerData(titles->count() - 1, Qt::Horizontal).toString(), QStringLiteral("Turma"));
    QVERIFY2(total <= grid->viewport()->width(), qPrintable(QString::number(total)));
    // Room for the vertical bar too, when the rows outgrow the grid.
    QVERIFY(total + grid->verticalScrollBar()->sizeHint().width() <= grid->viewport()->width());
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
}

void ScreensTest::everyDateOfAYearShowsWhole()
{
    auto* picker = p_->control<QDateEdit>(QStringLiteral("DateTimePickerDiaAula"));
    // The panel around the picker sets the room for the text, so its size is pinned before the
    // dates are tried.
    QCOMPARE(picker->parentWidget()->size(), QSize(260, 49));
    auto* edit = picker->findChild<QLineEdit*>();
    QStringList cut;
    // Goes through the 365 days of 2026 and ends when addDays reaches 1 January 2027. Dates that
    // do not fit are collected, so a failure lists them all and not just the first.
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1)) {
        picker->setDate(d);
        edit->repaint();  // the line edit scrolls its text while painting
        const int length = int(edit->text().length());
        const QRect r = edit->contentsRect();
        // Asks which character lies just inside each edge. Text that fits gives 0 on the left and
        // its length on the right. Text too long for the field is scrolled, so one end is hidden:
        // with the first two characters pushed out, the left edge gives 2.
        if (edit->cursorPositionAt(QPoint(r.left() + 1, r.center().y())) != 0
            || edit->cursorPositionAt(QPoint(r.right() - 1, r.center().y())) != length)
            cut << edit->text();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    // Keeps the loop above honest: a shorter date format would fit easily without being the long
    // one of the locale.
    QCOMPARE(picker->displayFormat(), QLocale().dateFormat(QLocale::LongFormat));
}

void ScreensTest::datePickerIsOneTabStop()
{
    // Qt has a focus widget only while one of its windows is active, so the wait comes before the
    // first key.
    p_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p_->window.get()));
    auto* picker = p_->control<QDateEdit>(QStringLiteral("DateTimePickerDiaAula"));
    auto* semester = p_->control<QLineEdit>(QStringLiteral("EditSemestre"));
    semester->setFocus();
    QTest::keyClick(semester, Qt::Key_Tab);
    // The focus may sit on the picker or on a child such as its line edit; both count as the same
    // stop.
    const auto inPicker = [picker] { return picker->hasFocus() || picker->isAncestorOf(QApplication::focusWidget()); };
    QVERIFY(inPicker());
    // A single Tab must leave the picker altogether. A second stop inside it would keep the focus
    // there and fail the next comparison. Shift+Tab then checks the same on the way back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p_->box(QStringLiteral("CheckBoxTodososdias"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(inPicker());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(semester));
}

void ScreensTest::commandKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Ctrl+Enter") << "SpeedButton4"
                                << "Consultar" << QKeySequence(Qt::CTRL | Qt::Key_Return) << "Ctrl+Enter";
    // The keypad's Enter is a different Qt key from Return and carries a modifier of its own, so
    // it needs its own row, though the tooltip names both as "Ctrl+Enter".
    QTest::newRow("Ctrl+Enter, keypad") << "SpeedButton4"
                                        << "Consultar"
                                        << QKeySequence(
                                               QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))
                                        << "Ctrl+Enter";
    QTest::newRow("F5") << "SpeedButton4"
                        << "Consultar" << QKeySequence(Qt::Key_F5) << "F5";
    QTest::newRow("Ctrl+P") << "SpeedButtonImprimir"
                            << "Imprimir" << QKeySequence(Qt::CTRL | Qt::Key_P) << "Ctrl+P";
    QTest::newRow("Ctrl+E") << "SpeedButton2"
                            << "Exportar" << QKeySequence(Qt::CTRL | Qt::Key_E) << "Ctrl+E";
    QTest::newRow("Ctrl+Q") << "SpeedButton3"
                            << "Sair" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "Ctrl+Q";
}

void ScreensTest::commandKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, key);
    QFETCH(QString, tip);
    auto* b = p_->control<QToolButton>(button);
    QCOMPARE(b->text(), caption);
    // A button that took the focus when clicked would pull the user out of the field being edited.
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QVERIFY2(b->toolTip().contains(tip), qPrintable(b->toolTip()));
    p_->control<RadioGroup>(QStringLiteral("RadioGroupTurno"))->setItemIndex(0);
    PreviewCatcher previews;  // "Imprimir" returns
    QSignalSpy clicks(b, &QToolButton::clicked);

    p_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p_->window.get()));
    auto* year = p_->control<QLineEdit>(QStringLiteral("EditAno"));
    year->setFocus();
    // The sequences hold one combination each. keyClick wants the key and its modifiers apart, so
    // the combination is split.
    const QKeyCombination k = key[0];
    // The key goes to the year field and not to the button: the command must work while the user
    // is typing. One click exactly is expected, which rules out both a dead key and a key bound
    // twice.
    QTest::keyClick(year, k.key(), k.keyboardModifiers());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(boxes_->texts(), QStringList{});
    // "Sair" hides the window, so it is shown again for the accessible press below. The other
    // commands must leave the focus in the field.
    if (caption == QStringLiteral("Sair")) {
        QVERIFY(!p_->window->isVisible());
        p_->window->show();
    } else {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(year));
    }

    // A screen reader finds the button by its name and presses it.
    std::function<QAccessibleInterface*(QAccessibleInterface*)> find =
        [&](QAccessibleInterface* at) -> QAccessibleInterface* {
        // Searches the accessible tree depth first and returns the first button whose accessible
        // name is the caption. A std::function holds the lambda because it calls itself.
        if (at->role() == QAccessible::Button && at->text(QAccessible::Name) == caption)
            return at;
        for (int i = 0; i < at->childCount(); ++i)
            if (QAccessibleInterface* found = find(at->child(i)))
                return found;
        return nullptr;
    };
    QAccessibleInterface* found = find(QAccessible::queryAccessibleInterface(p_->window.get()));
    QVERIFY(found && found->actionInterface());
    QVERIFY(found->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The second click shows that the accessible press goes through the same clicked signal as the
    // key.
    found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.count(), 2);
}

// A character outside the window's fonts, such as 🎵, comes from a fallback font, not as a box,
// in the window font, the grid's and the sheet's (Arial).
void ScreensTest::musicNoteHasAGlyph()
{
    const QFont fonts[] = {p_->window->font(), p_->control<QTableView>(QStringLiteral("dbgAlunos"))->font(),
                           WindowFonts::arial(11)};
    for (const QFont& font : fonts) {
        // The text has four plain characters and the note, five glyphs in all, although QString
        // counts six units because the note takes a surrogate pair.
        QTextLayout layout(QString::fromUtf8("Ana \U0001F3B5"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns())
            for (quint32 glyph : run.glyphIndexes()) {
                // Glyph index 0 is a font's missing-glyph box. Text drawn from a fallback font
                // comes as a run of its own, so the message can name the font that was really
                // used.
                QVERIFY2(glyph != 0,
                         qPrintable(font.family() + QStringLiteral(": no glyph in ") + run.rawFont().familyName()));
                ++glyphs;
            }
        // The count also catches a layout that yields no runs at all, where the loop above would
        // have checked nothing.
        QCOMPARE(glyphs, 5);
    }
}

int main(int argc, char** argv)
{
    // Comes before the display is opened: the child must use the one its parent named in DISPLAY.
    if (argc > 1 && qstrcmp(argv[1], kPreviewChild) == 0)
        return runPreviewChild(argc, argv);
    // The suite's own window on a display of its own, 1280 x 1024, no window manager.
    XDisplay display(QSize(1280, 1024), XDisplay::WindowManager::None);
    // Qt reads both variables when QApplication is constructed, so setting them later would have
    // no effect. The display is declared before the application and therefore closes after it.
    qputenv("DISPLAY", display.name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    prepareApplication(app);
    ScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens.moc"
