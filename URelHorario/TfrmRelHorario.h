#pragma once

#include "Connection.h"
#include "ConnectionSetting.h"
#include "DataSource.h"
#include "Dataset.h"
#include "SheetHeader.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AttendanceSheet;
class DataGrid;
class DataTextBox;
class DatePicker;
class LookupComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class RadioGroup;
class TfExport;
class UpDownSpinner;

// The main window: the filters of the timetable query, "Consultar", the grid with the
// rows, "Imprimir", "Exportar" and "Sair". It owns the connection and every dataset.
class TfrmRelHorario : public QMainWindow {
    Q_OBJECT

public:
    // Gives the connection string; may throw Error (then the window opens unconnected).
    using ConnectionStringSource = std::function<ProgramConnection()>;

    explicit TfrmRelHorario(const ConnectionStringSource& connectionString, QWidget* parent = nullptr);
    ~TfrmRelHorario() override;

    // The export dialog "Exportar" shows; created after this window.
    void setExportDialog(TfExport* dialog) { fExport_ = dialog; }

    // Datasets by name (ADOUnidades, ADOQryHorarios, ...); nullptr for another name.
    Dataset* findDataset(const QString& name);
    const QString& listaDepartamentos() const { return ListaDepartamentos; }

    // Handlers; each throws Error, and is entered from Qt through the guard.
    void FormCreate();
    void SpeedButton4Click();
    void SpeedButtonImprimirClick();
    void SpeedButton2Click();
    void SpeedButton6Click();
    void DBLookupComboBoxUnidadesCloseUp();
    void DBLookupComboBoxDepartamentosCloseUp();
    void DBLookupComboBoxCursosClick();
    void CheckBoxDepartamentoClick();
    void CheckBoxCursoClick();
    void CheckBoxProfessorClick();
    void CheckBoxDisciplinaClick();
    void CheckBoxTurmaClick();
    void CheckBoxSalaClick();
    void CheckBoxTodososdiasClick();
    void EditAnoClick();
    void EditSemestreClick();

private:
    using Handler = void (TfrmRelHorario::*)();

    void declareFields();
    void declareParams();
    // The controls and their connections (TfrmRelHorarioLayout.cpp).
    void buildBody();
    void buildFilterPanel(QWidget* parent);
    void buildLeftColumn(QGroupBox* panel);
    void buildOptionalFilters(QGroupBox* panel);
    QGroupBox* filterGroup(QGroupBox* panel, const QString& name, const QString& caption, const QRect& geometry,
                           QCheckBox** box, const QString& boxName, Handler handler);
    LookupComboBox* lookupCombo(QGroupBox* group, const QString& name, DataSource* source, const QString& keyField,
                                const QString& listField, int width, Handler closeUp);
    void buildButtonBar(QWidget* parent);
    void buildResults(QWidget* parent);
    void connectCheckBox(QCheckBox* box, Handler handler);

    // Operations of the cascade.
    void AbreCursos();
    void AbreProfessor();
    void AbreTurmas();
    void Departamentos_do_Departamento();
    void uncheck(QCheckBox* box, Handler handler);
    void ppDetailBand1BeforePrint();
    SheetHeader headerFromControls();

    // Values the statements read.
    QString campusCode();
    int yearValue() const;
    int semesterValue() const;
    std::optional<QString> departmentRestriction() const;
    std::optional<QString> courseRestriction();
    bool refuseNoShift();
    bool refuseMissingValue();

    Connection ADOConnection1;
    QString connectionFailure_;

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
    std::optional<SheetHeader> consultedHeader_;  // the header of the rows the last "Consultar" fetched
    AttendanceSheet* ppReportHorarios = nullptr;
    TfExport* fExport_ = nullptr;

    LookupComboBox* DBLookupComboBoxUnidades = nullptr;
    QLineEdit* EditAno = nullptr;
    QLineEdit* EditSemestre = nullptr;
    UpDownSpinner* UpDown1 = nullptr;
    UpDownSpinner* UpDown2 = nullptr;
    DatePicker* DateTimePickerDiaAula = nullptr;
    QCheckBox* CheckBoxTodososdias = nullptr;
    RadioGroup* RadioGroupTurno = nullptr;
    QCheckBox* CheckBoxDepartamento = nullptr;
    LookupComboBox* DBLookupComboBoxDepartamentos = nullptr;
    QCheckBox* CheckBoxCurso = nullptr;
    LookupComboBox* DBLookupComboBoxCursos = nullptr;
    QCheckBox* CheckBoxProfessor = nullptr;
    LookupComboBox* DBLookupComboBoxProfessor = nullptr;
    QCheckBox* CheckBoxDisciplina = nullptr;
    LookupComboBox* DBLookupComboBox3 = nullptr;
    DataTextBox* DBEdit5 = nullptr;
    QCheckBox* CheckBoxTurma = nullptr;
    LookupComboBox* DBLookupComboBoxTurmas = nullptr;
    QCheckBox* CheckBoxSala = nullptr;
    LookupComboBox* DBLookupComboBoxSalas = nullptr;
    DataGrid* dbgAlunos = nullptr;
};
