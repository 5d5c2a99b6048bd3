// The preview's print command against real print servers: a private cupsd with a queue on a
// file (accepting, rejecting, stopped after the dialog), a listener that never answers, a
// spooler without queues and no spooler at all.
#include "AttendanceSheet.h"
#include "CupsServer.h"
#include "LocalSocket.h"
#include "MessageBoxRecorder.h"
#include "PdfProbe.h"
#include "ReportPreview.h"
#include "SheetFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTimer>
#include <QtTest>
#include <cups/cups.h>
#include <functional>
#include <optional>
#include <sys/socket.h>

namespace {

const QString kQueue = QStringLiteral("Secretaria-PDF");

// libcups reads CUPS_SERVER once per thread until told to forget it.
void useServer(const QString& server)
{
    qputenv("CUPS_SERVER", server.toUtf8());
    cupsSetServer(nullptr);
}

// Presses Ctrl+P in the preview; when the print dialog opens, runs beforeOk and presses Enter in it.
// Returns whether the print dialog was shown.
bool printWithKeys(ReportPreview& preview, const std::function<void()>& beforeOk = {})
{
    // If the key opens a dialog, keyClick() does not return until that dialog closes, so the
    // answer has to come from a timer running in the dialog's own event loop. The callback
    // captures locals by reference, which is sound because the timer ends with this function.
    bool dialogShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped first, since beforeOk and the key press may run events and would otherwise let
        // the timer fire again.
        poll.stop();
        dialogShown = true;
        if (beforeOk)
            beforeOk();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();  // a dialog that cannot print does not hang the test
    });
    poll.start(50);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &preview, Qt::Key_P, Qt::ControlModifier);
    return dialogShown;
}

// A preview on screen with its own rows. The tests call useServer() before making one, so that the
// preview does not meet another test's print server.
struct ShownPreview {
    explicit ShownPreview(int rows) : fx(rows), sheet(fx.dsHorarios()), preview(sheet)
    {
        preview.show();
        preview.activateWindow();
    }
    // The order of these members matters: the sheet uses the fixture's data source and the preview
    // uses the sheet, so they are built downwards and destroyed upwards.
    SheetFixture fx;
    AttendanceSheet sheet;
    ReportPreview preview;
};

}  // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    void acceptedJobReachesThePrinter();
    void refusedJobIsTold_data();
    void refusedJobIsTold();
    void silentServerIsToldWithinSeconds();
    void noPrinterPointsToSavePdf_data();
    void noPrinterPointsToSavePdf();
};

void PrintingTest::acceptedJobReachesThePrinter()
{
    CupsServer cups;
    cups.addPdfQueue(kQueue);
    useServer(cups.socketPath());
    // 19 rows give two pages, so a job cut off after the first would be noticed.
    ShownPreview p(19);
    QVERIFY(QTest::qWaitForWindowActive(&p.preview));
    MessageBoxRecorder boxes;
    QVERIFY(printWithKeys(p.preview));
    QCOMPARE(boxes.texts(), QStringList());
    // The spooler writes the file on its own after taking the job, so the test waits up to 30
    // seconds for both pages.
    QTRY_VERIFY_WITH_TIMEOUT(PdfProbe::pageCount(cups.outputFile(kQueue)) == 2, 30000);
    // name(18) is PROFESSOR 019, the row that alone fills page 2. The page's words come one by one
    // and are joined to find the full name.
    QVERIFY(PdfProbe::pageTexts(cups.outputFile(kQueue), 2).join(u' ').contains(SheetFixture::name(18)));
}

void PrintingTest::refusedJobIsTold_data()
{
    QTest::addColumn<bool>("stopAfterDialog");
    // Left empty where the reason is not fixed; the test then asks just for the prefix and some
    // text after it.
    QTest::addColumn<QString>("spoolerText");
    QTest::newRow("queue rejecting jobs") << false
                                          << QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(kQueue);
    QTest::newRow("spooler stopped after the dialog") << true << QString();
}

void PrintingTest::refusedJobIsTold()
{
    QFETCH(bool, stopAfterDialog);
    QFETCH(QString, spoolerText);
    CupsServer cups;
    cups.addPdfQueue(kQueue);
    // A rejecting queue is set up before the dialog. The stopped spooler has to be alive until the
    // dialog is open, so that the queue can be chosen, and goes away just before Enter.
    if (!stopAfterDialog)
        cups.rejectJobs(kQueue);
    useServer(cups.socketPath());
    ShownPreview p(3);
    QVERIFY(QTest::qWaitForWindowActive(&p.preview));
    MessageBoxRecorder boxes;
    QVERIFY(printWithKeys(p.preview, [&] {
        if (stopAfterDialog)
            cups.stop();
    }));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    const QString prefix = QStringLiteral("A impressora \"%1\" não recebeu o trabalho: ").arg(kQueue);
    const QString text = boxes.texts().first();
    // At least two characters must follow the prefix, so a message with an empty reason fails.
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size() + 1, qPrintable(text));
    if (!spoolerText.isEmpty())
        QCOMPARE(text, prefix + spoolerText);
    qInfo("%s", qPrintable(text));
    // The user was told of a failure, so no output may exist either.
    QVERIFY(!QFileInfo::exists(cups.outputFile(kQueue)));
}

void PrintingTest::silentServerIsToldWithinSeconds()
{
    LocalSocket silent;
    QCOMPARE(listen(silent.fd(), 8), 0);  // the kernel accepts; nobody ever reads or answers
    const QString server = QStringLiteral("127.0.0.1:%1").arg(silent.port());
    useServer(server);
    ShownPreview p(3);
    QVERIFY(QTest::qWaitForWindowActive(&p.preview));
    MessageBoxRecorder boxes;
    QElapsedTimer clock;
    // Started after the window is active, so the time covers the key press and the answer, not the
    // set-up.
    clock.start();
    // The silence must be noticed before any print dialog opens.
    QVERIFY(!printWithKeys(p.preview));
    const qint64 waited = clock.elapsed();
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("O servidor de impressão não respondeu. Servidor: \"%1\"").arg(server)});
    // Qt's own question would wait 60 s at a time; the bound is a few seconds.
    QVERIFY2(waited < 15000, qPrintable(QString::number(waited)));
    qInfo("print server silent: told after %lld ms", waited);
}

void PrintingTest::noPrinterPointsToSavePdf_data()
{
    QTest::addColumn<bool>("spooler");
    QTest::newRow("spooler without queues") << true;
    QTest::newRow("no spooler") << false;
}

void PrintingTest::noPrinterPointsToSavePdf()
{
    QFETCH(bool, spooler);
    // Optional, because one of the two rows runs without a server; when started, it lives to the
    // end of the test.
    std::optional<CupsServer> cups;
    QTemporaryDir empty;
    if (spooler) {
        cups.emplace();
        useServer(cups->socketPath());
    } else {
        // A socket path in an empty folder: nothing is there to connect to.
        useServer(empty.filePath(QStringLiteral("cups.sock")));
    }
    ShownPreview p(3);
    QVERIFY(QTest::qWaitForWindowActive(&p.preview));
    MessageBoxRecorder boxes;
    QVERIFY(!printWithKeys(p.preview));
    // Both cases give the same advice, since to the user they are the same: no printer to choose.
    QCOMPARE(
        boxes.texts(),
        QStringList{QStringLiteral("Nenhuma impressora está instalada. Para guardar o relatório, use \"Salvar PDF\".")});
}

QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"
