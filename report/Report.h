#pragma once

#include "PageSetup.h"
#include "ReportBand.h"

#include <QObject>
#include <QString>

class DataSource;
class QWidget;

// A banded report: a page header on every page, a detail band once per row of the
// data pipeline, and a page footer on every page. Header and footer hold labels and lines;
// the detail band holds regions with data texts and lines. A report without rows is one
// blank page.
//
// Output device. With Screen (the default) print() opens the modal preview, which paints
// pages on demand and prints or saves them as PDF from its toolbar. With PdfFile print()
// writes the PDF file set by setOutputFile() instead: the same run, without a window
// (used where no one can close a preview, as in tests).
//
// Each run calls the detail band's before-print event once per row, in order. The
// preview runs the report once when it opens and keeps the region fills that run left on
// each line, so paging and zooming repaint the same lines; printing or saving from the
// preview is a new run that prints the detail band anew.
class Report : public QObject {
    Q_OBJECT

public:
    enum class OutputDevice { Screen, PdfFile };

    explicit Report(DataSource* dataSource, QObject* parent = nullptr);
    ~Report() override;

    PageSetup& pageSetup() { return pageSetup_; }
    const PageSetup& pageSetup() const { return pageSetup_; }
    ReportBand& headerBand() { return header_; }
    ReportBand& detailBand() { return detail_; }
    ReportBand& footerBand() { return footer_; }
    const ReportBand& headerBand() const { return header_; }
    const ReportBand& detailBand() const { return detail_; }
    const ReportBand& footerBand() const { return footer_; }
    DataSource* dataSource() const { return dataSource_; }

    // Objects by name; an unknown name throws Error.
    ReportLabel& label(const QString& name);
    ReportRegion& region(const QString& name);
    ReportBand& band(const QString& name);

    void setOutputDevice(OutputDevice device) { device_ = device; }
    OutputDevice outputDevice() const { return device_; }
    void setOutputFile(const QString& path) { outputFile_ = path; }
    const QString& outputFile() const { return outputFile_; }

    // Runs the report on its output device; with Screen, returns when the preview closes.
    void print(QWidget* parent);
    // Runs the report into a PDF file.
    void writePdf(const QString& path);

protected:
    void setBands(ReportBand header, ReportBand detail, ReportBand footer);

private:
    DataSource* dataSource_;
    PageSetup pageSetup_;
    ReportBand header_{QStringLiteral("header"), 0};
    ReportBand detail_{QStringLiteral("detail"), 0};
    ReportBand footer_{QStringLiteral("footer"), 0};
    OutputDevice device_ = OutputDevice::Screen;
    QString outputFile_;
};
