#include "DataTextBox.h"
#include "MessageBoxRecorder.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "UpDownSpinner.h"
#include "WindowProbe.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sqlite3.h>

namespace {

const QString campusCombo = QStringLiteral("DBLookupComboBoxUnidades");
const QString departmentCombo = QStringLiteral("DBLookupComboBoxDepartamentos");
const QStringList rowFields{"NOME_PESSOA", "DESC_DISCIPLINA", "DIA_SEM", "SIGLA_TURMA"};

}  // namespace

class CascadeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void campusCloseUpAgain_data();
    void campusCloseUpAgain();
    void arrowKeysRunNoCascade();
    void campusLists_data();
    void campusLists();
    void departmentCodes_data();
    void departmentCodes();
    void uncheckingDepartmentBox_data();
    void uncheckingDepartmentBox();
    void listsBeforeAnyCampus();
    void disciplineWithoutEarlierChoice();
    void courseKeptAcrossReopening_data();
    void courseKeptAcrossReopening();
    void classListFollowsClicksNotSpinner();
    void classListAndCourse();
    void classBoxReopensBothWays();
    void failureEndsTheCascade();
    void nestedFailureEndsTheOuterHandler();
    void missingValues_data();
    void missingValues();
    void consultarHonoursFilters_data();
    void consultarHonoursFilters();

private:
    void consult(int shift = 0);
    QString key(const QString& dataset, const QString& field) const { return p_->currentKey(dataset, field); }
    QStringList list(const QString& dataset, const QString& field) const { return p_->rows(dataset, {field}); }

    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<MessageBoxRecorder> boxes_;  // no box ever waits for a click
    std::unique_ptr<WindowProbe> p_;
};

void CascadeTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    connection_ = SchoolFixture::write(dir_.filePath("school.sqlite"));
}

void CascadeTest::init()
{
    boxes_ = std::make_unique<MessageBoxRecorder>();
    p_ = std::make_unique<WindowProbe>(connection_);
    p_->control<QLineEdit>("EditAno")->setText(QString::number(SchoolFixture::year));
}

void CascadeTest::cleanup()
{
    p_.reset();
    boxes_.reset();
}

// All days, the given shift, Consultar.
void CascadeTest::consult(int shift)
{
    if (!p_->box("CheckBoxTodososdias")->isChecked())
        p_->box("CheckBoxTodososdias")->click();
    p_->control<RadioGroup>("RadioGroupTurno")->setItemIndex(shift);
    p_->control<QToolButton>("SpeedButton4")->click();
}

void CascadeTest::campusCloseUpAgain_data()
{
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("same campus chosen") << false;
    QTest::newRow("drop-down dismissed (Escape, click outside)") << true;
}

void CascadeTest::campusCloseUpAgain()
{
    QFETCH(bool, dismissed);
    p_->choose(campusCombo, "2");
    p_->box("CheckBoxDepartamento")->click();
    p_->choose(departmentCombo, "40");
    p_->box("CheckBoxTurma")->click();
    p_->box("CheckBoxSala")->click();
    p_->combo("DBLookupComboBoxSalas")->setKeyValue("601");
    p_->box("CheckBoxDisciplina")->click();
    consult();
    QVERIFY(p_->dataset("ADOQryHorarios").isOpen());

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    if (dismissed)
        p_->dismiss(campusCombo);
    else
        p_->choose(campusCombo, "2");
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(!p_->dataset("ADOQryHorarios").isOpen());
    QVERIFY(!p_->dataset("ADODisciplinas").isOpen());
    // Unchecking the department box reopened the course and teacher lists without restriction.
    QCOMPARE(p_->dataset("ADOCursos").rowCount(), 3);
    QCOMPARE(p_->dataset("ADOQryProfessor").rowCount(), 5);
    QVERIFY(!p_->combo("DBLookupComboBoxCursos")->isEnabled());
    QVERIFY(!p_->box("CheckBoxDepartamento")->isChecked());
    QVERIFY(!p_->box("CheckBoxTurma")->isChecked());
    QVERIFY(p_->box("CheckBoxSala")->isChecked());
    QVERIFY(p_->box("CheckBoxDisciplina")->isChecked());
    QVERIFY(!p_->combo(departmentCombo)->isEnabled());
    QVERIFY(!p_->combo("DBLookupComboBoxTurmas")->isEnabled());
    QVERIFY(p_->combo("DBLookupComboBoxSalas")->isEnabled());
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-1M", "ART-1N", "QUI-1M"}));
    // The chosen room and department are among the reopened rows: they stay chosen.
    QCOMPARE(key("ADOQrySalas", "COD_SALA"), QStringLiteral("601"));
    QCOMPARE(p_->combo("DBLookupComboBoxSalas")->currentText(), QStringLiteral("LAB-2"));
    QCOMPARE(key("ADOQryDepartamentos", "COD_DEPARTAMENTO"), QStringLiteral("40"));
    QCOMPARE(p_->combo(departmentCombo)->currentText(), QStringLiteral("Física"));
    // Unchecking the department box rebuilt the list from the chosen department.
    QCOMPARE(p_->window->listaDepartamentos(), QStringLiteral("40,50"));
}

