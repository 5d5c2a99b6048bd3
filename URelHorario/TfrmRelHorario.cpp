#include "TfrmRelHorario.h"

#include "AttendanceSheet.h"
#include "DataGrid.h"
#include "DataTextBox.h"
#include "DatePicker.h"
#include "DetailShading.h"
#include "ErrorBox.h"
#include "Guard.h"
#include "IntegerText.h"
#include "LookupComboBox.h"
#include "LookupStatements.h"
#include "RadioGroup.h"
#include "ReportPreview.h"
#include "ServerLogin.h"
#include "TfExport.h"
#include "TimetableStatement.h"
#include "UpDownSpinner.h"
#include "WindowFonts.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// A field of a list's current row as text; empty for a closed or empty list, or a null.
QString currentText(Dataset& list, const QString& field)
{
    if (!list.isOpen() || list.recNo() < 0)
        return {};
    return list.fieldByName(field).asString();
}

// Weekday number: 1 = Sunday .. 7 = Saturday.
int weekdayNumber(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

}  // namespace

TfrmRelHorario::TfrmRelHorario(const ConnectionStringSource& connectionString, QWidget* parent)
    : QMainWindow(parent)
{
    Q_INIT_RESOURCE(icons);
    setObjectName(QStringLiteral("frmRelHorario"));
    setWindowTitle(QStringLiteral("CONSULTA E IMPRESSÃO DO VELUNDA"));
    setFont(WindowFonts::msSansSerif(11));
    resize(1231, 689);

    declareFields();
    declareParams();
    ADOUnidades.setSql(LookupStatements::campusList());
    QryFilhosDepartamentos.setSql(LookupStatements::subDepartments());
    ADODisciplinas.setSql(LookupStatements::disciplineList());
    ADOQrySalas.setSql(LookupStatements::roomList());
    ppReportHorarios = new AttendanceSheet(&DSHorarios, this);
    ppReportHorarios->band(QStringLiteral("ppDetailBand1")).setBeforePrint([this] { ppDetailBand1BeforePrint(); });
    // Until the first "Consultar": the same fields, ANO and SEMESTRE unset, no rows.
    TimetableFilters none;
    none.campus = QStringLiteral("-1");
    ADOQryHorarios.setSql(buildTimetableStatement(none));

    buildBody();

    // The connection opens with the components. A failure is shown once and not
    // retried: the window opens all the same and every command reports it.
    guarded(this, [&] {
        try {
            const ProgramConnection connection = connectionString();
            if (connection.demoSchool)
                setWindowTitle(QStringLiteral("CONSULTA E IMPRESSÃO DO VELUNDA - ESCOLA DE DEMONSTRAÇÃO"));
            ADOConnection1.open(connection.connectionString, connection.settingPlace, loginToServer);
        } catch (const Error& e) {
            connectionFailure_ = e.text();
            throw;
        }
    });
    guarded(this, [this] { FormCreate(); });
}

TfrmRelHorario::~TfrmRelHorario()
{
    // The controls observe the datasets: they go first.
    delete takeCentralWidget();
    delete ppReportHorarios;
}

void TfrmRelHorario::declareFields()
{
    const auto text = [](const char* name, int size) { return FieldDef{QString::fromLatin1(name), FieldType::String, size}; };
    const auto number = [](const char* name, FieldType type) { return FieldDef{QString::fromLatin1(name), type, 0}; };
    ADOUnidades.declareFields({number("COD_INSTITUICAO", FieldType::Integer), text("DESC_INSTITUICAO", 50)});
    ADOQryDepartamentos.declareFields(
        {number("COD_DEPARTAMENTO", FieldType::SmallInt), text("DESC_DEPARTAMENTO", 100)});
    ADOCursos.declareFields(
        {number("COD_CURSO", FieldType::Integer), text("DESC_CURSO", 120), text("DESC_HISTORICO", 120)});
    ADOQryProfessor.declareFields({number("COD_PROFESSOR", FieldType::Integer),
                                   number("COD_INSTITUICAO", FieldType::Integer), text("NOME_PESSOA", 70),
                                   text("MATR_SIAPE", 20)});
    ADODisciplinas.declareFields({number("COD_DISCIPLINA", FieldType::Integer), text("DESC_DISCIPLINA", 255)});
    ADOQryHorarios.declareFields(timetableFields());
}

// Parameters not named here travel as integers.
void TfrmRelHorario::declareParams()
{
    QryFilhosDepartamentos.declareParam(QStringLiteral("COD_DEPARTAMENTO1"), FieldType::SmallInt);
    QryFilhosDepartamentos.declareParam(QStringLiteral("COD_DEPARTAMENTO2"), FieldType::SmallInt);
    ADODisciplinas.declareParam(QStringLiteral("ANO_LET"), FieldType::SmallInt);
    for (Dataset* d : {&ADOTurmas, &ADOQryHorarios}) {
        d->declareParam(QStringLiteral("ANO"), FieldType::SmallInt);
        d->declareParam(QStringLiteral("SEMESTRE"), FieldType::Word);
    }
}

