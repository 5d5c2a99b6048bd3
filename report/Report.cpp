#include "Report.h"

#include "Error.h"

Report::Report(DataSource* dataSource, QObject* parent) : QObject(parent), dataSource_(dataSource) {}

Report::~Report() = default;

void Report::setBands(ReportBand header, ReportBand detail, ReportBand footer)
{
    header_ = std::move(header);
    detail_ = std::move(detail);
    footer_ = std::move(footer);
}

ReportLabel& Report::label(const QString& name)
{
    for (ReportBand* b : {&header_, &detail_, &footer_})
        for (ReportLabel& l : b->labels())
            if (l.name() == name)
                return l;
    throw Error(QStringLiteral("%1: label '%2' not found").arg(objectName(), name));
}

ReportRegion& Report::region(const QString& name)
{
    for (ReportBand* b : {&header_, &detail_, &footer_})
        for (ReportRegion& r : b->regions())
            if (r.name() == name)
                return r;
    throw Error(QStringLiteral("%1: region '%2' not found").arg(objectName(), name));
}

ReportBand& Report::band(const QString& name)
{
    for (ReportBand* b : {&header_, &detail_, &footer_})
        if (b->name() == name)
            return *b;
    throw Error(QStringLiteral("%1: band '%2' not found").arg(objectName(), name));
}

void Report::print(QWidget* parent)
{
    Q_UNUSED(parent);
    // Stub: the renderer follows.
}

void Report::writePdf(const QString& path)
{
    Q_UNUSED(path);
    // Stub: the renderer follows.
}
