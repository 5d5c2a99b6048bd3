/*
 * Shows a run of the report page by page in a modal dialog, with a toolbar to page, zoom, print
 * and save. The run is made and its detail rows printed once, in the constructor, and the page
 * view paints from it. The current page and zoom live in the view and the fit mode here; each
 * change goes through showPage, setZoom or setFit, which end in syncControls to bring the toolbar
 * into line. Printing and saving do not use this run: each runs the report again.
 */
#include "ReportPreview.h"

#include "Guard.h"
#include "KeyToolTip.h"
#include "PageOutput.h"
#include "PageView.h"
#include "PreviewFit.h"
#include "PrintSpooler.h"
#include "Report.h"
#include "ReportRun.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// In per cent and in ascending order, which zoomStep relies on; its first and last entries match
// the limits below.
const int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 4.0;

// A toolbar command: the theme's icon, else the style's (where one fits), else its short text.
QAction* addToolAction(QToolBar* bar, const char* icon, int stylePixmap, const QString& text, const QString& shortText,
                       const QKeySequence& key)
{
    QIcon i = QIcon::fromTheme(QString::fromLatin1(icon));
    if (i.isNull() && stylePixmap >= 0)
        i = bar->style()->standardIcon(QStyle::StandardPixmap(stylePixmap));
    QAction* a = bar->addAction(i, text);
    // The short text is what a button shows when no icon was found.
    a->setIconText(shortText);
    a->setShortcut(key);
    a->setToolTip(keyToolTip(text, key));
    return a;
}

// Negative, so addToolAction skips the style's icon and falls back to the short text.
constexpr int kNoStyleIcon = -1;

}  // namespace

ReportPreview::ReportPreview(Report& report, QWidget* parent)
    : QDialog(parent), report_(report), run_(std::make_unique<ReportRun>(report))
{
    // Prints the detail band for all rows now, so that any page can be painted later with the
    // fills its rows were given.
    run_->printDetails(0, run_->pagination().rowCount());

    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Visualização da impressão - %1").arg(report.pageSetup().printJobName));
    setModal(true);
    setSizeGripEnabled(true);

    view_ = new PageView(report, *run_);
    view_->setObjectName(QStringLiteral("PageView"));
    view_->setAccessibleName(QStringLiteral("Página"));
    area_ = new QScrollArea;
    area_->setObjectName(QStringLiteral("PageArea"));
    area_->setBackgroundRole(QPalette::Dark);
    area_->setAlignment(Qt::AlignCenter);
    area_->setWidget(view_);
    area_->installEventFilter(this);  // the area, not its viewport: scroll bars do not resize it

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Needs the layout, which it adds the bar to, and the run, for the page count. Called before
    // the area is added, so the bar sits above it.
    buildToolBar();
    layout->addWidget(area_, 1);

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 1024);
    // At most nine tenths of the screen: 1280 x 1024 gives 1152 x 900.
    resize(std::min(1200, screen.width() * 9 / 10), std::min(900, screen.height() * 9 / 10));
    syncControls();
}

// The run goes before the child widgets do, while the view still refers to it; nothing may use the
// run from the view's destruction.
ReportPreview::~ReportPreview() = default;