void CascadeTest::arrowKeysRunNoCascade()
{
    p_->choose(campusCombo, "2");
    p_->box("CheckBoxSala")->click();
    const QStringList classes = list("ADOTurmas", "SIGLA_TURMA");
    QTest::keyClick(p_->combo(campusCombo), Qt::Key_Down);
    QCOMPARE(key("ADOUnidades", "COD_INSTITUICAO"), QStringLiteral("3"));
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), classes);
    QCOMPARE(list("ADOQrySalas", "SIGLA_SALA"), (QStringList{"LAB-2", "S-101"}));
    consult();
    QCOMPARE(p_->dataset("ADOQryHorarios").sql().at(26), QStringLiteral("AND PROFESSORES.COD_INSTITUICAO = 3"));
}

void CascadeTest::campusLists_data()
{
    QTest::addColumn<QString>("campus");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QStringList>("classes");

    QTest::newRow("campus 1: only 459..462")
        << "1" << QStringList{"Administração", "Biologia", "Letras", "Matemática"} << QStringList{"S-A"}
        << QStringList{"LET-1M"};
    QTest::newRow("campus 2: all its departments")
        << "2" << QStringList{"Artes", "Ciências Exatas", "Física", "Química", "Óptica"}
        << QStringList{"LAB-2", "S-101"} << QStringList{"FIS-1M", "ART-1N", "QUI-1M"};
    QTest::newRow("campus without departments") << "3" << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("placeholder again") << "-1" << QStringList{} << QStringList{} << QStringList{};
}

void CascadeTest::campusLists()
{
    QFETCH(QString, campus);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, rooms);
    QFETCH(QStringList, classes);
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->choose(campusCombo, "2");
    p_->choose(campusCombo, campus);
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(list("ADOQryDepartamentos", "DESC_DEPARTAMENTO"), departments);
    QCOMPARE(list("ADOQrySalas", "SIGLA_SALA"), rooms);
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), classes);
    QCOMPARE(p_->combo(departmentCombo)->currentText(), departments.value(0));
    QCOMPARE(p_->combo("DBLookupComboBoxTurmas")->hasKey(), !classes.isEmpty());
}

void CascadeTest::departmentCodes_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("courses");
    QTest::addColumn<QStringList>("teachers");

    QTest::newRow("children, not grandchildren")
        << "12" << "12,40,41" << QStringList{"Bacharelado em Física", "Licenciatura em Química"}
        << QStringList{"Ana Souza", "Bruno Lima", "Carla Dias"};
    QTest::newRow("one child") << "40" << "40,50" << QStringList{"Bacharelado em Física"}
                               << QStringList{"Bruno Lima"};
    QTest::newRow("no sub-departments") << "60" << "60" << QStringList{"Artes Visuais"} << QStringList{"Davi Rocha"};
}

