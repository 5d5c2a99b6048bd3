#pragma once

#include "FieldType.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The filter state that the timetable query reads. An optional filter is present
// when its check box is checked; its value is the key text of its list's current row.
struct TimetableFilters {
    QString campus;  // COD_INSTITUICAO of the campus list's row, e.g. "-1"
    std::optional<QString> departments;  // ListaDepartamentos, e.g. "12,40,41"
    std::optional<int> weekday;  // 1 = Sunday .. 7 = Saturday; absent for "Todos os dias"
    std::optional<QString> teacher;
    std::optional<QString> course;
    std::optional<QString> discipline;
    std::optional<QString> classCode;  // the only quoted value
    std::optional<QString> room;
    std::optional<QChar> shift;  // M, V or N; absent for "TODOS"
};

// The timetable statement, one clause per line, with the parameters :ANO and
// :SEMESTRE. Spliced codes are checked; a bad one throws Error.
QStringList buildTimetableStatement(const TimetableFilters& filters);

// The fields of the timetable row that the statement fills, in order.
std::vector<FieldDef> timetableFields();