void ReportPreview::buildToolBar()
{
    auto* bar = toolBar_ = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setAccessibleName(QStringLiteral("Barra de ferramentas da visualização"));
    layout()->addWidget(bar);

    QAction* print = addToolAction(bar, "document-print", kNoStyleIcon, QStringLiteral("Imprimir"),
                                   QStringLiteral("Imprimir"), QKeySequence::Print);
    print->setObjectName(QStringLiteral("actionImprimir"));
    connectGuarded(print, &QAction::triggered, this, &ReportPreview::printClicked);
    QAction* save = addToolAction(bar, "document-save-as", kNoStyleIcon, QStringLiteral("Salvar como PDF"),
                                  QStringLiteral("Salvar PDF"), QKeySequence::Save);
    save->setObjectName(QStringLiteral("actionSalvarPdf"));
    connectGuarded(save, &QAction::triggered, this, &ReportPreview::saveClicked);
    bar->addSeparator();

    first_ = addToolAction(bar, "go-first", QStyle::SP_MediaSkipBackward, QStringLiteral("Primeira página"),
                           QStringLiteral("Primeira"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    first_->setObjectName(QStringLiteral("actionPrimeiraPagina"));
    previous_ = addToolAction(bar, "go-previous", QStyle::SP_ArrowBack, QStringLiteral("Página anterior"),
                              QStringLiteral("Anterior"), QKeySequence(Qt::Key_PageUp));
    previous_->setObjectName(QStringLiteral("actionPaginaAnterior"));
    pageBox_ = new QSpinBox;
    pageBox_->setObjectName(QStringLiteral("PageNumber"));
    pageBox_->setAccessibleName(QStringLiteral("Página"));
    pageBox_->setAccessibleDescription(QStringLiteral("Página"));
    // The box counts from 1 and the view from 0; showPage and syncControls are given the
    // difference.
    pageBox_->setRange(1, pageCount());
    pageBox_->setPrefix(QStringLiteral("Página "));
    pageBox_->setSuffix(QStringLiteral(" de %1").arg(pageCount()));
    // Reports a typed number when it is finished, not at each digit: typing 12 does not show page
    // 1 on the way.
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    next_ = addToolAction(bar, "go-next", QStyle::SP_ArrowForward, QStringLiteral("Próxima página"),
                          QStringLiteral("Próxima"), QKeySequence(Qt::Key_PageDown));
    next_->setObjectName(QStringLiteral("actionProximaPagina"));
    last_ = addToolAction(bar, "go-last", QStyle::SP_MediaSkipForward, QStringLiteral("Última página"),
                          QStringLiteral("Última"), QKeySequence(Qt::CTRL | Qt::Key_End));
    last_->setObjectName(QStringLiteral("actionUltimaPagina"));
    connect(first_, &QAction::triggered, this, [this] { showPage(0); });
    connect(previous_, &QAction::triggered, this, [this] { showPage(currentPage() - 1); });
    connect(next_, &QAction::triggered, this, [this] { showPage(currentPage() + 1); });
    connect(last_, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int n) { showPage(n - 1); });
    bar->addSeparator();

    fitWidth_ = addToolAction(bar, "zoom-fit-width", kNoStyleIcon, QStringLiteral("Ajustar à largura"),
                              QStringLiteral("Largura"), {});
    fitPage_ = addToolAction(bar, "zoom-fit-best", kNoStyleIcon, QStringLiteral("Página inteira"), QStringLiteral("Inteira"),
                             {});
    fitWidth_->setObjectName(QStringLiteral("actionAjustarLargura"));
    fitPage_->setObjectName(QStringLiteral("actionPaginaInteira"));
    fitWidth_->setCheckable(true);
    fitPage_->setCheckable(true);
    // Connected to triggered, which setChecked in syncControls does not emit. A click on the mode
    // already in force unchecks the button, and syncControls checks it again.
    connect(fitWidth_, &QAction::triggered, this, [this] { setFit(Fit::Width); });
    connect(fitPage_, &QAction::triggered, this, [this] { setFit(Fit::Page); });
    QAction* out = addToolAction(bar, "zoom-out", kNoStyleIcon, QStringLiteral("Reduzir"), QStringLiteral("−"),
                                 QKeySequence::ZoomOut);
    out->setObjectName(QStringLiteral("actionReduzir"));
    zoomBox_ = new QComboBox;
    zoomBox_->setObjectName(QStringLiteral("Zoom"));
    zoomBox_->setAccessibleName(QStringLiteral("Zoom"));
    zoomBox_->setAccessibleDescription(QStringLiteral("Zoom"));
    zoomBox_->setEditable(true);
    // A typed zoom such as 85% is applied but not added to the list.
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    for (int z : kZoomSteps)
        zoomBox_->addItem(QStringLiteral("%1%").arg(z));
    bar->addWidget(zoomBox_);
    QAction* in = addToolAction(bar, "zoom-in", kNoStyleIcon, QStringLiteral("Ampliar"), QStringLiteral("+"),
                                QKeySequence::ZoomIn);
    in->setObjectName(QStringLiteral("actionAmpliar"));
    connect(out, &QAction::triggered, this, [this] { zoomStep(-1); });
    connect(in, &QAction::triggered, this, [this] { zoomStep(+1); });
    connect(zoomBox_, &QComboBox::textActivated, this, &ReportPreview::applyZoomText);
    // Typed text that matches no entry activates none, so Enter is taken from the line edit as
    // well. For a matching entry both signals may come, and the second sets the same zoom again.
    connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { applyZoomText(zoomBox_->lineEdit()->text()); });
    bar->addSeparator();

    QAction* close = addToolAction(bar, "window-close", kNoStyleIcon, QStringLiteral("Fechar"), QStringLiteral("Fechar"),
                                   {});
    close->setObjectName(QStringLiteral("actionFechar"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    // A filter sees just the events of the object it is installed on, so the inner widgets get it
    // too. This comes after setEditable, which makes the zoom box's line edit.
    for (QWidget* w : {static_cast<QWidget*>(pageBox_), static_cast<QWidget*>(zoomBox_)}) {
        w->installEventFilter(this);
        for (QWidget* inner : w->findChildren<QWidget*>())
            inner->installEventFilter(this);
    }
}

int ReportPreview::pageCount() const
{
    return run_->pagination().pageCount();
}

int ReportPreview::currentPage() const
{
    return view_->page();
}

void ReportPreview::setCurrentPage(int page)
{
    showPage(page);
}

double ReportPreview::zoom() const
{
    return view_->zoom();
}

// A zoom chosen by hand ends the fit mode, so a later resize leaves it alone. applyFit sets the
// view's zoom directly, since coming through here would clear the mode.
void ReportPreview::setZoom(double zoom)
{
    fit_ = Fit::None;
    view_->setZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
    syncControls();
}

// The mode is stored first because applyFit reads it. Fit::None keeps the zoom as it stands.
void ReportPreview::setFit(Fit fit)
{
    fit_ = fit;
    applyFit();
    syncControls();
}

QString ReportPreview::pageText() const
{
    return QStringLiteral("Página %1 de %2").arg(currentPage() + 1).arg(pageCount());
}

// Takes any number and clamps it to the run, so callers may pass the current page plus or minus
// one. The view goes back to the top of the page.
void ReportPreview::showPage(int page)
{
    view_->setPage(std::clamp(page, 0, pageCount() - 1));
    area_->verticalScrollBar()->setValue(0);
    syncControls();
}

void ReportPreview::applyFit()
{
    if (fit_ == Fit::None)
        return;
    // The room without scroll bars: what the fit gives does not depend on the bars it brings.
    const QSize room = area_->contentsRect().size();
    const QSizeF paper = view_->paperSize();
    const double z = fit_ == Fit::Page ? PreviewFit::page(paper, room, PageView::kBorder)
                                       : PreviewFit::width(paper, room, PageView::kBorder, scrollBarExtent());
    // In a very small area the fit can come out as 0; the clamp makes it 0.1, and the page is then
    // larger than the room.
    view_->setZoom(std::clamp(z, kMinZoom, kMaxZoom));
}

// What a vertical scroll bar takes from the area's width.
int ReportPreview::scrollBarExtent() const
{
    int extent = area_->verticalScrollBar()->sizeHint().width();
    // Styles that draw the frame around the contents alone set the bar apart from it, and that gap
    // takes width too.
    if (area_->style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, area_))
        extent += area_->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, area_);
    return extent;
}

