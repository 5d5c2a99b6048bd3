// The main window's controls: where each sits, its caption, font and accessible name, and
// which handler each signal goes to. The behaviour lives in TfrmRelHorario.cpp.
#include "TfrmRelHorario.h"

#include "CommandKeys.h"
#include "DataGrid.h"
#include "DataTextBox.h"
#include "DatePicker.h"
#include "GroupBoxFrameLineStyle.h"
#include "Guard.h"
#include "LookupComboBox.h"
#include "MouseClickSignal.h"
#include "RadioGroup.h"
#include "SharedStyle.h"
#include "UpDownSpinner.h"
#include "WindowFonts.h"

#include <QCheckBox>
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

// The buddy links the caption to its control, which lets assistive tools use the caption as the
// control's name.
QLabel* label(QWidget* parent, const QString& text, int left, int top, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    // The label is in no layout, so it has to be sized to its text here.
    l->adjustSize();
    l->setBuddy(buddy);
    return l;
}

// A number box at `box` with an up-down spinner from 0 to `maximum` at its right, spoken as
// the caption standing above the box.
UpDownSpinner* numberBox(QWidget* panel, QLineEdit* edit, const QString& name, const QRect& box, const QString& spinnerName,
                         int maximum, const QString& caption)
{
    edit->setObjectName(name);
    edit->setGeometry(box);
    auto* spinner = new UpDownSpinner(panel);
    spinner->setObjectName(spinnerName);
    // QRect::right() is left + width - 1, so + 1 sets the spinner flush against the box: the year
    // box at 16 with width 65 ends at 80, and the spinner starts at 81.
    spinner->setGeometry(box.right() + 1, box.top(), 16, box.height());
    spinner->setEdit(edit);
    spinner->setRange(0, maximum);
    // Drops the last character, so Ano: is spoken as Ano. A caption passed in has to end with its
    // colon.
    spinner->setAccessibleName(caption.chopped(1));
    // A box at y 62 gets its caption at y 46.
    label(panel, caption, box.left(), box.top() - 16, edit);
    return spinner;
}

// A check box without caption, or with one, on a group's frame line right after its caption text.
void placeOnFrameLine(QGroupBox* group, QCheckBox* box, int width)
{
    // Asks the style where it draws the caption, since that depends on style and font. The group
    // therefore needs its style, title and size before this call.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    // The blanks at the end of a title widen the gap in the frame line. Trimming them measures the
    // visible text alone, so the box lands in that gap.
    const int textWidth = group->fontMetrics().horizontalAdvance(group->title().trimmed());
    // The box is 18 high, so 9 above the caption's centre lines the two up; qMax keeps it from
    // starting above the group.
    box->setGeometry(label.left() + textWidth + 5, qMax(0, label.center().y() - 9), width, 18);
    box->setAutoFillBackground(true);  // the frame line stops at the box, as at the caption
    box->raise();
}

