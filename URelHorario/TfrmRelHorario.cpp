/*
 * Runs the main window: it builds the controls, connects the session and turns control events into
 * session calls. Handlers pass on a snapshot of the controls, and the session answers through the
 * listener methods, which change boxes and combos. Consulting checks the input, builds the
 * statement, opens the timetable and then stores a header for printing to use. The controls have
 * to exist before the session connects and be gone before its datasets are.
 */
#include "TfrmRelHorario.h"

#include "AttendanceSheet.h"
#include "DataGrid.h"
#include "DataTextBox.h"
#include "DatePicker.h"
#include "DetailShading.h"
#include "ErrorBox.h"
#include "Guard.h"
#include "LookupComboBox.h"
#include "RadioGroup.h"
#include "ReportPreview.h"
#include "ServerLogin.h"
#include "TfExport.h"
#include "UpDownSpinner.h"
#include "WindowFonts.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// Weekday number: 1 = Sunday .. 7 = Saturday.
int weekdayNumber(const QDate& date)
{
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 % 7 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

}  // namespace

TfrmRelHorario::TfrmRelHorario(const ConnectionStringSource& connectionString, QWidget* parent) : QMainWindow(parent)
{
    Q_INIT_RESOURCE(icons);
    setObjectName(QStringLiteral("frmRelHorario"));
    setWindowTitle(QStringLiteral("CONSULTA E IMPRESSÃO DO VELUNDA"));
    setFont(WindowFonts::msSansSerif(11));
    resize(1231, 689);

    // The listener methods dereference the controls, so the session must not call back until
    // buildBody has run.
    session_.setListener(this);
    ppReportHorarios = new AttendanceSheet(&session_.timetableSource(), this);
    ppReportHorarios->band(QStringLiteral("ppDetailBand1")).setBeforePrint([this] { ppDetailBand1BeforePrint(); });

    buildBody();

    // The connection opens with the components. A failure is shown once and not
    // retried: the window opens all the same and every command reports it.
    guarded(this, [&] {
        session_.connect(
            [&] {
                const ProgramConnection connection = connectionString();
                if (connection.demoSchool)
                    setWindowTitle(QStringLiteral("CONSULTA E IMPRESSÃO DO VELUNDA - ESCOLA DE DEMONSTRAÇÃO"));
                return connection;
            },
            loginToServer);
    });
    // Guarded separately from the connection, so the date and year are filled in even after a
    // failed login.
    guarded(this, [this] { FormCreate(); });
}

TfrmRelHorario::~TfrmRelHorario()
{
    // The controls observe the datasets: they go first.
    delete takeCentralWidget();
    // The sheet uses the session's timetable source. Left to the QObject parent it would be
    // deleted after session_, which is a member and goes before the base class.
    delete ppReportHorarios;
}

void TfrmRelHorario::connectCheckBox(QCheckBox* box, Handler handler)
{
    // toggled also fires when code changes the box, which is why boxUnchecked has to block
    // signals.
    connectGuarded(box, &QCheckBox::toggled, this, handler);
}

// ---- Start-up and "Sair" ----

void TfrmRelHorario::FormCreate()
{
    if (session_.isConnected()) {
        session_.openCampusList();
        DBLookupComboBoxUnidades->setKeyValue(QStringLiteral("-1"));
    }
    const QDate today = QDate::currentDate();
    DateTimePickerDiaAula->setDate(today);
    EditAno->setText(QString::number(today.year()));
}

void TfrmRelHorario::SpeedButton6Click()
{
    // Should this throw, close() is skipped and the window stays open.
    session_.closeForExit();
    close();
}

// ---- The controls and the session ----

FilterControls TfrmRelHorario::controls() const
{
    FilterControls c;
    c.department = CheckBoxDepartamento->isChecked();
    c.course = CheckBoxCurso->isChecked();
    c.teacher = CheckBoxProfessor->isChecked();
    c.discipline = CheckBoxDisciplina->isChecked();
    c.classes = CheckBoxTurma->isChecked();
    c.room = CheckBoxSala->isChecked();
    c.year = EditAno->text();
    c.semester = EditSemestre->text();
    if (!CheckBoxTodososdias->isChecked())
        c.weekday = weekdayNumber(DateTimePickerDiaAula->date());
    const int shift = RadioGroupTurno->itemIndex();
    if (shift > 0)
        c.shift = RadioGroupTurno->items().at(shift).at(0);
    return c;
}