void CascadeTest::departmentCodes()
{
    QFETCH(QString, department);
    QFETCH(QString, codes);
    QFETCH(QStringList, courses);
    QFETCH(QStringList, teachers);
    p_->choose(campusCombo, "2");
    p_->box("CheckBoxDepartamento")->click();
    QVERIFY(p_->combo(departmentCombo)->isEnabled());
    QCOMPARE(p_->window->listaDepartamentos(), QStringLiteral("60"));  // the first by name
    p_->box("CheckBoxCurso")->click();
    p_->box("CheckBoxProfessor")->click();

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->choose(departmentCombo, department);
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(p_->window->listaDepartamentos(), codes);
    QCOMPARE(p_->dataset("ADOCursos").sql().at(2), QStringLiteral("AND COD_DEPARTAMENTO IN (%1)").arg(codes));
    // The course and teacher boxes were checked: unchecking them closed their lists again.
    QVERIFY(!p_->box("CheckBoxCurso")->isChecked());
    QVERIFY(!p_->box("CheckBoxProfessor")->isChecked());
    QVERIFY(!p_->dataset("ADOCursos").isOpen());
    QVERIFY(!p_->combo("DBLookupComboBoxCursos")->isEnabled());
    QVERIFY(!p_->combo("DBLookupComboBoxProfessor")->isEnabled());

    // Chosen again with the boxes unchecked: the lists stay open, restricted.
    p_->choose(departmentCombo, department);
    QCOMPARE(list("ADOCursos", "DESC_CURSO"), courses);
    QCOMPARE(list("ADOQryProfessor", "NOME_PESSOA"), teachers);
}

void CascadeTest::uncheckingDepartmentBox_data()
{
    QTest::addColumn<bool>("boxesChecked");
    QTest::newRow("course and teacher boxes unchecked") << false;
    QTest::newRow("course and teacher boxes checked") << true;
}

void CascadeTest::uncheckingDepartmentBox()
{
    QFETCH(bool, boxesChecked);
    p_->choose(campusCombo, "2");
    p_->box("CheckBoxDepartamento")->click();
    p_->choose(departmentCombo, "60");
    if (boxesChecked) {
        p_->box("CheckBoxCurso")->click();
        p_->box("CheckBoxProfessor")->click();
    }
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->box("CheckBoxDepartamento")->click();
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(!p_->combo(departmentCombo)->isEnabled());
    QCOMPARE(p_->window->listaDepartamentos(), QStringLiteral("60"));
    QVERIFY(!p_->box("CheckBoxCurso")->isChecked());
    QVERIFY(!p_->box("CheckBoxProfessor")->isChecked());
    QVERIFY(!p_->combo("DBLookupComboBoxCursos")->isEnabled());
    QVERIFY(!p_->combo("DBLookupComboBoxProfessor")->isEnabled());
    if (boxesChecked) {
        QVERIFY(!p_->dataset("ADOCursos").isOpen());
        QVERIFY(!p_->dataset("ADOQryProfessor").isOpen());
    } else {
        QCOMPARE(list("ADOCursos", "DESC_CURSO"),
                 (QStringList{"Artes Visuais", "Bacharelado em Física", "Licenciatura em Química"}));
        QCOMPARE(list("ADOQryProfessor", "NOME_PESSOA"),
                 (QStringList{"Ana Souza", "Bruno Lima", "Carla Dias", "Davi Rocha", "Eva Nunes"}));
    }
}

void CascadeTest::listsBeforeAnyCampus()
{
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->box("CheckBoxProfessor")->click();
    QCOMPARE(list("ADOQryProfessor", "NOME_PESSOA"),
             (QStringList{"Ana Souza", "Bruno Lima", "Carla Dias", "Davi Rocha", "Eva Nunes"}));
    QCOMPARE(p_->combo("DBLookupComboBoxProfessor")->currentText(), QStringLiteral("Ana Souza"));
    QVERIFY(p_->combo("DBLookupComboBoxProfessor")->isEnabled());

    p_->box("CheckBoxSala")->click();
    QVERIFY(p_->dataset("ADOQrySalas").isOpen());
    QCOMPARE(p_->dataset("ADOQrySalas").rowCount(), 0);
    QVERIFY(p_->combo("DBLookupComboBoxSalas")->isEnabled());
    p_->box("CheckBoxSala")->click();
    QVERIFY(!p_->dataset("ADOQrySalas").isOpen());
    QVERIFY(!p_->combo("DBLookupComboBoxSalas")->isEnabled());
    QCOMPARE(boxes.texts(), QStringList{});
}