QToolButton* speedButton(QWidget* parent, const QString& name, const QString& caption, int left, const QString& themeIcon,
                         const QString& fallbackIcon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    // A click leaves the focus in the edit or combo in use; the keyboard reaches these buttons
    // through CommandKeys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 3, 100, 34);
    // An empty theme name asks for a button with text alone. Otherwise the desktop theme's icon is
    // preferred, and the bundled file stands in where the theme has none.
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

void TfrmRelHorario::buildBody()
{
    auto* body = new QWidget(this);
    body->setAutoFillBackground(true);
    QPalette palette = body->palette();
    // The automatic fill paints with the Window role, so the Button colour is copied into it.
    // Children inherit the palette, which lets the filled check boxes on the frame lines match
    // their surroundings.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    body->setPalette(palette);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(body);
    // Both builders append to the layout set above, so it must exist first, and the order of the
    // calls puts the filters over the results.
    buildFilterPanel(body);
    buildResults(body);
}

void TfrmRelHorario::buildFilterPanel(QWidget* parent)
{
    // Group captions sit on the frame line, as do the filters' check boxes after them.
    auto* panel = new QGroupBox(parent);
    // A style set on a widget is not passed on to its children and is not owned by the widget, so
    // each group sets the shared instance for itself.
    panel->setStyle(sharedStyle<GroupBoxFrameLineStyle>());
    panel->setObjectName(QStringLiteral("GroupBox1"));
    // The filters stand at fixed coordinates, the lowest ending at 164 + 42 = 206. A height of 249
    // leaves 43 below them for the button bar, which is 40 high; moving a filter down means
    // raising this too.
    panel->setFixedHeight(249);
    auto* bar = new QVBoxLayout(panel);
    bar->setContentsMargins(2, 0, 2, 2);
    // Takes up the free height, so the button bar added later sits at the bottom of the panel.
    bar->addStretch();
    // These controls are placed by coordinates; just the button bar joins the panel's layout. The
    // order of creation is also the default tab order, so the left column comes before the
    // optional filters.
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
    DBLookupComboBoxUnidades->setDataSource(&session_.campusSource());
    DBLookupComboBoxUnidades->setKeyField(QStringLiteral("COD_INSTITUICAO"));
    DBLookupComboBoxUnidades->setListField(QStringLiteral("DESC_INSTITUICAO"));
    DBLookupComboBoxUnidades->setAccessibleDescription(QStringLiteral("Campus"));
    // A campus changed with the drop-down closed runs the close-up handler as well, so the
    // dependent lists never stay those of another campus.
    connectGuarded(DBLookupComboBoxUnidades, &LookupComboBox::closeUp, this,
                   &TfrmRelHorario::DBLookupComboBoxUnidadesCloseUp);
    connectGuarded(DBLookupComboBoxUnidades, &LookupComboBox::changedWhileClosed, this,
                   &TfrmRelHorario::DBLookupComboBoxUnidadesCloseUp);
    label(panel, QStringLiteral("Campus:"), 16, 7, DBLookupComboBoxUnidades);

    EditAno = new QLineEdit(panel);
    UpDown1 = numberBox(panel, EditAno, QStringLiteral("EditAno"), QRect(16, 62, 65, 21), QStringLiteral("UpDown1"), 9999,
                        QStringLiteral("Ano:"));
    // QLineEdit has no click signal, so this helper supplies one. It is a child of the edit and is
    // deleted with it. Typing in the edit does not run the handler.
    connectGuarded(new MouseClickSignal(EditAno), &MouseClickSignal::clicked, this, &TfrmRelHorario::EditAnoClick);

    // The semester has a starting text here, while the year is filled in by FormCreate from
    // today's date.
    EditSemestre = new QLineEdit(QStringLiteral("1"), panel);
    UpDown2 = numberBox(panel, EditSemestre, QStringLiteral("EditSemestre"), QRect(120, 62, 57, 21),
                        QStringLiteral("UpDown2"), 2, QStringLiteral("Semestre:"));
    connectGuarded(new MouseClickSignal(EditSemestre), &MouseClickSignal::clicked, this, &TfrmRelHorario::EditSemestreClick);

    auto* dateGroup = new QGroupBox(QStringLiteral("Data  "), panel);
    dateGroup->setStyle(sharedStyle<GroupBoxFrameLineStyle>());
    dateGroup->setObjectName(QStringLiteral("GroupBox2"));
    dateGroup->setGeometry(14, 91, 260, 49);
    DateTimePickerDiaAula = new DatePicker(dateGroup);
    DateTimePickerDiaAula->setObjectName(QStringLiteral("DateTimePickerDiaAula"));
    DateTimePickerDiaAula->setGeometry(6, 19, 248, 22);
    DateTimePickerDiaAula->setAccessibleName(QStringLiteral("Data"));
    CheckBoxTodososdias = new QCheckBox(QStringLiteral("Todos os dias"), dateGroup);
    CheckBoxTodososdias->setObjectName(QStringLiteral("CheckBoxTodososdias"));
    // This box has a caption of its own and needs the width of its size hint; the filters' boxes
    // have none and get a fixed 16.
    placeOnFrameLine(dateGroup, CheckBoxTodososdias, CheckBoxTodososdias->sizeHint().width());
    connectCheckBox(CheckBoxTodososdias, &TfrmRelHorario::CheckBoxTodososdiasClick);

    RadioGroupTurno = new RadioGroup(
        QStringLiteral("Turno"),
        {QStringLiteral("TODOS"), QStringLiteral("Matutino"), QStringLiteral("Vespertino"), QStringLiteral("Noturno")}, 2,
        panel);
    RadioGroupTurno->setObjectName(QStringLiteral("RadioGroupTurno"));
    RadioGroupTurno->setStyle(sharedStyle<GroupBoxFrameLineStyle>());
    RadioGroupTurno->setGeometry(14, 147, 260, 57);
    RadioGroupTurno->setAccessibleName(QStringLiteral("Turno"));
}

void TfrmRelHorario::buildOptionalFilters(QGroupBox* panel)
{
    // Each filter is built in two steps: the group with its check box, then the combo inside. The
    // group has to come first, because the combo takes its spoken name from the group's title.
    QGroupBox* group = filterGroup(panel, QStringLiteral("GroupBox6"), QStringLiteral("Departamento:     "),
                                   QRect(360, 11, 400, 42), &CheckBoxDepartamento, QStringLiteral("CheckBoxDepartamento"),
                                   &TfrmRelHorario::CheckBoxDepartamentoClick);
    DBLookupComboBoxDepartamentos = lookupCombo(group, QStringLiteral("DBLookupComboBoxDepartamentos"),
                                                &session_.source(FilterList::Department), QStringLiteral("COD_DEPARTAMENTO"),
                                                QStringLiteral("DESC_DEPARTAMENTO"), 393,
                                                &TfrmRelHorario::DBLookupComboBoxDepartamentosCloseUp);
    // Department, class and room start disabled, while course, teacher and discipline start
    // enabled. The session can switch them later through listEnabled.
    DBLookupComboBoxDepartamentos->setEnabled(false);

    group = filterGroup(panel, QStringLiteral("GroupBox3"), QStringLiteral("Curso:   "), QRect(360, 62, 400, 42),
                        &CheckBoxCurso, QStringLiteral("CheckBoxCurso"), &TfrmRelHorario::CheckBoxCursoClick);
    DBLookupComboBoxCursos = lookupCombo(group, QStringLiteral("DBLookupComboBoxCursos"),
                                         &session_.source(FilterList::Course), QStringLiteral("COD_CURSO"),
                                         QStringLiteral("DESC_CURSO"), 393, nullptr);
    // The course combo reacts to clicked, where the department combo reacts to closeUp; the
    // nullptr above leaves its close-up unconnected.
    connectGuarded(DBLookupComboBoxCursos, &LookupComboBox::clicked, this, &TfrmRelHorario::DBLookupComboBoxCursosClick);

    group = filterGroup(panel, QStringLiteral("GroupBox4"), QStringLiteral("Professor:   "), QRect(360, 113, 400, 42),
                        &CheckBoxProfessor, QStringLiteral("CheckBoxProfessor"), &TfrmRelHorario::CheckBoxProfessorClick);
    // With no close-up handler, choosing a teacher runs no handler of this window; the same holds
    // for discipline, class and room.
    DBLookupComboBoxProfessor = lookupCombo(group, QStringLiteral("DBLookupComboBoxProfessor"),
                                            &session_.source(FilterList::Teacher), QStringLiteral("COD_PROFESSOR"),
                                            QStringLiteral("NOME_PESSOA"), 393, nullptr);

    group = filterGroup(panel, QStringLiteral("GroupBox5"), QStringLiteral("Disciplina:     "), QRect(360, 164, 400, 42),
                        &CheckBoxDisciplina, QStringLiteral("CheckBoxDisciplina"), &TfrmRelHorario::CheckBoxDisciplinaClick);
    DBLookupComboBox3 = lookupCombo(group, QStringLiteral("DBLookupComboBox3"), &session_.source(FilterList::Discipline),
                                    QStringLiteral("COD_DISCIPLINA"), QStringLiteral("DESC_DISCIPLINA"), 393, nullptr);
    DBEdit5 = new DataTextBox(group);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    // Lies over the discipline combo and shows the name from the same source. The combo is 393
    // wide and this box 373 from the same left edge, so the combo's last 20 pixels stay uncovered
    // and can still be clicked.
    DBEdit5->setGeometry(3, 14, 373, DBLookupComboBox3->height());
    DBEdit5->setDataSource(&session_.source(FilterList::Discipline));
    DBEdit5->setDataField(QStringLiteral("DESC_DISCIPLINA"));
    DBEdit5->setAccessibleName(QStringLiteral("Nome da disciplina"));
    // Must stay above the combo it overlaps, or the combo would hide it.
    DBEdit5->raise();

    group = filterGroup(panel, QStringLiteral("GroupBox7"), QStringLiteral("Turma:     "), QRect(800, 11, 185, 42),
                        &CheckBoxTurma, QStringLiteral("CheckBoxTurma"), &TfrmRelHorario::CheckBoxTurmaClick);
    DBLookupComboBoxTurmas = lookupCombo(group, QStringLiteral("DBLookupComboBoxTurmas"),
                                         &session_.source(FilterList::Class), QStringLiteral("COD_TURMA"),
                                         QStringLiteral("SIGLA_TURMA"), 178, nullptr);
    DBLookupComboBoxTurmas->setEnabled(false);

    group = filterGroup(panel, QStringLiteral("GroupBox8"), QStringLiteral("Sala:      "), QRect(800, 62, 185, 42),
                        &CheckBoxSala, QStringLiteral("CheckBoxSala"), &TfrmRelHorario::CheckBoxSalaClick);
    DBLookupComboBoxSalas = lookupCombo(group, QStringLiteral("DBLookupComboBoxSalas"), &session_.source(FilterList::Room),
                                        QStringLiteral("COD_SALA"), QStringLiteral("SIGLA_SALA"), 178, nullptr);
    DBLookupComboBoxSalas->setEnabled(false);
}

// Creates a filter's frame and check box together. The box goes back through the out parameter, so
// the caller passes the address of its member, and the group is returned for the combo to be
// placed in.
QGroupBox* TfrmRelHorario::filterGroup(QGroupBox* panel, const QString& name, const QString& caption, const QRect& geometry,
                                       QCheckBox** box, const QString& boxName, Handler handler)
{
    auto* group = new QGroupBox(caption, panel);
    group->setStyle(sharedStyle<GroupBoxFrameLineStyle>());
    group->setObjectName(name);
    group->setGeometry(geometry);
    *box = new QCheckBox(group);
    (*box)->setObjectName(boxName);
    // Spoken as the group's caption, without its colon and blanks.
    (*box)->setAccessibleName(caption.trimmed().chopped(1));
    // Comes after the style and geometry are set, since the position is worked out from them.
    placeOnFrameLine(group, *box, 16);
    // Most of these handlers call controls(), which reads every filter box, so a box must not be
    // toggled until all the groups are built.
    connectCheckBox(*box, handler);
    return group;
}

LookupComboBox* TfrmRelHorario::lookupCombo(QGroupBox* group, const QString& name, DataSource* source,
                                            const QString& keyField, const QString& listField, int width, Handler closeUp)
{
    auto* combo = new LookupComboBox(group);
    combo->setObjectName(name);
    // From the left offset of 3, a width of 393 in a group of 400 and one of 178 in a group of 185
    // both leave 4 pixels at the right.
    combo->setGeometry(3, 14, width, 21);
    combo->setDataSource(source);
    combo->setKeyField(keyField);
    combo->setListField(listField);
    // Trimming removes the blanks kept for the check box and chopped(1) the colon, so the title
    // ends as Departamento. A title without a colon would lose its last letter.
    const QString spoken = group->title().trimmed().chopped(1);
    combo->setAccessibleName(spoken);
    combo->setAccessibleDescription(spoken);
    // A null handler is how the caller leaves the close-up unconnected.
    if (closeUp)
        connectGuarded(combo, &LookupComboBox::closeUp, this, closeUp);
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
    connectGuarded(consultar, &QToolButton::clicked, this, &TfrmRelHorario::SpeedButton4Click);
    QToolButton* imprimir = speedButton(bar, QStringLiteral("SpeedButtonImprimir"), QStringLiteral("Imprimir"), 494,
                                        QStringLiteral("document-print"), QStringLiteral(":/icons/imprimir.png"));
    connectGuarded(imprimir, &QToolButton::clicked, this, &TfrmRelHorario::SpeedButtonImprimirClick);
    QToolButton* exportar = speedButton(bar, QStringLiteral("SpeedButton2"), QStringLiteral("Exportar"), 679, {}, {});
    connectGuarded(exportar, &QToolButton::clicked, this, &TfrmRelHorario::SpeedButton2Click);
    // The object is named SpeedButton3 but runs SpeedButton6Click, so a search by the button's
    // name does not lead to its handler.
    QToolButton* sair = speedButton(bar, QStringLiteral("SpeedButton3"), QStringLiteral("Sair"), 865,
                                    QStringLiteral("application-exit"), QStringLiteral(":/icons/sair.png"));
    sair->setFont(WindowFonts::msSansSerif(13));
    connectGuarded(sair, &QToolButton::clicked, this, &TfrmRelHorario::SpeedButton6Click);

    // Takes the top-level window itself, because the event filter compares widget->window() with
    // it. The buttons need their captions by now, as add() copies them into the tooltips.
    auto* keys = new CommandKeys(this);
    // Three sequences click the same button. The tooltip leaves out the Return one and reads like
    // Consultar (Ctrl+Enter, F5).
    keys->add(consultar,
              {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F5)});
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
    // QLabel draws its text in the WindowText role, so changing that role colours the title.
    palette.setColor(QPalette::WindowText, clBlue);
    title->setPalette(palette);
    title->adjustSize();
    // Centres the title in the strip's height of 33: a label 25 high gets y = (33 - 25) / 2 = 4.
    // It has to follow adjustSize, which gives the label its height for the font set above.
    title->move(15, (33 - title->height()) / 2);
    column->addWidget(strip);

    dbgAlunos = new DataGrid(results);
    dbgAlunos->setObjectName(QStringLiteral("dbgAlunos"));
    dbgAlunos->setAccessibleName(QStringLiteral("Docentes"));
    // The attendance sheet is built on this same source, so the grid and the printout draw on one
    // set of rows.
    dbgAlunos->setDataSource(&session_.timetableSource());
    // Each entry gives the dataset field first and then the heading, which need not resemble it:
    // HORA_INICIO stands under Aula.
    dbgAlunos->setColumns({
        {QStringLiteral("COD_TURNO"), QStringLiteral("Turno"), 0},
        {QStringLiteral("NOME_PESSOA"), QStringLiteral("Nome do Professor"), 0},
        {QStringLiteral("DESC_DISCIPLINA"), QStringLiteral("Disciplina"), 236},
        {QStringLiteral("DIA_SEM"), QStringLiteral("Dia"), 0},
        {QStringLiteral("HORA_INICIO"), QStringLiteral("Aula"), 0, QStringLiteral("00:00:00")},
        {QStringLiteral("SIGLA_SALA"), QStringLiteral("Sala"), 135},
        {QStringLiteral("SIGLA_TURMA"), QStringLiteral("Turma"), 0},
    });
    // The stretch factor gives the grid the height left below the fixed strip.
    column->addWidget(dbgAlunos, 1);
    // The filter panel above has a fixed height, so the results take up the change when the window
    // is resized.
    parent->layout()->addWidget(results);
}
