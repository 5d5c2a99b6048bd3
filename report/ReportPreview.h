#pragma once

#include <QDialog>
#include <memory>

class PageView;
class QAction;
class QComboBox;
class QKeyEvent;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class Report;
class ReportRun;

// The modal screen preview of a report, made over it by whoever shows it. It runs the report
// once when it opens, printing the detail band for every row, and paints the page shown on
// demand from that run, so paging and zooming repaint the same lines. Printing and saving as PDF from its toolbar run the
// report anew.
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    enum class Fit { None, Width, Page };

    // A failing pipeline throws before the window is made.
    ReportPreview(Report& report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    int currentPage() const;  // 0-based
    void setCurrentPage(int page);
    double zoom() const;
    void setZoom(double zoom);  // 1.0 is actual size; leaves the fit modes
    Fit fit() const { return fit_; }
    void setFit(Fit fit);
    QString pageText() const;  // "Página N de M"
    // The report shown and the run it opened with, whose fills the pages show.
    const Report& report() const { return report_; }
    const ReportRun& run() const { return *run_; }

    // What the toolbar's print and save commands do once their dialogs have answered;
    // printOn gives the printer the report's paper, prints the pages of its print range and,
    // for a printer of the system, throws Error when the spooler did not take the job.
    // Before its dialog the print command asks the print server with a bound.
    void printOn(QPrinter& printer);
    void savePdf(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void showPage(int page);
    void applyFit();
    int scrollBarExtent() const;
    void zoomStep(int direction);
    void applyZoomText(const QString& text);
    void printClicked();
    void saveClicked();
    void syncControls();
    bool isToolBarKey(const QKeyEvent& key) const;

    Report& report_;
    std::unique_ptr<ReportRun> run_;
    QToolBar* toolBar_ = nullptr;
    PageView* view_ = nullptr;
    QScrollArea* area_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QAction* fitWidth_ = nullptr;
    QAction* fitPage_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    Fit fit_ = Fit::Width;
};
