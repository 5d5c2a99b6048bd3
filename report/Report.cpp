/*
 * Holds the layout's bands, finds their objects by name, and runs the report into a PDF.
 */
#include "Report.h"

#include "Error.h"
#include "PageOutput.h"
#include "ReportRun.h"

Report::Report(DataSource* dataSource, QObject* parent) : QObject(parent), dataSource_(dataSource) {}

Report::~Report() = default;

// Replaces the bands whole: references to labels and regions taken earlier are no longer valid.
void Report::setBands(ReportBand header, ReportBand detail, ReportBand footer)
{
    header_ = std::move(header);
    detail_ = std::move(detail);
    footer_ = std::move(footer);
}

// Looks through header, detail and footer in that order; of two labels with the same name the
// first is returned.
ReportLabel& Report::label(const QString& name)
{
    for (ReportBand* b : {&header_, &detail_, &footer_})
        for (ReportLabel& l : b->labels())
            if (l.name() == name)
                return l;
    throw Error(QStringLiteral("%1: rótulo '%2' não encontrado").arg(objectName(), name));
}

ReportRegion& Report::region(const QString& name)
{
    for (ReportBand* b : {&header_, &detail_, &footer_})
        for (ReportRegion& r : b->regions())
            if (r.name() == name)
                return r;
    throw Error(QStringLiteral("%1: região '%2' não encontrada").arg(objectName(), name));
}

ReportBand& Report::band(const QString& name)
{
    for (ReportBand* b : {&header_, &detail_, &footer_})
        if (b->name() == name)
            return *b;
    throw Error(QStringLiteral("%1: faixa '%2' não encontrada").arg(objectName(), name));
}

void Report::writePdf(const QString& path)
{
    ReportRun run(*this);
    // The detail rows are printed before painting, because the painter reads the fills this leaves
    // in the run.
    run.printDetails(0, run.pagination().rowCount());
    writeRunPdf(*this, run, path);
}
