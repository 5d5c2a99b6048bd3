#pragma once

#include "PageSetup.h"
#include "ReportBand.h"

#include <QObject>
#include <QString>

class DataSource;

// A banded report: a page header on every page, a detail band once per row of the
// data pipeline, and a page footer on every page. Header and footer hold labels and lines;
// the detail band holds regions with data texts and lines. A report without rows is one
// blank page.
//
// The report is the layout and its data only; it shows nothing. Its screen preview is a
// ReportPreview made over it (the window's "Imprimir" makes one), which runs it, pages and
// zooms, and prints or saves it as PDF.
//
// Each run calls the detail band's before-print event once per row, in order.
class Report : public QObject {
    Q_OBJECT

public:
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
};
