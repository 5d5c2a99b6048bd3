#pragma once

// CONTRACT (filled in by the report's owner): the layout ppReportHorarios.
//
// class AttendanceSheet {
// public:
//     explicit AttendanceSheet(DataSource* dsHorarios);
//     // Header objects by their names: ppLabelNomeCampus, pplbData, pplbTurno,
//     // ppLabelDepartamento1, ppLabelDepartamento2, ...
//     ReportLabel& label(const QString& objectName);   // setCaption(QString), setVisible(bool)
//     void print(QWidget* parent);                     // runs the report: modal preview
//     void writePdf(const QString& path);              // same painting, to a PDF
// };