void CascadeTest::disciplineWithoutEarlierChoice()
{
    p_->choose(campusCombo, "2");
    p_->box("CheckBoxDisciplina")->click();
    QCOMPARE(list("ADODisciplinas", "DESC_DISCIPLINA"), (QStringList{"Cálculo I", "Desenho", "Química Geral"}));
    QCOMPARE(p_->combo("DBLookupComboBox3")->currentText(), QString());
    QCOMPARE(p_->control<DataTextBox>("DBEdit5")->text(), QStringLiteral("Cálculo I"));
    QVERIFY(p_->combo("DBLookupComboBox3")->isEnabled());
    consult();
    QCOMPARE(p_->rows("ADOQryHorarios", rowFields),
             (QStringList{"Ana Souza|Cálculo I|2|FIS-1M", "Bruno Lima|Cálculo I|2|FIS-1M",
                          "Bruno Lima|Cálculo I|4|FIS-1M"}));

    // Choosing another discipline moves the list; the name box follows. Unchecking closes the list.
    p_->combo("DBLookupComboBox3")->setKeyValue("302");
    QCOMPARE(p_->control<DataTextBox>("DBEdit5")->text(), QStringLiteral("Desenho"));
    p_->box("CheckBoxDisciplina")->click();
    QVERIFY(!p_->dataset("ADODisciplinas").isOpen());
    QCOMPARE(p_->control<DataTextBox>("DBEdit5")->text(), QString());
    QVERIFY(p_->combo("DBLookupComboBox3")->isEnabled());
    // Checked again: the list stands on the discipline the combo holds.
    p_->box("CheckBoxDisciplina")->click();
    QCOMPARE(key("ADODisciplinas", "COD_DISCIPLINA"), QStringLiteral("302"));
}

void CascadeTest::courseKeptAcrossReopening_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("course");
    QTest::newRow("among the new rows") << "12" << "101";
    QTest::newRow("not among them: the first") << "60" << "102";
}

void CascadeTest::courseKeptAcrossReopening()
{
    QFETCH(QString, department);
    QFETCH(QString, course);
    p_->choose(campusCombo, "2");
    p_->box("CheckBoxCurso")->click();
    p_->choose("DBLookupComboBoxCursos", "101");
    p_->box("CheckBoxCurso")->click();
    QCOMPARE(p_->combo("DBLookupComboBoxCursos")->keyValue(), QStringLiteral("101"));
    p_->combo(departmentCombo)->setKeyValue(department);
    p_->box("CheckBoxDepartamento")->click();
    QCOMPARE(p_->combo("DBLookupComboBoxCursos")->keyValue(), course);
    QCOMPARE(key("ADOCursos", "COD_CURSO"), course);
}

void CascadeTest::classListFollowsClicksNotSpinner()
{
    p_->choose(campusCombo, "2");
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-1M", "ART-1N", "QUI-1M"}));
    p_->control<UpDownSpinner>("UpDown1")->downButton()->click();
    QCOMPARE(p_->control<QLineEdit>("EditAno")->text(), QStringLiteral("2024"));
    QCOMPARE(p_->dataset("ADOTurmas").param("ANO").value_or(0), 2025);
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-1M", "ART-1N", "QUI-1M"}));
    QTest::mouseClick(p_->control("EditAno"), Qt::LeftButton);
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-0M"}));

    p_->control<QLineEdit>("EditAno")->setText("2025");
    p_->control<QLineEdit>("EditSemestre")->setText("2");
    QTest::keyClick(p_->control("EditSemestre"), Qt::Key_End);
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-0M"}));
    QTest::mouseClick(p_->control("EditSemestre"), Qt::LeftButton);
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"QUI-2V"}));
}

