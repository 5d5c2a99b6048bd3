/*
 * Drives the report preview as a user would, by its actions, boxes and keys, and checks what it
 * shows, prints and saves. Widgets and commands are found by object name, so renaming one in the
 * preview breaks these tests. Shades are read from the view's own painting and from rendered PDFs
 * in the same letters, which lets screen and paper be compared. Each test that opens a preview
 * builds its own database and sheet first, because the region's fill carries over from one
 * printing of a sheet to the next.
 */
#include "AttendanceSheet.h"
#include "DetailShading.h"
#include "MessageBoxRecorder.h"
#include "PageView.h"
#include "PdfProbe.h"
#include "PreviewFit.h"
#include "ReportPreview.h"
#include "SheetFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

QAction* action(ReportPreview& p, const char* name)
{
    return p.findChild<QAction*>(QString::fromLatin1(name));
}

// The fill of each detail line of the page shown, read from the view's own painting.
QString shownShades(ReportPreview& preview, int lines)
{
    auto* view = preview.findChild<PageView*>(QStringLiteral("PageView"));
    const QImage img = view->grab().toImage();
    QString out;
    for (int i = 0; i < lines; ++i) {
        const double microns[2] = {6350 + 1000, 6350.0 + 32279 + i * 8467 + 1000};
        const QPoint at(PageView::kBorder + int(microns[0] * view->logicalDpiX() / 25400.0 * view->zoom()),
                        PageView::kBorder + int(microns[1] * view->logicalDpiY() / 25400.0 * view->zoom()));
        // The grabbed image has physical pixels, so on a scaled screen the logical point must be
        // multiplied by the ratio.
        const QRgb c = img.pixel(at * img.devicePixelRatio());
        out += PdfProbe::shadeLetter(c);
    }
    return out;
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void pagingAndPageText();
    void zoomFitsAndSteps();
    void fitsHoldStill();
    void printFromPreviewPrintsTheDetailBandAnew();
    void printOpensModalPreview();
    void toolTipKeysWorkFromEveryControl_data();
    void toolTipKeysWorkFromEveryControl();
};

void PreviewTest::pagingAndPageText()
{
    // 37 rows at 18 to a page make three pages: 18, 18 and 1.
    SheetFixture fx(37);
    AttendanceSheet sheet(fx.dsHorarios());
    ReportPreview preview(sheet);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"));
    QCOMPARE(preview.pageCount(), 3);
    QCOMPARE(preview.pageText(), QStringLiteral("Página 1 de 3"));
    QCOMPARE(pageBox->text(), QStringLiteral("Página 1 de 3"));
    QVERIFY(!action(preview, "actionPaginaAnterior")->isEnabled());

    action(preview, "actionProximaPagina")->trigger();
    // currentPage() counts from 0, while the text and the box count from 1.
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(pageBox->text(), QStringLiteral("Página 2 de 3"));
    action(preview, "actionUltimaPagina")->trigger();
    QCOMPARE(preview.pageText(), QStringLiteral("Página 3 de 3"));
    QVERIFY(!action(preview, "actionProximaPagina")->isEnabled());
    action(preview, "actionProximaPagina")->trigger();  // stays on the last page
    QCOMPARE(preview.currentPage(), 2);
    // The box's 2 is the page with index 1.
    pageBox->setValue(2);
    QCOMPARE(preview.currentPage(), 1);
    action(preview, "actionPrimeiraPagina")->trigger();
    QCOMPARE(preview.pageText(), QStringLiteral("Página 1 de 3"));
    QVERIFY(!pageBox->accessibleName().isEmpty());
}

