#pragma once

class QPagedPaintDevice;
class QString;
class Report;
class ReportRun;

// Paints pages first..last (0-based, clamped to the run; last -1 for the end) of a run onto a
// paged device (a PDF writer or a printer), with the fills its detail lines had when printed.
void paintRun(const Report& report, const ReportRun& run, QPagedPaintDevice& device, int first = 0, int last = -1);

// Runs the report onto a paged device, pages first..last as paintRun takes them. The detail
// band is printed anew for the rows of those pages. A failing pipeline throws before the
// device is touched.
void printPages(Report& report, QPagedPaintDevice& device, int first = 0, int last = -1);

// Every page of a run as a PDF file, written whole, then renamed over the name, as the
// exports are.
void writeRunPdf(const Report& report, const ReportRun& run, const QString& path);

// Gives the device the report's paper, orientation and a full-page origin.
void applyPageSetup(const Report& report, QPagedPaintDevice& device);