void CascadeTest::classListAndCourse()
{
    p_->choose(campusCombo, "2");
    const QStringList statement = p_->dataset("ADOTurmas").sql();
    p_->box("CheckBoxCurso")->click();
    QCOMPARE(p_->dataset("ADOTurmas").sql(), statement);
    p_->choose("DBLookupComboBoxCursos", "100");
    QCOMPARE(p_->dataset("ADOTurmas").sql().last(), QStringLiteral("AND COD_CURSO = 100"));
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-1M"}));
    p_->box("CheckBoxCurso")->click();
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-1M"}));
}

void CascadeTest::classBoxReopensBothWays()
{
    p_->choose(campusCombo, "2");
    p_->control<QLineEdit>("EditAno")->setText("2024");
    p_->box("CheckBoxTurma")->click();
    QVERIFY(p_->combo("DBLookupComboBoxTurmas")->isEnabled());
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-0M"}));
    QCOMPARE(p_->combo("DBLookupComboBoxTurmas")->currentText(), QStringLiteral("FIS-0M"));
    p_->control<QLineEdit>("EditAno")->setText("2025");
    p_->box("CheckBoxTurma")->click();
    QVERIFY(!p_->combo("DBLookupComboBoxTurmas")->isEnabled());
    QCOMPARE(list("ADOTurmas", "SIGLA_TURMA"), (QStringList{"FIS-1M", "ART-1N", "QUI-1M"}));
}

void CascadeTest::failureEndsTheCascade()
{
    p_->choose(campusCombo, "1");
    p_->box("CheckBoxDepartamento")->click();
    p_->box("CheckBoxTurma")->click();
    consult();
    QVERIFY(p_->dataset("ADOQryHorarios").isOpen());

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->control<QLineEdit>("EditSemestre")->setText("x");
    p_->combo(campusCombo)->setKeyValue("2");
    p_->dismiss(campusCombo);
    QCOMPARE(boxes.texts(), QStringList{"'x' is not a valid integer value."});
    // Steps 1 to 4 done, 5 failed, the rest not run.
    QVERIFY(!p_->dataset("ADOQryHorarios").isOpen());
    QVERIFY(!p_->dataset("ADOCursos").isOpen());
    QVERIFY(!p_->dataset("ADOQryProfessor").isOpen());
    QVERIFY(!p_->dataset("ADOTurmas").isOpen());
    QCOMPARE(p_->dataset("ADOTurmas").sql().at(3), QStringLiteral("AND COD_INSTITUICAO = 2"));
    QCOMPARE(list("ADOQrySalas", "SIGLA_SALA"), QStringList{"S-A"});
    QCOMPARE(p_->dataset("ADOQryDepartamentos").param("COD_INSTITUICAO").value_or(0), 1);
    QVERIFY(p_->box("CheckBoxDepartamento")->isChecked());
    QVERIFY(p_->box("CheckBoxTurma")->isChecked());
    QVERIFY(p_->combo(departmentCombo)->isEnabled());
}

void CascadeTest::nestedFailureEndsTheOuterHandler()
{
    const QString path = dir_.filePath("broken.sqlite");
    p_ = std::make_unique<WindowProbe>(SchoolFixture::write(path));
    p_->control<QLineEdit>("EditAno")->setText("2025");
    p_->choose(campusCombo, "2");
    p_->box("CheckBoxDepartamento")->click();
    p_->box("CheckBoxTurma")->click();

    // The teacher list can no longer be read: the department box's handler fails at AbreProfessor.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "DROP TABLE PESSOAS", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->dismiss(campusCombo);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains("PESSOAS", Qt::CaseInsensitive), qPrintable(boxes.texts().first()));
    QVERIFY(!p_->box("CheckBoxDepartamento")->isChecked());
    QVERIFY(!p_->combo(departmentCombo)->isEnabled());
    QVERIFY(p_->dataset("ADOCursos").isOpen());  // step 3 of the nested handler stays done
    QVERIFY(!p_->dataset("ADOQryProfessor").isOpen());
    // The outer handler ended too: the class box was never unchecked.
    QVERIFY(p_->box("CheckBoxTurma")->isChecked());
    QVERIFY(p_->combo("DBLookupComboBoxTurmas")->isEnabled());
}