void PreviewTest::zoomFitsAndSteps()
{
    SheetFixture fx(3);
    AttendanceSheet sheet(fx.dsHorarios());
    ReportPreview preview(sheet);
    preview.resize(1000, 800);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* view = preview.findChild<PageView*>(QStringLiteral("PageView"));
    auto* area = preview.findChild<QScrollArea*>(QStringLiteral("PageArea"));

    action(preview, "actionPaginaInteira")->trigger();
    QCOMPARE(preview.fit(), ReportPreview::Fit::Page);
    QVERIFY(view->width() <= area->viewport()->width() && view->height() <= area->viewport()->height());
    // One side must fill the viewport to within 2 pixels of rounding; without this a page shown
    // far too small would pass as well.
    QVERIFY(view->width() >= area->viewport()->width() - 2 || view->height() >= area->viewport()->height() - 2);

    action(preview, "actionAjustarLargura")->trigger();
    QCOMPARE(preview.fit(), ReportPreview::Fit::Width);
    QVERIFY(qAbs(view->width() - area->viewport()->width()) <= 2);
    preview.resize(700, 600);  // the fit follows the window
    // The new size may reach the view only after further events, hence the retrying check.
    QTRY_VERIFY(qAbs(view->width() - area->viewport()->width()) <= 2);

    // A zoom set by hand ends the fit, so later resizing does not undo it. From 1.0 one step up
    // gives 1.25, and two steps down give 1.0 and then 0.75.
    preview.setZoom(1.0);
    QCOMPARE(preview.fit(), ReportPreview::Fit::None);
    action(preview, "actionAmpliar")->trigger();
    QCOMPARE(preview.zoom(), 1.25);
    action(preview, "actionReduzir")->trigger();
    action(preview, "actionReduzir")->trigger();
    QCOMPARE(preview.zoom(), 0.75);
    auto* zoomBox = preview.findChild<QComboBox*>(QStringLiteral("Zoom"));
    QCOMPARE(zoomBox->currentText(), QStringLiteral("75%"));
    // The number is typed without a percent sign and must still be taken as 150%.
    zoomBox->lineEdit()->setText(QStringLiteral("150"));
    QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
    QCOMPARE(preview.zoom(), 1.5);
    // The paper's width is rounded up to whole pixels before the border is added on both sides.
    QCOMPARE(view->width(), int(std::ceil(view->paperSize().width() * 1.5)) + 2 * PageView::kBorder);
}

// The scroll bars a fitted page brings leave its zoom as it is, and the fit width never needs
// the horizontal bar: rooms all around the point where the vertical bar comes and goes.
void PreviewTest::fitsHoldStill()
{
    // A4 landscape at 96 dpi, about 1122.5 by 793.7 pixels.
    const QSizeF paper(297 / 25.4 * 96, 210 / 25.4 * 96);
    const int border = PageView::kBorder;
    const int bar = 15;
    for (int width = 300; width <= 4000; width += 37) {
        // The view's height when the page fills the whole width with no vertical bar. A room lower
        // than this needs the bar, the bar narrows the page, and the narrower page may then be low
        // enough to need no bar: that is where a fit could flip back and forth. Rooms up to 40
        // pixels on either side of the edge are tried.
        const int edge = PreviewFit::viewSize(paper, (width - 2 * border) / paper.width(), border).height();
        for (int height = edge - 40; height <= edge + 40; height += 3) {
            const QSize room(width, height);
            const double z = PreviewFit::width(paper, room, border, bar);
            const QSize view = PreviewFit::viewSize(paper, z, border);
            const bool vertical = view.height() > room.height();
            // The bar takes its 15 pixels just when the fitted page is taller than the room.
            const int viewportWidth = room.width() - (vertical ? bar : 0);
            QVERIFY2(view.width() <= viewportWidth, qPrintable(QStringLiteral("%1x%2").arg(width).arg(height)));
            // Either the width is filled to within 2 pixels, or the page is held back because its
            // height already fills the room. The second case is the narrow zone where the full
            // width needs the bar and the reduced width does not.
            QVERIFY(view.width() >= viewportWidth - 2 || view.height() >= room.height() - 1);
            const QSize whole = PreviewFit::viewSize(paper, PreviewFit::page(paper, room, border), border);
            QVERIFY(whole.width() <= room.width() && whole.height() <= room.height());
        }
    }
}

void PreviewTest::printFromPreviewPrintsTheDetailBandAnew()
{
    SheetFixture fx(3);
    AttendanceSheet sheet(fx.dsHorarios());
    int printed = 0;
    ReportRegion& region = sheet.region(QStringLiteral("ppRegion1"));
    ReportBand& detail = sheet.band(QStringLiteral("ppDetailBand1"));
    // Counts the lines printed and applies the real shading rule, so that both the number of
    // printings and their starting colour can be seen.
    detail.setBeforePrint([&] {
        ++printed;
        region.setFill(nextDetailFill(region.fill()));
    });

    ReportPreview preview(sheet);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // By the time the window is up, the three rows have been printed once. The region started
    // white, so the lines are grey, white, grey, and the fill is left grey.
    QCOMPARE(printed, 3);
    QCOMPARE(shownShades(preview, 3), QStringLiteral("GWG"));
    // Repainting and zooming show the same lines; the band is not printed again.
    preview.setZoom(2.0);
    preview.setZoom(0.5);
    QCOMPARE(shownShades(preview, 3), QStringLiteral("GWG"));
    QCOMPARE(printed, 3);

    // The paper copy after a one-page preview with an odd number of lines starts white.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Full page puts the origin at the corner of the paper, from which the sample points are
    // measured.
    printer.setFullPage(true);
    const QString paper = fx.filePath(QStringLiteral("paper.pdf"));
    printer.setOutputFileName(paper);
    preview.printOn(printer);
    // Three more events, so printOn() runs the sheet again instead of replaying the pages on
    // screen. This run begins from the grey left by the preview, hence WGW.
    QCOMPARE(printed, 6);
    QCOMPARE(PdfProbe::pageCount(paper), 1);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(paper, 1, 100), 3, 100), QStringLiteral("WGW"));
    // The view keeps the pages of its first run; the printing for paper does not recolour them.
    QCOMPARE(shownShades(preview, 3), QStringLiteral("GWG"));

    // Saving as PDF from the preview is one more printing.
    const QString saved = fx.filePath(QStringLiteral("saved.pdf"));
    preview.savePdf(saved);
    // The paper copy ended on white, so this third run begins with grey again.
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(saved, 1, 100), 3, 100), QStringLiteral("GWG"));
    const QSizeF size = PdfProbe::pageSize(paper);
    // Nothing here gives the printer an orientation, so the landscape paper has to come from
    // printOn().
    QVERIFY(size.width() > size.height());
}