QCheckBox* TfrmRelHorario::box(FilterList list) const
{
    switch (list) {
    case FilterList::Department:
        return CheckBoxDepartamento;
    case FilterList::Teacher:
        return CheckBoxProfessor;
    case FilterList::Course:
        return CheckBoxCurso;
    case FilterList::Discipline:
        return CheckBoxDisciplina;
    case FilterList::Class:
        return CheckBoxTurma;
    case FilterList::Room:
        return CheckBoxSala;
    }
    // Reached just by a value outside the enumeration; it keeps a return on every path.
    return CheckBoxSala;
}

LookupComboBox* TfrmRelHorario::combo(FilterList list) const
{
    switch (list) {
    case FilterList::Department:
        return DBLookupComboBoxDepartamentos;
    case FilterList::Teacher:
        return DBLookupComboBoxProfessor;
    case FilterList::Course:
        return DBLookupComboBoxCursos;
    case FilterList::Discipline:
        return DBLookupComboBox3;
    case FilterList::Class:
        return DBLookupComboBoxTurmas;
    case FilterList::Room:
        return DBLookupComboBoxSalas;
    }
    return DBLookupComboBoxSalas;
}

// The box's own steps follow in the session: its signal stays blocked.
void TfrmRelHorario::boxUnchecked(FilterList list)
{
    // Unblocked, toggled would run the box's click handler and re-enter the session in the middle
    // of its cascade.
    const QSignalBlocker blocker(box(list));
    box(list)->setChecked(false);
}

void TfrmRelHorario::listEnabled(FilterList list, bool enabled)
{
    combo(list)->setEnabled(enabled);
}

void TfrmRelHorario::listReopened(FilterList list)
{
    combo(list)->refreshSelection();
}

// ---- "Consultar" ----

// A checked filter without a value: its own notice, focus to its combo; true when refused.
bool TfrmRelHorario::refuseMissingValue()
{
    const std::optional<FilterList> missing = session_.filterWithoutValue(controls());
    if (!missing)
        return false;
    // Indexed by the number of the FilterList value, so the order must stay that of the
    // enumeration: Department 0, Teacher 1, Course 2, up to Room 5.
    static const char* const notices[] = {"DEPARTAMENTO NÃO SELECIONADO.", "PROFESSOR NÃO SELECIONADO.",
                                          "CURSO NÃO SELECIONADO.",        "DISCIPLINA NÃO SELECIONADA.",
                                          "TURMA NÃO SELECIONADA.",        "SALA NÃO SELECIONADA."};
    showNotice(this, QString::fromUtf8(notices[int(*missing)]));
    combo(*missing)->setFocus();
    return true;
}

bool TfrmRelHorario::refuseNoShift()
{
    if (RadioGroupTurno->itemIndex() >= 0)
        return false;
    showNotice(this, QStringLiteral("TURNO NÃO SELECIONADO."));
    RadioGroupTurno->setFocus();
    return true;
}

void TfrmRelHorario::SpeedButton4Click()
{
    // The shift is tested first and || stops at the first refusal, so one notice at most appears.
    if (refuseNoShift() || refuseMissingValue())
        return;
    const FilterControls filters = controls();
    const QStringList statement = session_.timetableStatement(filters);
    // Cleared before opening, so a failed query leaves no header from an earlier one. An Error
    // while building the statement comes sooner and keeps the old header.
    consultedHeader_.reset();
    session_.openTimetable(statement, filters);
    // Stored after success; later changes to the controls then do not alter the header of the rows
    // already fetched.
    consultedHeader_ = headerFromControls();
}

// ---- Lookups and their cascade ----

void TfrmRelHorario::DBLookupComboBoxUnidadesCloseUp()
{
    session_.campusChosen(controls());
}

