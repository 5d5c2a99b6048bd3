#pragma once

#include "FilterList.h"

#include <QChar>
#include <QString>
#include <optional>

// What the window's filter controls hold, as plain values: the check boxes of the optional
// filters, the year and semester as typed, the weekday and the shift.
struct FilterControls {
    bool department = false;
    bool course = false;
    bool teacher = false;
    bool discipline = false;
    bool classes = false;
    bool room = false;
    QString year;
    QString semester;
    std::optional<int> weekday;  // 1 = Sunday .. 7 = Saturday; absent for "Todos os dias"
    std::optional<QChar> shift;  // M, V or N; absent for "TODOS"

    bool& checked(FilterList list)
    {
        switch (list) {
        case FilterList::Department:
            return department;
        case FilterList::Course:
            return course;
        case FilterList::Teacher:
            return teacher;
        case FilterList::Discipline:
            return discipline;
        case FilterList::Class:
            return classes;
        case FilterList::Room:
            return room;
        }
        return room;
    }
};