// Goes to the nearest step above or below the zoom: from 85 % up to 100 or down to 75. Past either
// end it stays at the outermost step.
void ReportPreview::zoomStep(int direction)
{
    // Compared in whole per cent, so a fitted zoom of 100.3 % counts as 100 and the next step up
    // is 125.
    const int now = int(std::lround(zoom() * 100));
    int target = direction > 0 ? kZoomSteps[std::size(kZoomSteps) - 1] : kZoomSteps[0];
    for (int z : kZoomSteps) {
        if (direction > 0 && z > now) {
            target = z;
            break;
        }
        // No break here: the steps ascend, so the last one below the zoom is the nearest.
        if (direction < 0 && z < now)
            target = z;
    }
    setZoom(target / 100.0);
}

// Reads the number in the user's locale, with or without the per cent sign. Text that is no
// number, or not above zero, is replaced by the zoom in force; 900 is taken and clamped to 400 by
// setZoom.
void ReportPreview::applyZoomText(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = QLocale().toDouble(digits.trimmed(), &ok);
    if (ok && percent > 0)
        setZoom(percent / 100.0);
    else
        syncControls();
}

// Brings the toolbar into line with the view and the fit mode, and changes neither of them.
void ReportPreview::syncControls()
{
    const int page = currentPage();
    const int pages = pageCount();
    first_->setEnabled(page > 0);
    previous_->setEnabled(page > 0);
    next_->setEnabled(page < pages - 1);
    last_->setEnabled(page < pages - 1);
    {
        // Without the blocker a new value would come back through valueChanged into showPage.
        const QSignalBlocker block(pageBox_);
        pageBox_->setValue(page + 1);
    }
    pageBox_->setAccessibleDescription(pageText());
    fitWidth_->setChecked(fit_ == Fit::Width);
    fitPage_->setChecked(fit_ == Fit::Page);
    const QSignalBlocker block(zoomBox_);
    // Shown rounded: a zoom of 0.875 reads 88%.
    zoomBox_->setEditText(QStringLiteral("%1%").arg(std::lround(zoom() * 100)));
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The page and zoom boxes' line edits would keep Ctrl+Home and Ctrl+End for themselves.
    if (event->type() == QEvent::ShortcutOverride && isToolBarKey(*static_cast<QKeyEvent*>(event))) {
        // Returning true keeps the key from the box, and leaving the event unaccepted lets Qt go
        // on to match it as a shortcut.
        event->ignore();
        return true;
    }
    // The area has its new size by the time the event arrives, so applyFit measures the right
    // room.
    if (watched == area_ && event->type() == QEvent::Resize && fit_ != Fit::None) {
        applyFit();
        syncControls();
    }
    return QDialog::eventFilter(watched, event);
}

