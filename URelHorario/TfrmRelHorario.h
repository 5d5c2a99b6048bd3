#pragma once

#include "ConnectionSetting.h"
#include "SessionListener.h"
#include "SheetHeader.h"
#include "TimetableSession.h"

#include <QMainWindow>
#include <QString>
#include <functional>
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
// rows, "Imprimir", "Exportar" and "Sair". Its controls are bound to a TimetableSession,
// which holds the connection, the datasets and the cascade; each handler reads the
// controls and calls it.
class TfrmRelHorario : public QMainWindow, private SessionListener {
    Q_OBJECT

public:
    // Gives the connection string; may throw Error (then the window opens unconnected).
    using ConnectionStringSource = std::function<ProgramConnection()>;

    explicit TfrmRelHorario(const ConnectionStringSource& connectionString, QWidget* parent = nullptr);
    ~TfrmRelHorario() override;

    // The export dialog "Exportar" shows; created after this window.
    void setExportDialog(TfExport* dialog) { fExport_ = dialog; }

    TimetableSession& session() { return session_; }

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

    // What the session tells the controls.
    void boxUnchecked(FilterList list) override;
    void listEnabled(FilterList list, bool enabled) override;
    void listReopened(FilterList list) override;
    QCheckBox* box(FilterList list) const;
    LookupComboBox* combo(FilterList list) const;

    FilterControls controls() const;
    bool refuseNoShift();
    bool refuseMissingValue();
    void ppDetailBand1BeforePrint();
    SheetHeader headerFromControls();

    TimetableSession session_;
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