void TfrmRelHorario::connectCheckBox(QCheckBox* box, Handler handler)
{
    connectGuarded(box, &QCheckBox::toggled, this, handler);
}

Dataset* TfrmRelHorario::findDataset(const QString& name)
{
    for (Dataset* d : {&ADOUnidades, &ADOQryDepartamentos, &QryFilhosDepartamentos, &ADOCursos, &ADOQryProfessor,
                       &ADODisciplinas, &ADOTurmas, &ADOQrySalas, &ADOQryHorarios})
        if (d->name() == name)
            return d;
    return nullptr;
}

// ---- Start-up and "Sair" ----

void TfrmRelHorario::FormCreate()
{
    if (ADOConnection1.isOpen()) {
        ADOUnidades.open();
        DBLookupComboBoxUnidades->setKeyValue(QStringLiteral("-1"));
    }
    const QDate today = QDate::currentDate();
    DateTimePickerDiaAula->setDate(today);
    EditAno->setText(QString::number(today.year()));
}

void TfrmRelHorario::SpeedButton6Click()
{
    ADOTurmas.close();
    ADOCursos.close();
    close();
}

// ---- Values the statements read ----

// The campus list is closed only when start-up could not open it: commands report why.
QString TfrmRelHorario::campusCode()
{
    if (!ADOUnidades.isOpen()) {
        if (!connectionFailure_.isEmpty())
            throw Error(connectionFailure_);
        ADOUnidades.checkOpen();
    }
    return currentText(ADOUnidades, QStringLiteral("COD_INSTITUICAO"));
}

int TfrmRelHorario::yearValue() const
{
    return integerFromText(EditAno->text());
}

int TfrmRelHorario::semesterValue() const
{
    return integerFromText(EditSemestre->text());
}

// ListaDepartamentos while the department box is checked and the list holds codes.
std::optional<QString> TfrmRelHorario::departmentRestriction() const
{
    if (!CheckBoxDepartamento->isChecked() || ListaDepartamentos.isEmpty())
        return std::nullopt;
    return ListaDepartamentos;
}

// The course of the course list's current row while the course box is checked and the list has one.
std::optional<QString> TfrmRelHorario::courseRestriction()
{
    if (!CheckBoxCurso->isChecked())
        return std::nullopt;
    const QString course = currentText(ADOCursos, QStringLiteral("COD_CURSO"));
    if (course.isEmpty())
        return std::nullopt;
    return course;
}

// ---- "Consultar" ----

// A checked filter without a value: its own notice, focus to its combo; true when refused.
bool TfrmRelHorario::refuseMissingValue()
{
    struct Check {
        QCheckBox* box;
        bool hasValue;
        LookupComboBox* combo;
        const char* notice;
    };
    const Check checks[] = {
        {CheckBoxDepartamento, !ListaDepartamentos.isEmpty(), DBLookupComboBoxDepartamentos,
         "DEPARTAMENTO NÃO SELECIONADO."},
        {CheckBoxProfessor, !currentText(ADOQryProfessor, QStringLiteral("COD_PROFESSOR")).isEmpty(),
         DBLookupComboBoxProfessor, "PROFESSOR NÃO SELECIONADO."},
        {CheckBoxCurso, !currentText(ADOCursos, QStringLiteral("COD_CURSO")).isEmpty(), DBLookupComboBoxCursos,
         "CURSO NÃO SELECIONADO."},
        {CheckBoxDisciplina, !currentText(ADODisciplinas, QStringLiteral("COD_DISCIPLINA")).isEmpty(),
         DBLookupComboBox3, "DISCIPLINA NÃO SELECIONADA."},
        {CheckBoxTurma, !currentText(ADOTurmas, QStringLiteral("COD_TURMA")).isEmpty(), DBLookupComboBoxTurmas,
         "TURMA NÃO SELECIONADA."},
        {CheckBoxSala, !currentText(ADOQrySalas, QStringLiteral("COD_SALA")).isEmpty(), DBLookupComboBoxSalas,
         "SALA NÃO SELECIONADA."},
    };
    for (const Check& c : checks) {
        if (c.box->isChecked() && !c.hasValue) {
            showNotice(this, QString::fromUtf8(c.notice));
            c.combo->setFocus();
            return true;
        }
    }
    return false;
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
    if (refuseNoShift() || refuseMissingValue())
        return;
    const int shift = RadioGroupTurno->itemIndex();

    TimetableFilters filters;
    filters.campus = campusCode();
    if (CheckBoxDepartamento->isChecked())
        filters.departments = ListaDepartamentos;
    if (!CheckBoxTodososdias->isChecked())
        filters.weekday = weekdayNumber(DateTimePickerDiaAula->date());
    if (CheckBoxProfessor->isChecked())
        filters.teacher = currentText(ADOQryProfessor, QStringLiteral("COD_PROFESSOR"));
    if (CheckBoxCurso->isChecked())
        filters.course = currentText(ADOCursos, QStringLiteral("COD_CURSO"));
    if (CheckBoxDisciplina->isChecked())
        filters.discipline = currentText(ADODisciplinas, QStringLiteral("COD_DISCIPLINA"));
    if (CheckBoxTurma->isChecked())
        filters.classCode = currentText(ADOTurmas, QStringLiteral("COD_TURMA"));
    if (CheckBoxSala->isChecked())
        filters.room = currentText(ADOQrySalas, QStringLiteral("COD_SALA"));
    if (shift > 0)
        filters.shift = RadioGroupTurno->items().at(shift).at(0);
    const QStringList statement = buildTimetableStatement(filters);

    consultedHeader_.reset();
    ADOQryHorarios.close();
    ADOQryHorarios.setSql(statement);
    ADOQryHorarios.setParam(QStringLiteral("ANO"), yearValue());
    ADOQryHorarios.setParam(QStringLiteral("SEMESTRE"), semesterValue());
    ADOQryHorarios.open();
    consultedHeader_ = headerFromControls();
}

