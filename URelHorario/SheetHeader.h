#pragma once

#include <QString>

// What the attendance sheet's header says: the campus, the date, the shift and, when the
// department filter is on, the department.
struct SheetHeader {
    QString campus;
    QString date;  // dd/MM/yyyy
    QString shift;
    bool departmentShown = false;
    QString department;
};
