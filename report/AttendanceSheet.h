#pragma once

#include "Report.h"

class DataSource;

// The teachers' attendance sheet ppReportHorarios over the timetable data source
// (DSHorarios): "FOLHA DE PONTO DOS PROFESSORES", A4 landscape, 18 lines a page.
//
// Header objects by name: label("ppLabelNomeCampus"), label("pplbData"), label("pplbTurno"),
// label("ppLabelDepartamento1"), label("ppLabelDepartamento2"), ... (setCaption, setVisible).
// The detail band band("ppDetailBand1") holds the region region("ppRegion1"), filled white
// at first; its before-print event is set with band("ppDetailBand1").setBeforePrint(...).
// The object's name is "ppReportHorarios", so it can be found as a child of its owner.
class AttendanceSheet : public Report {
    Q_OBJECT

public:
    explicit AttendanceSheet(DataSource* dsHorarios, QObject* parent = nullptr);
};