// ---- Lookups and their cascade ----

void TfrmRelHorario::uncheck(QCheckBox* box, Handler handler)
{
    if (!box->isChecked())
        return;
    {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    (this->*handler)();
}

void TfrmRelHorario::AbreCursos()
{
    ADOCursos.close();
    ADOCursos.setSql(LookupStatements::courseList(departmentRestriction()));
    ADOCursos.setParam(QStringLiteral("COD_INSTITUICAO"), campusCode().toLongLong());
    ADOCursos.open();
    DBLookupComboBoxCursos->refreshSelection();
}

void TfrmRelHorario::AbreProfessor()
{
    ADOQryProfessor.close();
    ADOQryProfessor.setSql(LookupStatements::teacherList(departmentRestriction()));
    ADOQryProfessor.open();
    DBLookupComboBoxProfessor->refreshSelection();
}

void TfrmRelHorario::AbreTurmas()
{
    ADOTurmas.close();
    ADOTurmas.setSql(LookupStatements::classList(campusCode(), courseRestriction()));
    ADOTurmas.setParam(QStringLiteral("ANO"), yearValue());
    ADOTurmas.setParam(QStringLiteral("SEMESTRE"), semesterValue());
    ADOTurmas.open();
    DBLookupComboBoxTurmas->refreshSelection();
}

void TfrmRelHorario::Departamentos_do_Departamento()
{
    QryFilhosDepartamentos.close();
    const QString department = currentText(ADOQryDepartamentos, QStringLiteral("COD_DEPARTAMENTO"));
    for (const QString& param : {QStringLiteral("COD_DEPARTAMENTO1"), QStringLiteral("COD_DEPARTAMENTO2")}) {
        if (department.isEmpty())
            QryFilhosDepartamentos.setParamNull(param);
        else
            QryFilhosDepartamentos.setParam(param, department.toLongLong());
    }
    QryFilhosDepartamentos.open();
    QStringList codes;
    Field& code = QryFilhosDepartamentos.fieldByName(QStringLiteral("COD_DEPARTAMENTO"));
    for (QryFilhosDepartamentos.first(); !QryFilhosDepartamentos.eof(); QryFilhosDepartamentos.next())
        codes << code.asString();
    ListaDepartamentos = codes.join(QLatin1Char(','));
}

void TfrmRelHorario::DBLookupComboBoxUnidadesCloseUp()
{
    ADOQryHorarios.close();
    ADOCursos.close();
    ADOQryProfessor.close();
    ADODisciplinas.close();
    AbreTurmas();

    const QString campus = campusCode();
    ADOQrySalas.close();
    ADOQrySalas.setParam(QStringLiteral("COD_INSTITUICAO"), campus.toLongLong());
    ADOQrySalas.open();
    DBLookupComboBoxSalas->refreshSelection();

    ADOQryDepartamentos.close();
    ADOQryDepartamentos.setSql(LookupStatements::departmentList(campus));
    ADOQryDepartamentos.setParam(QStringLiteral("COD_INSTITUICAO"), campus.toLongLong());
    ADOQryDepartamentos.open();
    DBLookupComboBoxDepartamentos->refreshSelection();

    DBLookupComboBoxDepartamentos->setEnabled(false);
    uncheck(CheckBoxDepartamento, &TfrmRelHorario::CheckBoxDepartamentoClick);
    uncheck(CheckBoxTurma, &TfrmRelHorario::CheckBoxTurmaClick);
}

void TfrmRelHorario::CheckBoxDepartamentoClick()
{
    DBLookupComboBoxDepartamentos->setEnabled(CheckBoxDepartamento->isChecked());
    Departamentos_do_Departamento();
    AbreCursos();
    uncheck(CheckBoxCurso, &TfrmRelHorario::CheckBoxCursoClick);
    DBLookupComboBoxCursos->setEnabled(CheckBoxCurso->isChecked());
    AbreProfessor();
    uncheck(CheckBoxProfessor, &TfrmRelHorario::CheckBoxProfessorClick);
    DBLookupComboBoxProfessor->setEnabled(CheckBoxProfessor->isChecked());
}

void TfrmRelHorario::DBLookupComboBoxDepartamentosCloseUp()
{
    Departamentos_do_Departamento();
    AbreCursos();
    AbreProfessor();
    uncheck(CheckBoxCurso, &TfrmRelHorario::CheckBoxCursoClick);
    DBLookupComboBoxCursos->setEnabled(false);
    uncheck(CheckBoxProfessor, &TfrmRelHorario::CheckBoxProfessorClick);
    DBLookupComboBoxProfessor->setEnabled(false);
}

void TfrmRelHorario::CheckBoxCursoClick()
{
    if (CheckBoxCurso->isChecked())
        AbreCursos();
    else
        ADOCursos.close();
    DBLookupComboBoxCursos->setEnabled(CheckBoxCurso->isChecked());
}

void TfrmRelHorario::DBLookupComboBoxCursosClick()
{
    AbreTurmas();
}

void TfrmRelHorario::CheckBoxProfessorClick()
{
    if (CheckBoxProfessor->isChecked())
        AbreProfessor();
    else
        ADOQryProfessor.close();
    DBLookupComboBoxProfessor->setEnabled(CheckBoxProfessor->isChecked());
}

void TfrmRelHorario::CheckBoxDisciplinaClick()
{
    ADODisciplinas.close();
    if (!CheckBoxDisciplina->isChecked())
        return;
    ADODisciplinas.setParam(QStringLiteral("COD_INSTITUICAO"), campusCode().toLongLong());
    ADODisciplinas.setParam(QStringLiteral("ANO_LET"), yearValue());
    ADODisciplinas.open();
}

void TfrmRelHorario::CheckBoxTurmaClick()
{
    DBLookupComboBoxTurmas->setEnabled(CheckBoxTurma->isChecked());
    AbreTurmas();
}

void TfrmRelHorario::CheckBoxSalaClick()
{
    DBLookupComboBoxSalas->setEnabled(CheckBoxSala->isChecked());
    ADOQrySalas.setActive(CheckBoxSala->isChecked());
}

void TfrmRelHorario::CheckBoxTodososdiasClick()
{
    DateTimePickerDiaAula->setEnabled(!CheckBoxTodososdias->isChecked());
}

void TfrmRelHorario::EditAnoClick()
{
    AbreTurmas();
}

void TfrmRelHorario::EditSemestreClick()
{
    AbreTurmas();
}

// ---- "Imprimir" and "Exportar" ----

// The header as the controls read now; no shift without a chosen item.
SheetHeader TfrmRelHorario::headerFromControls()
{
    SheetHeader header;
    header.campus = currentText(ADOUnidades, QStringLiteral("DESC_INSTITUICAO"));
    header.date = DateTimePickerDiaAula->date().toString(QStringLiteral("dd/MM/yyyy"));
    if (RadioGroupTurno->itemIndex() >= 0)
        header.shift = RadioGroupTurno->items().at(RadioGroupTurno->itemIndex());
    header.departmentShown = CheckBoxDepartamento->isChecked();
    header.department = currentText(ADOQryDepartamentos, QStringLiteral("DESC_DEPARTAMENTO"));
    return header;
}

// The header names what the last "Consultar" fetched, the rows it prints; before any, or
// after a failed one, what the controls show.
void TfrmRelHorario::SpeedButtonImprimirClick()
{
    const SheetHeader header = consultedHeader_ ? *consultedHeader_ : headerFromControls();
    ppReportHorarios->label(QStringLiteral("ppLabelNomeCampus")).setCaption(header.campus);
    ppReportHorarios->label(QStringLiteral("pplbData")).setCaption(header.date);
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
    ReportRegion& region = ppReportHorarios->region(QStringLiteral("ppRegion1"));
    region.setFill(nextDetailFill(region.fill()));
}

void TfrmRelHorario::SpeedButton2Click()
{
    if (!fExport_)
        return;
    fExport_->setTabela(&ADOQryHorarios);
    fExport_->exec();
}
