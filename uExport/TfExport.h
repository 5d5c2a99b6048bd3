#pragma once

#include <QDialog>

class Dataset;

// The export dialog "Exportação de dados": the fields to export, the file type,
// the file name and the separator; OK runs the writer of the chosen type.
class TfExport : public QDialog {
    Q_OBJECT
public:
    explicit TfExport(QWidget* parent = nullptr);

    // The dataset to export (Tabela); the lists are built from it at every activation.
    void setTabela(Dataset* tabela);
    Dataset* tabela() const { return tabela_; }

private:
    Dataset* tabela_ = nullptr;
};
