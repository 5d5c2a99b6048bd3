/*
 * Runs the timetable query's lists and commands over a set of datasets that share one connection.
 * An event stores the controls' values in filters_ and then runs steps that close, rebind and
 * reopen the lists depending on what changed, telling the listener as they go. Dependence runs
 * from campus to department, then to courses and teachers, and from the current course row to the
 * classes. The timetable itself is built from the current rows of those lists and opened
 * separately. The campus list has to be open before the steps that read the campus, because they
 * throw otherwise.
 */
#include "TimetableSession.h"

#include "IntegerText.h"
#include "LookupStatements.h"
#include "SessionListener.h"
#include "TimetableStatement.h"

namespace {

// A field of a list's current row as text; empty for a closed or empty list, or a null.
QString currentText(Dataset& list, const QString& field)
{
    if (!list.isOpen() || list.recNo() < 0)
        return {};
    return list.fieldByName(field).asString();
}

}  // namespace

TimetableSession::TimetableSession()
{
    declareFields();
    declareParams();
    // These four statements never change, so later steps only bind parameters and reopen. The
    // department, course, teacher and class lists get a new statement each time they are opened.
    ADOUnidades.setSql(LookupStatements::campusList());
    QryFilhosDepartamentos.setSql(LookupStatements::subDepartments());
    ADODisciplinas.setSql(LookupStatements::disciplineList());
    ADOQrySalas.setSql(LookupStatements::roomList());
    // Until the first "Consultar": the same fields, ANO and SEMESTRE unset, no rows.
    TimetableFilters none;
    none.campus = QStringLiteral("-1");
    ADOQryHorarios.setSql(buildTimetableStatement(none));
}

void TimetableSession::declareFields()
{
    const auto text = [](const char* name, int size) {
        return FieldDef{QString::fromLatin1(name), FieldType::String, size};
    };
    const auto number = [](const char* name, FieldType type) { return FieldDef{QString::fromLatin1(name), type, 0}; };
    ADOUnidades.declareFields({number("COD_INSTITUICAO", FieldType::Integer), text("DESC_INSTITUICAO", 50)});
    ADOQryDepartamentos.declareFields({number("COD_DEPARTAMENTO", FieldType::SmallInt), text("DESC_DEPARTAMENTO", 100)});
    ADOCursos.declareFields({number("COD_CURSO", FieldType::Integer), text("DESC_CURSO", 120), text("DESC_HISTORICO", 120)});
    ADOQryProfessor.declareFields({number("COD_PROFESSOR", FieldType::Integer),
                                   number("COD_INSTITUICAO", FieldType::Integer), text("NOME_PESSOA", 70),
                                   text("MATR_SIAPE", 20)});
    ADODisciplinas.declareFields({number("COD_DISCIPLINA", FieldType::Integer), text("DESC_DISCIPLINA", 255)});
    ADOQryHorarios.declareFields(timetableFields());
}

// Parameters not named here travel as integers.
void TimetableSession::declareParams()
{
    // Both parameters carry the same department code; Departamentos_do_Departamento binds them
    // together.
    QryFilhosDepartamentos.declareParam(QStringLiteral("COD_DEPARTAMENTO1"), FieldType::SmallInt);
    QryFilhosDepartamentos.declareParam(QStringLiteral("COD_DEPARTAMENTO2"), FieldType::SmallInt);
    ADODisciplinas.declareParam(QStringLiteral("ANO_LET"), FieldType::SmallInt);
    for (Dataset* d : {&ADOTurmas, &ADOQryHorarios}) {
        d->declareParam(QStringLiteral("ANO"), FieldType::SmallInt);
        d->declareParam(QStringLiteral("SEMESTRE"), FieldType::Word);
    }
}

