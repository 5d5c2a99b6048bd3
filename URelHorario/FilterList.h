#pragma once

// The lookup lists of the optional filters, in the order of the timetable statement's lines.
enum class FilterList { Department, Teacher, Course, Discipline, Class, Room };