void PreviewTest::printOpensModalPreview()
{
    SheetFixture fx(19);
    AttendanceSheet sheet(fx.dsHorarios());
    QString seen;
    bool modal = false;
    // exec() blocks until the preview closes, so the checks are queued beforehand and run inside
    // its event loop. Triggering the close action is what lets exec() return.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        modal = preview->isModal();
        seen = preview->pageText();
        preview->findChild<QAction*>(QStringLiteral("actionFechar"))->trigger();
    });
    ReportPreview preview(sheet);  // as the window's "Imprimir" shows it
    preview.exec();  // returns when the preview closes
    QVERIFY(modal);
    // 19 rows are one more than a page holds.
    QCOMPARE(seen, QStringLiteral("Página 1 de 2"));
}

// Every command whose tooltip shows a key, pressed with the focus in each control that can take it.
void PreviewTest::toolTipKeysWorkFromEveryControl_data()
{
    QTest::addColumn<QString>("actionName");
    SheetFixture fx(1);
    AttendanceSheet sheet(fx.dsHorarios());
    ReportPreview preview(sheet);
    // The rows come from the toolbar of a live preview, so a command added there with a shortcut
    // is tested without a change here. Entries without a shortcut, separators among them, are
    // passed over.
    for (QAction* a : preview.findChild<QToolBar*>(QStringLiteral("PreviewToolBar"))->actions()) {
        if (a->shortcut().isEmpty())
            continue;
        QVERIFY2(a->toolTip().contains(a->shortcut().toString(QKeySequence::NativeText)), qPrintable(a->toolTip()));
        QTest::newRow(qPrintable(a->objectName())) << a->objectName();
    }
}

void PreviewTest::toolTipKeysWorkFromEveryControl()
{
    QFETCH(QString, actionName);
    SheetFixture fx(37);
    AttendanceSheet sheet(fx.dsHorarios());
    ReportPreview preview(sheet);
    preview.show();
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    MessageBoxRecorder boxes;
    // A dialog opened by a key blocks inside keyClick(); this timer still fires in the dialog's
    // event loop and rejects it. The preview is a dialog too and must be spared.
    QTimer closeDialogs;  // the print and save keys' dialogs, answered with Cancel
    connect(&closeDialogs, &QTimer::timeout, [&preview] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && d != &preview)
            d->reject();
    });
    closeDialogs.start(20);

    QAction* command = action(preview, qPrintable(actionName));
    const QKeyCombination key = command->shortcut()[0];
    QList<QWidget*> controls;
    // Just the widgets that take the focus themselves count: one with a focus proxy would hand it
    // on, and the check of focusWidget() below would then fail.
    for (QWidget* w : preview.findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            controls << w;
    QVERIFY(controls.size() >= 3);  // the page box, the zoom box, the page area
    for (QWidget* control : controls) {
        // A command that is disabled at its end of the report would ignore its key. The two
        // backward commands therefore start on the last of the three pages, index 2, and the
        // others on the first; the zoom is reset for the same reason.
        const bool backwards = actionName == QLatin1String("actionPrimeiraPagina")
                               || actionName == QLatin1String("actionPaginaAnterior");
        preview.setCurrentPage(backwards ? 2 : 0);
        preview.setZoom(1.0);
        preview.activateWindow();  // back from a dialog
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        control->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control);
        // Made anew for each control and after the resets, so it counts this one key press.
        QSignalSpy triggered(command, &QAction::triggered);
        QTest::keyClick(control, key.key(), key.keyboardModifiers());
        // None means that the control swallowed the key or the shortcut was not matched; more than
        // one would run the command twice.
        QVERIFY2(triggered.count() == 1,
                 qPrintable(QString::fromLatin1(control->metaObject()->className()) + u' ' + control->objectName()));
    }
}

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