void TimetableSession::connect(const std::function<ProgramConnection()>& setting, const Connection::Login& login)
{
    // Only the text is kept, for campusField to throw again later; the original error still
    // reaches the caller.
    try {
        const ProgramConnection connection = setting();
        ADOConnection1.open(connection.connectionString, connection.settingPlace, login);
    } catch (const Error& e) {
        connectionFailure_ = e.text();
        throw;
    }
}

Dataset* TimetableSession::findDataset(const QString& name)
{
    // The pointers are to members, so a result is valid only as long as the session lives. The
    // match is exact, case included.
    for (Dataset* d : {&ADOUnidades, &ADOQryDepartamentos, &QryFilhosDepartamentos, &ADOCursos, &ADOQryProfessor,
                       &ADODisciplinas, &ADOTurmas, &ADOQrySalas, &ADOQryHorarios})
        if (d->name() == name)
            return d;
    return nullptr;
}

DataSource& TimetableSession::source(FilterList list)
{
    switch (list) {
    case FilterList::Department:
        return DSDepartamentos;
    case FilterList::Teacher:
        return DSProfessor;
    case FilterList::Course:
        return DSCursos;
    case FilterList::Discipline:
        return DSDisciplinas;
    case FilterList::Class:
        return DSTurmas;
    case FilterList::Room:
        return DSSalas;
    }
    // Reached only for a value that no case names; a reference has to be returned, so the room
    // list serves.
    return DSSalas;
}

QString TimetableSession::campusName()
{
    return currentText(ADOUnidades, QStringLiteral("DESC_INSTITUICAO"));
}

QString TimetableSession::departmentName()
{
    return currentText(ADOQryDepartamentos, QStringLiteral("DESC_DEPARTAMENTO"));
}

void TimetableSession::openCampusList()
{
    ADOUnidades.open();
}

void TimetableSession::closeForExit()
{
    ADOTurmas.close();
    ADOCursos.close();
}

// ---- Values the statements read ----

// The campus list is closed only when start-up could not open it: commands report why.
Field& TimetableSession::campusField()
{
    // A stored connection failure wins over the dataset's own complaint, so the user reads why the
    // list is closed and not merely that it is. Without a stored text, checkOpen decides what to
    // report.
    if (!ADOUnidades.isOpen()) {
        if (!connectionFailure_.isEmpty())
            throw Error(connectionFailure_);
        ADOUnidades.checkOpen();
    }
    return ADOUnidades.fieldByName(QStringLiteral("COD_INSTITUICAO"));
}

// The campus as text, for the statement builders; campusKey reads the same field as a number, for
// bound parameters.
QString TimetableSession::campusCode()
{
    return campusField().asString();
}

std::int64_t TimetableSession::campusKey()
{
    return campusField().asInteger();
}

// Reads filters_, so an event must store its controls before a step binds the year; the same holds
// for semesterValue.
int TimetableSession::yearValue() const
{
    return integerFromText(filters_.year);
}

int TimetableSession::semesterValue() const
{
    return integerFromText(filters_.semester);
}

// ListaDepartamentos while the department box is checked and the list holds codes.
std::optional<QString> TimetableSession::departmentRestriction() const
{
    // The box has to be tested as well as the list, because ListaDepartamentos is refilled even
    // when the box is being unchecked. A list such as "3,7" with the box off therefore gives no
    // restriction, and neither does an empty list with the box on.
    if (!filters_.department || ListaDepartamentos.isEmpty())
        return std::nullopt;
    return ListaDepartamentos;
}

// The course of the course list's current row while the course box is checked and the list has one.
std::optional<QString> TimetableSession::courseRestriction()
{
    // A closed course list gives an empty text and so no restriction, which CampusCloseUp relies
    // on when it opens the classes.
    if (!filters_.course)
        return std::nullopt;
    const QString course = currentText(ADOCursos, QStringLiteral("COD_CURSO"));
    if (course.isEmpty())
        return std::nullopt;
    return course;
}

// ---- "Consultar" ----

