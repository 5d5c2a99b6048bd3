#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Statements of the filter lookup lists, one clause per line. A restriction passed
// as std::nullopt is left out; spliced codes are checked (Error when bad).
namespace LookupStatements {

QStringList campusList();
QStringList departmentList(const QString& campusCode);
QStringList subDepartments();
QStringList courseList(const std::optional<QString>& departments);
QStringList teacherList(const std::optional<QString>& departments);
QStringList disciplineList();
QStringList classList(const QString& campusCode, const std::optional<QString>& courseCode);
QStringList roomList();

}  // namespace LookupStatements
