/*
 * Builds the fixed layout of the attendance sheet: a header band of captions and rules, a detail
 * band whose single region holds the data fields, and a footer band that only takes up height. The
 * two helper functions return finished bands, which the constructor hands to setBands together.
 * Positions are plain numbers, so a column moved in one band must be moved in the other as well.
 */
#include "AttendanceSheet.h"

namespace {

const QString kArial = QStringLiteral("Arial");

ReportFont regular(double pt)
{
    return {kArial, pt, false};
}
ReportFont bold(double pt)
{
    return {kArial, pt, true};
}

ReportBand pageHeader()
{
    ReportBand band(QStringLiteral("ppHeaderBand1"), 32279);
    // Captions are decoded as UTF-8 because some carry accents, such as 'Horário'; object names
    // are plain ASCII.
    const auto label = [&band](const char* name, const char* caption, ReportFont font, int left, int top, int height) {
        band.addLabel(
            ReportLabel(QString::fromLatin1(name), QString::fromUtf8(caption), std::move(font), left, top, height));
    };
    label("ppLabel1", "MARVENTO", regular(10), 5556, 794, 4022);
    label("ppLabel10", "FOLHA DE PONTO DOS PROFESSORES", regular(10), 5556, 5821, 4022);
    label("ppLabel9", "Local:", regular(10), 6350, 14023, 4022);
    // Labels with an empty caption are filled in later by looking them up by name, so these names
    // must not change.
    label("ppLabelNomeCampus", "", bold(10), 17198, 14023, 4191);
    label("ppLabelDepartamento1", "Departamento:", regular(10), 129911, 14817, 4233);
    label("ppLabelDepartamento2", "", bold(10), 154517, 14817, 4233);
    label("ppLabel2", "Data:", regular(10), 5821, 20108, 3969);
    label("pplbData", "", bold(10), 16140, 19844, 4233);
    label("ppLabel8", "Turno:", regular(10), 141552, 20108, 3969);
    label("pplbTurno", "", bold(10), 154517, 19844, 4233);
    // This rule and ppLine3 frame the column titles: those at 26458 with height 4191 end at 30649,
    // above the second rule at 31750.
    band.addLine(ReportLine(QStringLiteral("ppLine2"), ReportLine::Position::Top, 0.75, {0, 24606, 284163, 265}));
    label("ppLabel3", "Nome ", bold(10), 3440, 26458, 4191);
    label("ppLabel4", "Disciplina", bold(10), 74613, 26458, 4191);
    label("ppLabel5", "Turma", bold(10), 124884, 26458, 4233);
    label("ppLabel6", "Horário", bold(10), 159544, 26458, 4191);
    label("ppLabel12", "Sala", bold(10), 179123, 26194, 4233);
    label("ppLabel7", "ASSINATURA", bold(10), 232040, 26458, 4191);
    band.addLine(ReportLine(QStringLiteral("ppLine3"), ReportLine::Position::Top, 0.75, {0, 31750, 284163, 265}));
    return band;
}

// Lays out one detail line. Each box is left, top, width and height, and ends before the next
// column starts: the name ends at 2381 + 69586 = 71967, the subject begins at 75142.
ReportBand detailLines()
{
    ReportBand band(QStringLiteral("ppDetailBand1"), 8467);
    ReportRegion region(QStringLiteral("ppRegion1"), {0, 0, 284163, 8467});
    const auto text = [&region](const char* name, const char* field, LayoutRect box) {
        region.addText(ReportDBText(QString::fromLatin1(name), QString::fromLatin1(field), regular(8), box));
    };
    text("ppDBText1", "NOME_PESSOA", {2381, 2381, 69586, 3260});
    text("ppDBText2", "DESC_DISCIPLINA", {75142, 2381, 46567, 3260});
    text("ppDBText3", "SIGLA_TURMA", {124884, 2381, 31221, 3175});
    text("ppDBText4", "HORA_INICIO", {159279, 2381, 17198, 3260});
    text("ppDBText5", "SIGLA_SALA", {179123, 2381, 21167, 3260});
    // The signature column has no field, only a line to sign on. It ends at 202142 + 80963 =
    // 283105, inside the region's width of 284163.
    region.addLine(ReportLine(QStringLiteral("ppLine1"), ReportLine::Position::Bottom, 0.75, {202142, 4763, 80963, 2381}));
    // The region is moved away here, so its texts and line must be added before this point.
    band.addRegion(std::move(region));
    return band;
}

}  // namespace

AttendanceSheet::AttendanceSheet(DataSource* dsHorarios, QObject* parent) : Report(dsHorarios, parent)
{
    setObjectName(QStringLiteral("ppReportHorarios"));
    setBands(pageHeader(), detailLines(), ReportBand(QStringLiteral("ppFooterBand1"), 6879));
}