std::optional<FilterList> TimetableSession::filterWithoutValue(const FilterControls& controls)
{
    struct Check {
        FilterList list;
        bool hasValue;
    };
    // The order here decides which filter is reported: with department and room both checked and
    // both without a value, the answer is Department. Weekday and shift have no list and are not
    // tested.
    const Check checks[] = {
        {FilterList::Department, !ListaDepartamentos.isEmpty()},
        {FilterList::Teacher, !currentText(ADOQryProfessor, QStringLiteral("COD_PROFESSOR")).isEmpty()},
        {FilterList::Course, !currentText(ADOCursos, QStringLiteral("COD_CURSO")).isEmpty()},
        {FilterList::Discipline, !currentText(ADODisciplinas, QStringLiteral("COD_DISCIPLINA")).isEmpty()},
        {FilterList::Class, !currentText(ADOTurmas, QStringLiteral("COD_TURMA")).isEmpty()},
        {FilterList::Room, !currentText(ADOQrySalas, QStringLiteral("COD_SALA")).isEmpty()},
    };
    // checked() gives a writable reference, as uncheck uses it, so it is called on a copy of the
    // const controls.
    FilterControls taken = controls;
    for (const Check& c : checks)
        if (taken.checked(c.list) && !c.hasValue)
            return c.list;
    return std::nullopt;
}

// Only checked filters are filled in from their lists; the rest keep their defaults. The campus is
// always read, so this throws when the campus list is closed. Year and semester are not put into
// the filters: openTimetable binds them.
QStringList TimetableSession::timetableStatement(const FilterControls& controls)
{
    filters_ = controls;
    TimetableFilters filters;
    filters.campus = campusCode();
    if (controls.department)
        filters.departments = ListaDepartamentos;
    filters.weekday = controls.weekday;
    if (controls.teacher)
        filters.teacher = currentText(ADOQryProfessor, QStringLiteral("COD_PROFESSOR"));
    if (controls.course)
        filters.course = currentText(ADOCursos, QStringLiteral("COD_CURSO"));
    if (controls.discipline)
        filters.discipline = currentText(ADODisciplinas, QStringLiteral("COD_DISCIPLINA"));
    if (controls.classes)
        filters.classCode = currentText(ADOTurmas, QStringLiteral("COD_TURMA"));
    if (controls.room)
        filters.room = currentText(ADOQrySalas, QStringLiteral("COD_SALA"));
    filters.shift = controls.shift;
    return buildTimetableStatement(filters);
}

void TimetableSession::openTimetable(const QStringList& statement, const FilterControls& controls)
{
    // Must come before the parameters are set, since yearValue and semesterValue read filters_.
    filters_ = controls;
    ADOQryHorarios.close();
    ADOQryHorarios.setSql(statement);
    ADOQryHorarios.setParam(QStringLiteral("ANO"), yearValue());
    ADOQryHorarios.setParam(QStringLiteral("SEMESTRE"), semesterValue());
    ADOQryHorarios.open();
}

// ---- The cascade ----

void TimetableSession::uncheck(FilterList list, Step step)
{
    // An unchecked box does nothing more, so its step runs only on a real change.
    if (!filters_.checked(list))
        return;
    // Cleared before the step runs, because the step reads the flag to choose between opening and
    // closing: CourseBox, called from here, sees false and closes the course list.
    filters_.checked(list) = false;
    if (listener_)
        listener_->boxUnchecked(list);
    (this->*step)();
}

void TimetableSession::enable(FilterList list, bool enabled)
{
    // Without a listener the cascade still runs in full; only the notices are dropped.
    if (listener_)
        listener_->listEnabled(list, enabled);
}

void TimetableSession::reopened(FilterList list)
{
    if (listener_)
        listener_->listReopened(list);
}

