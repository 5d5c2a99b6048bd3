#pragma once

class QPagedPaintDevice;
class Report;

// Runs the report onto a paged device (a PDF writer or a printer), pages first..last
// (0-based, clamped to the report; last -1 for the end). The detail band is printed anew
// for the rows of those pages. A failing pipeline throws before the device is touched.
void printPages(Report& report, QPagedPaintDevice& device, int first = 0, int last = -1);

// Gives the device the report's paper, orientation and a full-page origin.
void applyPageSetup(const Report& report, QPagedPaintDevice& device);