void TfrmRelHorario::CheckBoxDepartamentoClick()
{
    session_.departmentBoxToggled(controls());
}

void TfrmRelHorario::DBLookupComboBoxDepartamentosCloseUp()
{
    session_.departmentChosen(controls());
}

void TfrmRelHorario::CheckBoxCursoClick()
{
    session_.courseBoxToggled(controls());
}

void TfrmRelHorario::DBLookupComboBoxCursosClick()
{
    session_.courseChosen(controls());
}

void TfrmRelHorario::CheckBoxProfessorClick()
{
    session_.teacherBoxToggled(controls());
}

void TfrmRelHorario::CheckBoxDisciplinaClick()
{
    session_.disciplineBoxToggled(controls());
}

void TfrmRelHorario::CheckBoxTurmaClick()
{
    session_.classBoxToggled(controls());
}

void TfrmRelHorario::CheckBoxSalaClick()
{
    session_.roomBoxToggled(controls());
}

void TfrmRelHorario::CheckBoxTodososdiasClick()
{
    // controls() leaves out the weekday in the same case, so the disabled date takes no part in
    // the filters.
    DateTimePickerDiaAula->setEnabled(!CheckBoxTodososdias->isChecked());
}

void TfrmRelHorario::EditAnoClick()
{
    // Year and semester share one session step; a click in either edit hands over both texts as
    // typed.
    session_.termClicked(controls());
}

void TfrmRelHorario::EditSemestreClick()
{
    session_.termClicked(controls());
}

// ---- "Imprimir" and "Exportar" ----

// The header as the controls read now; no shift without a chosen item.
SheetHeader TfrmRelHorario::headerFromControls()
{
    SheetHeader header;
    header.campus = session_.campusName();
    header.date = DateTimePickerDiaAula->date().toString(QStringLiteral("dd/MM/yyyy"));
    // Index -1 would be out of range for at(), so without a choice the shift stays empty.
    if (RadioGroupTurno->itemIndex() >= 0)
        header.shift = RadioGroupTurno->items().at(RadioGroupTurno->itemIndex());
    header.departmentShown = CheckBoxDepartamento->isChecked();
    header.department = session_.departmentName();
    return header;
}

// The header names what the last "Consultar" fetched, the rows it prints; before any, or
// after a failed one, what the controls show.
void TfrmRelHorario::SpeedButtonImprimirClick()
{
    const SheetHeader header = consultedHeader_ ? *consultedHeader_ : headerFromControls();
    ppReportHorarios->label(QStringLiteral("ppLabelNomeCampus")).setCaption(header.campus);
    ppReportHorarios->label(QStringLiteral("pplbData")).setCaption(header.date);
    // A stored header passed the shift check when it was consulted. Without one the shift comes
    // from the controls and has to be chosen now.
    if (!consultedHeader_ && refuseNoShift())
        return;
    ppReportHorarios->label(QStringLiteral("pplbTurno")).setCaption(header.shift);
    ppReportHorarios->label(QStringLiteral("ppLabelDepartamento1")).setVisible(header.departmentShown);
    ppReportHorarios->label(QStringLiteral("ppLabelDepartamento2")).setVisible(header.departmentShown);
    ppReportHorarios->label(QStringLiteral("ppLabelDepartamento2")).setCaption(header.department);
    ReportPreview preview(*ppReportHorarios, this);
    preview.exec();
}

// Shades the detail lines: white and light grey in turn, from the fill the last line left.
void TfrmRelHorario::ppDetailBand1BeforePrint()
{
    // The region itself holds the last fill, so no row counter is needed here.
    ReportRegion& region = ppReportHorarios->region(QStringLiteral("ppRegion1"));
    region.setFill(nextDetailFill(region.fill()));
}

void TfrmRelHorario::SpeedButton2Click()
{
    // The dialog is handed over after construction; until then the pointer is null and the command
    // does nothing.
    if (!fExport_)
        return;
    fExport_->setTabela(&session_.timetable());
    fExport_->exec();
}
