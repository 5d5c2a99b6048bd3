#include "TfrmRelHorario.h"

#include "AttendanceSheet.h"
#include "CommandKeys.h"
#include "DataGrid.h"
#include "DataTextBox.h"
#include "DatePicker.h"
#include "ErrorBox.h"
#include "Guard.h"
#include "IntegerText.h"
#include "LookupComboBox.h"
#include "LookupStatements.h"
#include "MouseClickSignal.h"
#include "RadioGroup.h"
#include "TfExport.h"
#include "TimetableStatement.h"
#include "UpDownSpinner.h"
#include "WindowFonts.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor clBlue(0, 0, 255);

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

QLabel* label(QWidget* parent, const QString& text, int left, int top, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    l->adjustSize();
    l->setBuddy(buddy);
    return l;
}

// A check box without caption, or with one, on a group's frame line right after its caption text.
void placeOnFrameLine(QGroupBox* group, QCheckBox* box, int width)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    const int textWidth = group->fontMetrics().horizontalAdvance(group->title().trimmed());
    box->setGeometry(label.left() + textWidth + 5, qMax(0, label.center().y() - 9), width, 18);
    box->setAutoFillBackground(true);  // the frame line stops at the box, as at the caption
    box->raise();
}

QToolButton* speedButton(QWidget* parent, const QString& name, const QString& caption, int left,
                         const QString& themeIcon, const QString& fallbackIcon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 3, 100, 34);
    if (!themeIcon.isEmpty()) {
        button->setIcon(QIcon::fromTheme(themeIcon, QIcon(fallbackIcon)));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return button;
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

    auto* body = new QWidget(this);
    body->setAutoFillBackground(true);
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    body->setPalette(palette);
    // Group captions sit on the frame line, as do the filters' check boxes after them.
    body->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px;"
        " padding: 0px 1px; background-color: palette(button); }"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(body);
    buildFilterPanel(body);
    buildResults(body);

    // The connection opens with the components. A failure is shown once and not
    // retried: the window opens all the same and every command reports it.
    guarded(this, [&] {
        try {
            ADOConnection1.open(connectionString());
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

// ---- Layout ----

void TfrmRelHorario::buildFilterPanel(QWidget* parent)
{
    auto* panel = new QGroupBox(parent);
    panel->setObjectName(QStringLiteral("GroupBox1"));
    panel->setFixedHeight(249);
    auto* bar = new QVBoxLayout(panel);
    bar->setContentsMargins(2, 0, 2, 2);
    bar->addStretch();
    buildLeftColumn(panel);
    buildOptionalFilters(panel);
    buildButtonBar(panel);
    parent->layout()->addWidget(panel);
}

void TfrmRelHorario::buildLeftColumn(QGroupBox* panel)
{
    DBLookupComboBoxUnidades = new LookupComboBox(panel);
    DBLookupComboBoxUnidades->setObjectName(QStringLiteral("DBLookupComboBoxUnidades"));
    DBLookupComboBoxUnidades->setGeometry(14, 23, 255, 21);
    DBLookupComboBoxUnidades->setDataSource(&DSUnidades);
    DBLookupComboBoxUnidades->setKeyField(QStringLiteral("COD_INSTITUICAO"));
    DBLookupComboBoxUnidades->setListField(QStringLiteral("DESC_INSTITUICAO"));
    DBLookupComboBoxUnidades->setAccessibleDescription(QStringLiteral("Campus"));
    connect(DBLookupComboBoxUnidades, &LookupComboBox::closeUp, this,
            entry(&TfrmRelHorario::DBLookupComboBoxUnidadesCloseUp));
    label(panel, QStringLiteral("Campus:"), 16, 7, DBLookupComboBoxUnidades);

    EditAno = new QLineEdit(panel);
    EditAno->setObjectName(QStringLiteral("EditAno"));
    EditAno->setGeometry(16, 62, 65, 21);
    UpDown1 = new UpDownSpinner(panel);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(81, 62, 16, 21);
    UpDown1->setEdit(EditAno);
    UpDown1->setRange(0, 9999);
    UpDown1->setAccessibleName(QStringLiteral("Ano"));
    label(panel, QStringLiteral("Ano:"), 16, 46, EditAno);
    connect(new MouseClickSignal(EditAno), &MouseClickSignal::clicked, this, entry(&TfrmRelHorario::EditAnoClick));

    EditSemestre = new QLineEdit(QStringLiteral("1"), panel);
    EditSemestre->setObjectName(QStringLiteral("EditSemestre"));
    EditSemestre->setGeometry(120, 62, 57, 21);
    UpDown2 = new UpDownSpinner(panel);
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    UpDown2->setGeometry(177, 62, 16, 21);
    UpDown2->setEdit(EditSemestre);
    UpDown2->setRange(0, 2);
    UpDown2->setAccessibleName(QStringLiteral("Semestre"));
    label(panel, QStringLiteral("Semestre:"), 120, 46, EditSemestre);
    connect(new MouseClickSignal(EditSemestre), &MouseClickSignal::clicked, this,
            entry(&TfrmRelHorario::EditSemestreClick));

    auto* dateGroup = new QGroupBox(QStringLiteral("Data  "), panel);
    dateGroup->setObjectName(QStringLiteral("GroupBox2"));
    dateGroup->setGeometry(14, 91, 260, 49);
    DateTimePickerDiaAula = new DatePicker(dateGroup);
    DateTimePickerDiaAula->setObjectName(QStringLiteral("DateTimePickerDiaAula"));
    DateTimePickerDiaAula->setGeometry(6, 19, 248, 22);
    DateTimePickerDiaAula->setAccessibleName(QStringLiteral("Data"));
    CheckBoxTodososdias = new QCheckBox(QStringLiteral("Todos os dias"), dateGroup);
    CheckBoxTodososdias->setObjectName(QStringLiteral("CheckBoxTodososdias"));
    placeOnFrameLine(dateGroup, CheckBoxTodososdias, CheckBoxTodososdias->sizeHint().width());
    connectCheckBox(CheckBoxTodososdias, &TfrmRelHorario::CheckBoxTodososdiasClick);

    RadioGroupTurno = new RadioGroup(QStringLiteral("Turno"),
                                     {QStringLiteral("TODOS"), QStringLiteral("Matutino"), QStringLiteral("Vespertino"),
                                      QStringLiteral("Noturno")},
                                     2, panel);
    RadioGroupTurno->setObjectName(QStringLiteral("RadioGroupTurno"));
    RadioGroupTurno->setGeometry(14, 147, 260, 57);
    RadioGroupTurno->setAccessibleName(QStringLiteral("Turno"));
}

void TfrmRelHorario::buildOptionalFilters(QGroupBox* panel)
{
    QGroupBox* group = filterGroup(panel, QStringLiteral("GroupBox6"), QStringLiteral("Departamento:     "),
                                   QRect(360, 11, 400, 42), &CheckBoxDepartamento,
                                   QStringLiteral("CheckBoxDepartamento"), &TfrmRelHorario::CheckBoxDepartamentoClick);
    DBLookupComboBoxDepartamentos = lookupCombo(
        group, QStringLiteral("DBLookupComboBoxDepartamentos"), &DSDepartamentos, QStringLiteral("COD_DEPARTAMENTO"),
        QStringLiteral("DESC_DEPARTAMENTO"), 393, &TfrmRelHorario::DBLookupComboBoxDepartamentosCloseUp);
    DBLookupComboBoxDepartamentos->setEnabled(false);

    group = filterGroup(panel, QStringLiteral("GroupBox3"), QStringLiteral("Curso:   "), QRect(360, 62, 400, 42),
                        &CheckBoxCurso, QStringLiteral("CheckBoxCurso"), &TfrmRelHorario::CheckBoxCursoClick);
    DBLookupComboBoxCursos = lookupCombo(group, QStringLiteral("DBLookupComboBoxCursos"), &DSCursos,
                                         QStringLiteral("COD_CURSO"), QStringLiteral("DESC_CURSO"), 393, nullptr);
    connect(DBLookupComboBoxCursos, &LookupComboBox::clicked, this, entry(&TfrmRelHorario::DBLookupComboBoxCursosClick));

    group = filterGroup(panel, QStringLiteral("GroupBox4"), QStringLiteral("Professor:   "), QRect(360, 113, 400, 42),
                        &CheckBoxProfessor, QStringLiteral("CheckBoxProfessor"), &TfrmRelHorario::CheckBoxProfessorClick);
    DBLookupComboBoxProfessor = lookupCombo(group, QStringLiteral("DBLookupComboBoxProfessor"), &DSProfessor,
                                            QStringLiteral("COD_PROFESSOR"), QStringLiteral("NOME_PESSOA"), 393, nullptr);

    group = filterGroup(panel, QStringLiteral("GroupBox5"), QStringLiteral("Disciplina:     "), QRect(360, 164, 400, 42),
                        &CheckBoxDisciplina, QStringLiteral("CheckBoxDisciplina"),
                        &TfrmRelHorario::CheckBoxDisciplinaClick);
    DBLookupComboBox3 = lookupCombo(group, QStringLiteral("DBLookupComboBox3"), &DSDisciplinas,
                                    QStringLiteral("COD_DISCIPLINA"), QStringLiteral("DESC_DISCIPLINA"), 393, nullptr);
    DBEdit5 = new DataTextBox(group);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    DBEdit5->setGeometry(3, 14, 373, DBLookupComboBox3->height());
    DBEdit5->setDataSource(&DSDisciplinas);
    DBEdit5->setDataField(QStringLiteral("DESC_DISCIPLINA"));
    DBEdit5->setAccessibleName(QStringLiteral("Nome da disciplina"));
    DBEdit5->raise();

    group = filterGroup(panel, QStringLiteral("GroupBox7"), QStringLiteral("Turma:     "), QRect(800, 11, 185, 42),
                        &CheckBoxTurma, QStringLiteral("CheckBoxTurma"), &TfrmRelHorario::CheckBoxTurmaClick);
    DBLookupComboBoxTurmas = lookupCombo(group, QStringLiteral("DBLookupComboBoxTurmas"), &DSTurmas,
                                         QStringLiteral("COD_TURMA"), QStringLiteral("SIGLA_TURMA"), 178, nullptr);
    DBLookupComboBoxTurmas->setEnabled(false);

    group = filterGroup(panel, QStringLiteral("GroupBox8"), QStringLiteral("Sala:      "), QRect(800, 62, 185, 42),
                        &CheckBoxSala, QStringLiteral("CheckBoxSala"), &TfrmRelHorario::CheckBoxSalaClick);
    DBLookupComboBoxSalas = lookupCombo(group, QStringLiteral("DBLookupComboBoxSalas"), &DSSalas,
                                        QStringLiteral("COD_SALA"), QStringLiteral("SIGLA_SALA"), 178, nullptr);
    DBLookupComboBoxSalas->setEnabled(false);
}

QGroupBox* TfrmRelHorario::filterGroup(QGroupBox* panel, const QString& name, const QString& caption,
                                       const QRect& geometry, QCheckBox** box, const QString& boxName, Handler handler)
{
    auto* group = new QGroupBox(caption, panel);
    group->setObjectName(name);
    group->setGeometry(geometry);
    *box = new QCheckBox(group);
    (*box)->setObjectName(boxName);
    // Spoken as the group's caption, without its colon and blanks.
    (*box)->setAccessibleName(caption.trimmed().chopped(1));
    placeOnFrameLine(group, *box, 16);
    connectCheckBox(*box, handler);
    return group;
}

LookupComboBox* TfrmRelHorario::lookupCombo(QGroupBox* group, const QString& name, DataSource* source,
                                            const QString& keyField, const QString& listField, int width,
                                            Handler closeUp)
{
    auto* combo = new LookupComboBox(group);
    combo->setObjectName(name);
    combo->setGeometry(3, 14, width, 21);
    combo->setDataSource(source);
    combo->setKeyField(keyField);
    combo->setListField(listField);
    const QString spoken = group->title().trimmed().chopped(1);
    combo->setAccessibleName(spoken);
    combo->setAccessibleDescription(spoken);
    if (closeUp)
        connect(combo, &LookupComboBox::closeUp, this, entry(closeUp));
    return combo;
}

void TfrmRelHorario::buildButtonBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("Panel3"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFixedHeight(40);
    parent->layout()->addWidget(bar);

    QToolButton* consultar = speedButton(bar, QStringLiteral("SpeedButton4"), QStringLiteral("Consultar"), 309,
                                         QStringLiteral("system-search"), QStringLiteral(":/icons/consultar.png"));
    connect(consultar, &QToolButton::clicked, this, entry(&TfrmRelHorario::SpeedButton4Click));
    QToolButton* imprimir = speedButton(bar, QStringLiteral("SpeedButtonImprimir"), QStringLiteral("Imprimir"), 494,
                                        QStringLiteral("document-print"), QStringLiteral(":/icons/imprimir.png"));
    connect(imprimir, &QToolButton::clicked, this, entry(&TfrmRelHorario::SpeedButtonImprimirClick));
    QToolButton* exportar = speedButton(bar, QStringLiteral("SpeedButton2"), QStringLiteral("Exportar"), 679, {}, {});
    connect(exportar, &QToolButton::clicked, this, entry(&TfrmRelHorario::SpeedButton2Click));
    QToolButton* sair = speedButton(bar, QStringLiteral("SpeedButton3"), QStringLiteral("Sair"), 865,
                                    QStringLiteral("application-exit"), QStringLiteral(":/icons/sair.png"));
    sair->setFont(WindowFonts::msSansSerif(13));
    connect(sair, &QToolButton::clicked, this, entry(&TfrmRelHorario::SpeedButton6Click));

    auto* keys = new CommandKeys(this);
    keys->add(consultar, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                          QKeySequence(Qt::Key_F5)});
    keys->add(imprimir, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    keys->add(exportar, {QKeySequence(Qt::CTRL | Qt::Key_E)});
    keys->add(sair, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
}

void TfrmRelHorario::buildResults(QWidget* parent)
{
    auto* results = new QWidget(parent);
    results->setObjectName(QStringLiteral("Panel2"));
    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QFrame(results);
    strip->setObjectName(QStringLiteral("Panel1"));
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setFixedHeight(33);
    auto* title = new QLabel(QStringLiteral("Docentes"), strip);
    title->setObjectName(QStringLiteral("Label1"));
    QFont font = WindowFonts::arial(24);
    font.setWeight(QFont::Black);
    font.setItalic(true);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, clBlue);
    title->setPalette(palette);
    title->adjustSize();
    title->move(15, (33 - title->height()) / 2);
    column->addWidget(strip);

    dbgAlunos = new DataGrid(results);
    dbgAlunos->setObjectName(QStringLiteral("dbgAlunos"));
    dbgAlunos->setAccessibleName(QStringLiteral("Docentes"));
    dbgAlunos->setDataSource(&DSHorarios);
    dbgAlunos->setColumns({
        {QStringLiteral("COD_TURNO"), QStringLiteral("Turno"), 0},
        {QStringLiteral("NOME_PESSOA"), QStringLiteral("Nome do Professor"), 0},
        {QStringLiteral("DESC_DISCIPLINA"), QStringLiteral("Disciplina"), 236},
        {QStringLiteral("DIA_SEM"), QStringLiteral("Dia"), 0},
        {QStringLiteral("HORA_INICIO"), QStringLiteral("Aula"), 0, QStringLiteral("00:00:00")},
        {QStringLiteral("SIGLA_SALA"), QStringLiteral("Sala"), 135},
        {QStringLiteral("SIGLA_TURMA"), QStringLiteral("Turma"), 0},
    });
    column->addWidget(dbgAlunos, 1);
    parent->layout()->addWidget(results);
}

void TfrmRelHorario::connectCheckBox(QCheckBox* box, Handler handler)
{
    connect(box, &QCheckBox::toggled, this, entry(handler));
}

std::function<void()> TfrmRelHorario::entry(Handler handler)
{
    return [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); };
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
    ppReportHorarios->print(this);
}

// Shades the detail lines: white and light grey in turn, from the fill the last line left.
void TfrmRelHorario::ppDetailBand1BeforePrint()
{
    static const QColor white(255, 255, 255);
    static const QColor lightGrey(244, 244, 244);
    ReportRegion& region = ppReportHorarios->region(QStringLiteral("ppRegion1"));
    region.setFill(region.fill() == white ? lightGrey : white);
}

void TfrmRelHorario::SpeedButton2Click()
{
    if (!fExport_)
        return;
    fExport_->setTabela(&ADOQryHorarios);
    fExport_->exec();
}