void TimetableSession::AbreCursos()
{
    ADOCursos.close();
    // The department restriction is part of the statement's text, so the statement is rebuilt at
    // each opening, while the campus is bound as a parameter.
    ADOCursos.setSql(LookupStatements::courseList(departmentRestriction()));
    ADOCursos.setParam(QStringLiteral("COD_INSTITUICAO"), campusKey());
    ADOCursos.open();
    reopened(FilterList::Course);
}

// Unlike the course list, this one binds no campus; only the department restriction narrows it.
void TimetableSession::AbreProfessor()
{
    ADOQryProfessor.close();
    ADOQryProfessor.setSql(LookupStatements::teacherList(departmentRestriction()));
    ADOQryProfessor.open();
    reopened(FilterList::Teacher);
}

void TimetableSession::AbreTurmas()
{
    ADOTurmas.close();
    // Takes the course from the current row of the course list, so that list must already be in
    // its final state when this runs.
    ADOTurmas.setSql(LookupStatements::classList(campusCode(), courseRestriction()));
    ADOTurmas.setParam(QStringLiteral("ANO"), yearValue());
    ADOTurmas.setParam(QStringLiteral("SEMESTRE"), semesterValue());
    ADOTurmas.open();
    reopened(FilterList::Class);
}

void TimetableSession::Departamentos_do_Departamento()
{
    QryFilhosDepartamentos.close();
    const Field& department = ADOQryDepartamentos.fieldByName(QStringLiteral("COD_DEPARTAMENTO"));
    for (const QString& param : {QStringLiteral("COD_DEPARTAMENTO1"), QStringLiteral("COD_DEPARTAMENTO2")}) {
        // A null code is bound as null to both parameters, so it is not passed on as a number.
        if (department.isNull())
            QryFilhosDepartamentos.setParamNull(param);
        else
            QryFilhosDepartamentos.setParam(param, department.asInteger());
    }
    QryFilhosDepartamentos.open();
    QStringList codes;
    Field& code = QryFilhosDepartamentos.fieldByName(QStringLiteral("COD_DEPARTAMENTO"));
    for (QryFilhosDepartamentos.first(); !QryFilhosDepartamentos.eof(); QryFilhosDepartamentos.next())
        codes << code.asString();
    // Rows with codes 3, 7 and 12 give "3,7,12"; no rows give an empty text. The member is
    // replaced only here, so a failure while opening leaves the earlier list in place.
    ListaDepartamentos = codes.join(QLatin1Char(','));
}

void TimetableSession::CampusCloseUp()
{
    ADOQryHorarios.close();
    ADOCursos.close();
    ADOQryProfessor.close();
    ADODisciplinas.close();
    // The course list was closed just above, so no course restricts this opening. This is also the
    // first step that needs the campus: when it cannot be read, the error leaves the lists above
    // closed.
    AbreTurmas();

    Field& campus = campusField();
    const std::int64_t key = campus.asInteger();
    ADOQrySalas.close();
    ADOQrySalas.setParam(QStringLiteral("COD_INSTITUICAO"), key);
    ADOQrySalas.open();
    reopened(FilterList::Room);

    // The departments must be reopened before the department box is unchecked, because
    // DepartmentBox reads the current department row.
    ADOQryDepartamentos.close();
    ADOQryDepartamentos.setSql(LookupStatements::departmentList(campus.asString()));
    ADOQryDepartamentos.setParam(QStringLiteral("COD_INSTITUICAO"), key);
    ADOQryDepartamentos.open();
    reopened(FilterList::Department);

    enable(FilterList::Department, false);
    // When the box was checked, this runs DepartmentBox, which in turn can uncheck the course and
    // teacher boxes. When it was not, the course and teacher lists stay closed as left above.
    uncheck(FilterList::Department, &TimetableSession::DepartmentBox);
    uncheck(FilterList::Class, &TimetableSession::ClassBox);
}