void CascadeTest::missingValues_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");

    QTest::newRow("department, campus without departments")
        << "department" << "DEPARTAMENTO NÃO SELECIONADO." << "DBLookupComboBoxDepartamentos";
    QTest::newRow("teacher list closed by a campus close-up")
        << "teacher" << "PROFESSOR NÃO SELECIONADO." << "DBLookupComboBoxProfessor";
    QTest::newRow("course list closed by a campus close-up")
        << "course" << "CURSO NÃO SELECIONADO." << "DBLookupComboBoxCursos";
    QTest::newRow("discipline list empty") << "discipline" << "DISCIPLINA NÃO SELECIONADA." << "DBLookupComboBox3";
    QTest::newRow("class list empty") << "class" << "TURMA NÃO SELECIONADA." << "DBLookupComboBoxTurmas";
    QTest::newRow("room list empty") << "room" << "SALA NÃO SELECIONADA." << "DBLookupComboBoxSalas";
    QTest::newRow("the first in the order of the lines") << "teacher+room" << "PROFESSOR NÃO SELECIONADO."
                                                         << "DBLookupComboBoxProfessor";
}

void CascadeTest::missingValues()
{
    QFETCH(QString, setup);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    p_->window->show();
    QVERIFY(QTest::qWaitForWindowActive(p_->window.get()));
    p_->choose(campusCombo, "2");
    consult();
    QCOMPARE(p_->dataset("ADOQryHorarios").rowCount(), 5);

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    if (setup == "department") {
        p_->choose(campusCombo, "3");
        consult();
        p_->box("CheckBoxDepartamento")->click();
        QCOMPARE(p_->window->listaDepartamentos(), QString());
        QCOMPARE(p_->dataset("ADOCursos").sql().size(), 3);  // no department line
        QVERIFY(p_->dataset("ADOCursos").isOpen());
    } else if (setup.startsWith("teacher")) {
        p_->box("CheckBoxProfessor")->click();
        if (setup.endsWith("room")) {
            p_->box("CheckBoxSala")->click();
            p_->choose(campusCombo, "3");
        } else {
            p_->dismiss(campusCombo);
        }
    } else if (setup == "course") {
        p_->box("CheckBoxCurso")->click();
        p_->choose("DBLookupComboBoxCursos", "100");
        p_->dismiss(campusCombo);
        // The class list leaves out the course it cannot know.
        QCOMPARE(p_->dataset("ADOTurmas").sql().size(), 4);
        QVERIFY(p_->dataset("ADOQrySalas").isOpen());
    } else if (setup == "discipline") {
        p_->choose(campusCombo, "-1");
        consult();
        p_->box("CheckBoxDisciplina")->click();
    } else if (setup == "class") {
        p_->choose(campusCombo, "3");
        consult();
        p_->box("CheckBoxTurma")->click();
    } else if (setup == "room") {
        p_->choose(campusCombo, "3");
        consult();
        p_->box("CheckBoxSala")->click();
    }
    QCOMPARE(boxes.texts(), QStringList{});
    const bool wasOpen = p_->dataset("ADOQryHorarios").isOpen();
    const QStringList lastStatement = p_->dataset("ADOQryHorarios").sql();
    const int rows = p_->dataset("ADOQryHorarios").rowCount();

    p_->control<QToolButton>("SpeedButton4")->click();
    QCOMPARE(boxes.texts(), QStringList{notice});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::NoIcon);
    QCOMPARE(QApplication::focusWidget(), p_->control(focus));
    QCOMPARE(p_->dataset("ADOQryHorarios").isOpen(), wasOpen);
    QCOMPARE(p_->dataset("ADOQryHorarios").sql(), lastStatement);
    QCOMPARE(p_->dataset("ADOQryHorarios").rowCount(), rows);
}

