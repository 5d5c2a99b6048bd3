#pragma once

#include <QString>

// A small school for the window tests, written with the school schema.
//
// Campuses: 1 "Campus Central" (departments 459..462 and 470), 2 "Campus Norte"
// (department 12 with sub-departments 40 and 41, 50 under 40, and 60 alone),
// 3 "Campus Vazio" (no departments, courses or rooms). School year 2025.
//
// Campus 2 lessons of 2025 (teacher - discipline, weekday, class, room):
//   Bruno Lima  - Cálculo I, Mon 07:30 and Wed 08:20, FIS-1M (course 100, M), S-101  [semester 1]
//   Ana Souza   - Cálculo I, Mon 07:30, FIS-1M, S-101 (a second teacher)           [semester 1]
//   Carla Dias  - Química Geral, Tue 07:30, QUI-2V (course 101, type 1, V), LAB-2   [semester 2]
//   Davi Rocha  - Desenho, Sun 19:00, ART-1N (course 102, N), LAB-2                 [semester 1]
//   Ana Souza   - Química Geral, Sat 08:20, QUI-1M (course 101, type 1, M), LAB-2   [semester 1]
//   Eva Nunes   - Gramática, Mon 07:30, teaches at campus 1                          [semester 1]
//   Bruno Lima  - Cálculo I in 2024 (another year)
namespace SchoolFixture {

constexpr int year = 2025;

// Writes the database at path; returns the connection string for it. Fails the test on error.
QString write(const QString& path);

// Data rows of what each campus lists: columns campus, departments, rooms and classes.
void addCampusListRows();

}  // namespace SchoolFixture
