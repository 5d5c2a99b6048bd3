#pragma once

#include "ChosenField.h"
#include "WordExporter.h"

#include <QDialog>

class Dataset;
class ExportProgressBar;
class RadioGroup;
class QCheckBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The export dialog "Exportação de dados": the fields to export and their order,
// the file type, the file name (for Word: the title) and the CSV separator; OK runs
// the writer of the chosen type and closes the dialog however the writer ends.
class TfExport : public QDialog {
    Q_OBJECT
public:
    enum FileType { Excel = 0, Csv = 1, Word = 2 };

    explicit TfExport(QWidget* parent = nullptr);
    ~TfExport() override;

    // The dataset to export (Tabela); not owned. The lists are built from it at every showing.
    void setTabela(Dataset* tabela) { tabela_ = tabela; }
    Dataset* tabela() const { return tabela_; }

    // The entries of the target list, in order.
    ChosenFields chosenFields() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, their connections and keyboard order (TfExportLayout.cpp).
    void buildControls();
    void buildForShowing();
    void setKeyboardOrder();
    int fileType() const;

    // Handlers and the operations they use.
    void FormActivate();
    void RadioGroup1Click();
    void btIncluirClick();
    void btExcluirClick();
    void btIncTudoClick();
    void btExcTudoClick();
    void BtnBuscaArquivoClick();
    void btOkClick();
    void btCancelarClick();
    void MoveSelected(QListWidget* list, QListWidget* destination);
    static int GetFirstSelection(const QListWidget* list);
    void SetItem(QListWidget* list, int index);
    void VerBotoes();

    void exportFile();
    void ParaTexto(const ChosenFields& fields, const QString& fileName);
    bool askReplace(const QString& fileName);
    QString browseFolder() const;

    Dataset* tabela_ = nullptr;
    WordExporter wordExporter_;

    RadioGroup* RadioGroup1;
    QFrame* Bevel1;
    QLabel* lbObs;
    QLabel* lblNomDst;
    QLineEdit* edNomDst;
    QPushButton* BtnBuscaArquivo;
    QLabel* Label1;
    QCheckBox* ckNovoDst;
    QLabel* LabelSeparador;
    QLineEdit* EditSeparador;
    QFrame* Bevel2;
    QLabel* lblOrigem;
    QListWidget* lbOrigem;
    QToolButton* btIncluir;
    QToolButton* btIncTudo;
    QToolButton* btExcluir;
    QToolButton* btExcTudo;
    QLabel* lblDestino;
    QListWidget* lbDestino;
    QPushButton* btOk;
    QPushButton* btCancelar;
    ExportProgressBar* ProgressBar1;
    QFileDialog* sd1 = nullptr;
};