void CascadeTest::consultarHonoursFilters_data()
{
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("department 40 with 50") << "department=40"
                                           << QStringList{"Bruno Lima|Cálculo I|2|FIS-1M",
                                                          "Bruno Lima|Cálculo I|4|FIS-1M"};
    QTest::newRow("teacher") << "teacher=1000"
                             << QStringList{"Ana Souza|Cálculo I|2|FIS-1M", "Ana Souza|Química Geral|7|QUI-1M"};
    QTest::newRow("course") << "course=101" << QStringList{"Ana Souza|Química Geral|7|QUI-1M"};
    QTest::newRow("discipline") << "discipline=302" << QStringList{"Davi Rocha|Desenho|1|ART-1N"};
    QTest::newRow("class") << "class=500"
                           << QStringList{"Ana Souza|Cálculo I|2|FIS-1M", "Bruno Lima|Cálculo I|2|FIS-1M",
                                          "Bruno Lima|Cálculo I|4|FIS-1M"};
    QTest::newRow("room") << "room=601"
                          << QStringList{"Ana Souza|Química Geral|7|QUI-1M", "Davi Rocha|Desenho|1|ART-1N"};
    QTest::newRow("Monday") << "weekday=2"
                            << QStringList{"Ana Souza|Cálculo I|2|FIS-1M", "Bruno Lima|Cálculo I|2|FIS-1M"};
    QTest::newRow("every filter at once")
        << "department=12 teacher=1001 course=100 discipline=300 class=500 room=600 weekday=2 shift=1"
        << QStringList{"Bruno Lima|Cálculo I|2|FIS-1M"};
    QTest::newRow("every filter, one excludes all")
        << "department=60 teacher=1001 course=100 discipline=300 class=500 room=600 weekday=2 shift=1"
        << QStringList{};
}

void CascadeTest::consultarHonoursFilters()
{
    QFETCH(QString, filters);
    QFETCH(QStringList, rows);
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->choose(campusCombo, "2");
    int shift = 0;
    for (const QString& item : filters.split(' ')) {
        const QString name = item.section('=', 0, 0);
        const QString value = item.section('=', 1);
        if (name == "department") {
            p_->box("CheckBoxDepartamento")->click();
            p_->choose(departmentCombo, value);
        } else if (name == "teacher") {
            p_->box("CheckBoxProfessor")->click();
            p_->combo("DBLookupComboBoxProfessor")->setKeyValue(value);
        } else if (name == "course") {
            p_->box("CheckBoxCurso")->click();
            p_->choose("DBLookupComboBoxCursos", value);
        } else if (name == "discipline") {
            p_->box("CheckBoxDisciplina")->click();
            p_->combo("DBLookupComboBox3")->setKeyValue(value);
        } else if (name == "class") {
            p_->box("CheckBoxTurma")->click();
            p_->combo("DBLookupComboBoxTurmas")->setKeyValue(value);
        } else if (name == "room") {
            p_->box("CheckBoxSala")->click();
            p_->combo("DBLookupComboBoxSalas")->setKeyValue(value);
        } else if (name == "weekday") {
            p_->control<QDateEdit>("DateTimePickerDiaAula")->setDate(QDate(2025, 6, 1).addDays(value.toInt() - 1));
        } else if (name == "shift") {
            shift = value.toInt();
        }
    }
    if (!filters.contains("weekday"))
        p_->box("CheckBoxTodososdias")->click();
    p_->control<RadioGroup>("RadioGroupTurno")->setItemIndex(shift);
    p_->control<QToolButton>("SpeedButton4")->click();
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(p_->rows("ADOQryHorarios", rowFields), rows);
}

QTEST_MAIN(CascadeTest)
#include "tst_cascade.moc"