void TimetableSession::DepartmentBox()
{
    enable(FilterList::Department, filters_.department);
    // Refilled first, since the course and teacher openings below read ListaDepartamentos through
    // departmentRestriction.
    Departamentos_do_Departamento();
    AbreCursos();
    // If the course box was checked, CourseBox closes the list just opened; if not, the list stays
    // open. Either way the flag is false afterwards, so the next line disables the combo. The
    // teacher steps below follow the same pattern.
    uncheck(FilterList::Course, &TimetableSession::CourseBox);
    enable(FilterList::Course, filters_.course);
    AbreProfessor();
    uncheck(FilterList::Teacher, &TimetableSession::TeacherBox);
    enable(FilterList::Teacher, filters_.teacher);
}

// A new department makes the chosen course and teacher stale, so both lists are reopened for its
// codes and both boxes are then unchecked. The department combo and box are left as they are.
void TimetableSession::DepartmentCloseUp()
{
    Departamentos_do_Departamento();
    AbreCursos();
    AbreProfessor();
    uncheck(FilterList::Course, &TimetableSession::CourseBox);
    enable(FilterList::Course, false);
    uncheck(FilterList::Teacher, &TimetableSession::TeacherBox);
    enable(FilterList::Teacher, false);
}

// Serves both the user's click and uncheck, taking its direction from filters_. The combo follows
// last, so if opening the list fails its state is not changed.
void TimetableSession::CourseBox()
{
    if (filters_.course)
        AbreCursos();
    else
        ADOCursos.close();
    enable(FilterList::Course, filters_.course);
}

void TimetableSession::TeacherBox()
{
    if (filters_.teacher)
        AbreProfessor();
    else
        ADOQryProfessor.close();
    enable(FilterList::Teacher, filters_.teacher);
}

// The class list is reopened whether the box is on or off, unlike the course and teacher lists,
// which close when theirs is cleared.
void TimetableSession::ClassBox()
{
    enable(FilterList::Class, filters_.classes);
    AbreTurmas();
}

// ---- The events ----

void TimetableSession::campusChosen(const FilterControls& controls)
{
    filters_ = controls;
    CampusCloseUp();
}

void TimetableSession::departmentBoxToggled(const FilterControls& controls)
{
    filters_ = controls;
    DepartmentBox();
}

void TimetableSession::departmentChosen(const FilterControls& controls)
{
    filters_ = controls;
    DepartmentCloseUp();
}

void TimetableSession::courseBoxToggled(const FilterControls& controls)
{
    filters_ = controls;
    CourseBox();
}

void TimetableSession::courseChosen(const FilterControls& controls)
{
    filters_ = controls;
    // The classes depend on the course row that has just changed; with the course box off, the
    // restriction is empty and the row has no effect.
    AbreTurmas();
}

void TimetableSession::teacherBoxToggled(const FilterControls& controls)
{
    filters_ = controls;
    TeacherBox();
}

void TimetableSession::disciplineBoxToggled(const FilterControls& controls)
{
    filters_ = controls;
    // Closed in both cases: an unchecked box leaves it closed, and a checked one binds the current
    // campus and year before reopening.
    ADODisciplinas.close();
    if (!filters_.discipline)
        return;
    ADODisciplinas.setParam(QStringLiteral("COD_INSTITUICAO"), campusKey());
    ADODisciplinas.setParam(QStringLiteral("ANO_LET"), yearValue());
    ADODisciplinas.open();
}

void TimetableSession::classBoxToggled(const FilterControls& controls)
{
    filters_ = controls;
    ClassBox();
}

void TimetableSession::roomBoxToggled(const FilterControls& controls)
{
    filters_ = controls;
    enable(FilterList::Room, filters_.room);
    // Binds nothing here: the list opens with the campus that CampusCloseUp bound last.
    ADOQrySalas.setActive(filters_.room);
}

void TimetableSession::termClicked(const FilterControls& controls)
{
    filters_ = controls;
    // Year and semester are bound parameters of the class list, so it has to be reopened to follow
    // them. The timetable keeps its rows until openTimetable runs again.
    AbreTurmas();
}