// Disabled actions do not count: on the first page Ctrl+Home is left to the box that has the
// focus.
bool ReportPreview::isToolBarKey(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* a : toolBar_->actions())
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed)
            return true;
    return false;
}

void ReportPreview::printOn(QPrinter& printer)
{
    // Set again although printClicked did so, because the dialog may have changed the printer or
    // its paper.
    printer.setFullPage(true);
    applyPageSetup(report_, printer);
    int first = 0;
    int last = -1;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        // The printer counts pages from 1: 2 to 4 becomes 1..3. With no range set, 0 to 0 becomes
        // -1 and -1, which printPages takes as the whole report.
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
        break;
    case QPrinter::CurrentPage:
        first = last = currentPage();
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    printPages(report_, printer, first, last);
    // A job that goes to a file never reaches the spooler, and the status checked would belong to
    // some earlier request.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty())
        PrintSpooler::checkJob(printer.printerName());
}

// Writes a fresh run, not the one on screen, so the detail band's before-print handler is called
// again for each row.
void ReportPreview::savePdf(const QString& path)
{
    report_.writePdf(path);
}

// Checks the server, lets the user choose printer and pages, then prints. Throws Error before any
// dialog opens when there is no printer to offer.
void ReportPreview::printClicked()
{
    PrintSpooler::requirePrinter();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.pageSetup().printJobName);
    printer.setFullPage(true);
    // Set before the dialog is made, so it starts from the report's paper and orientation.
    applyPageSetup(report_, printer);
    QPrintDialog dialog(&printer, this);
    // These two options offer the choices that printOn turns into a page range.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(printer);
}

void ReportPreview::saveClicked()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como PDF"),
                                                report_.pageSetup().printJobName + QStringLiteral(".pdf"),
                                                QStringLiteral("Documentos PDF (*.pdf)"));
    // The path is empty when the user cancels.
    if (path.isEmpty())
        return;
    // A name without a suffix gets one, vendas becoming vendas.pdf; vendas.txt is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    savePdf(path);
}
