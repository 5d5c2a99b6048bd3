#pragma once

#include "Connection.h"
#include "ConnectionSetting.h"
#include "DataSource.h"
#include "Dataset.h"
#include "FilterControls.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SessionListener;

// The timetable query without widgets: the connection, the campus and filter lists, the
// timetable, ListaDepartamentos and the cascade that keeps the lists in step. Each event
// takes the controls' values and runs its steps in order; a failing step throws Error, and
// the steps before it stay done. A box the cascade unchecks, a combo it enables and a list
// it reopens go to the listener, at their step.
class TimetableSession {
public:
    TimetableSession();
    TimetableSession(const TimetableSession&) = delete;
    TimetableSession& operator=(const TimetableSession&) = delete;

    void setListener(SessionListener* listener) { listener_ = listener; }

    // Opens the connection with the setting, through login. A failure, of the setting or of
    // the login, is kept: every later command that needs the campus throws it.
    void connect(const std::function<ProgramConnection()>& setting, const Connection::Login& login);
    bool isConnected() const { return ADOConnection1.isOpen(); }

    // Datasets by name (ADOUnidades, ADOQryHorarios, ...); nullptr for another name.
    Dataset* findDataset(const QString& name);
    DataSource& campusSource() { return DSUnidades; }
    DataSource& timetableSource() { return DSHorarios; }
    DataSource& source(FilterList list);
    Dataset& timetable() { return ADOQryHorarios; }
    const QString& listaDepartamentos() const { return ListaDepartamentos; }
    // Descriptions of the current campus and department, empty without one.
    QString campusName();
    QString departmentName();

    // Start-up: the campus list.
    void openCampusList();
    // "Sair": the class and course lists closed.
    void closeForExit();

    // "Consultar": the first checked filter whose list gives no value; the statement of the
    // filters; the timetable opened with it, the year and the semester bound.
    std::optional<FilterList> filterWithoutValue(const FilterControls& controls);
    QStringList timetableStatement(const FilterControls& controls);
    void openTimetable(const QStringList& statement, const FilterControls& controls);

    // The cascade, one call per event.
    void campusChosen(const FilterControls& controls);
    void departmentBoxToggled(const FilterControls& controls);
    void departmentChosen(const FilterControls& controls);
    void courseBoxToggled(const FilterControls& controls);
    void courseChosen(const FilterControls& controls);
    void teacherBoxToggled(const FilterControls& controls);
    void disciplineBoxToggled(const FilterControls& controls);
    void classBoxToggled(const FilterControls& controls);
    void roomBoxToggled(const FilterControls& controls);
    void termClicked(const FilterControls& controls);  // the year or semester edit

private:
    using Step = void (TimetableSession::*)();

    void declareFields();
    void declareParams();

    // The steps, over the values taken last (filters_).
    void CampusCloseUp();
    void DepartmentBox();
    void DepartmentCloseUp();
    void CourseBox();
    void TeacherBox();
    void ClassBox();
    void AbreCursos();
    void AbreProfessor();
    void AbreTurmas();
    void Departamentos_do_Departamento();
    void uncheck(FilterList list, Step step);
    void enable(FilterList list, bool enabled);
    void reopened(FilterList list);

    Field& campusField();
    QString campusCode();
    std::int64_t campusKey();
    int yearValue() const;
    int semesterValue() const;
    std::optional<QString> departmentRestriction() const;
    std::optional<QString> courseRestriction();

    Connection ADOConnection1;
    QString connectionFailure_;
    FilterControls filters_;
    SessionListener* listener_ = nullptr;

    Dataset ADOUnidades{QStringLiteral("ADOUnidades"), &ADOConnection1};
    Dataset ADOQryDepartamentos{QStringLiteral("ADOQryDepartamentos"), &ADOConnection1};
    Dataset QryFilhosDepartamentos{QStringLiteral("QryFilhosDepartamentos"), &ADOConnection1};
    Dataset ADOCursos{QStringLiteral("ADOCursos"), &ADOConnection1};
    Dataset ADOQryProfessor{QStringLiteral("ADOQryProfessor"), &ADOConnection1};
    Dataset ADODisciplinas{QStringLiteral("ADODisciplinas"), &ADOConnection1};
    Dataset ADOTurmas{QStringLiteral("ADOTurmas"), &ADOConnection1};
    Dataset ADOQrySalas{QStringLiteral("ADOQrySalas"), &ADOConnection1};
    Dataset ADOQryHorarios{QStringLiteral("ADOQryHorarios"), &ADOConnection1};

    DataSource DSUnidades{QStringLiteral("DSUnidades"), &ADOUnidades};
    DataSource DSDepartamentos{QStringLiteral("DSDepartamentos"), &ADOQryDepartamentos};
    DataSource DSCursos{QStringLiteral("DSCursos"), &ADOCursos};
    DataSource DSProfessor{QStringLiteral("DSProfessor"), &ADOQryProfessor};
    DataSource DSDisciplinas{QStringLiteral("DSDisciplinas"), &ADODisciplinas};
    DataSource DSTurmas{QStringLiteral("DSTurmas"), &ADOTurmas};
    DataSource DSSalas{QStringLiteral("DSSalas"), &ADOQrySalas};
    DataSource DSHorarios{QStringLiteral("DSHorarios"), &ADOQryHorarios};

    QString ListaDepartamentos;
};
