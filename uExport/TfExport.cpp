#include "TfExport.h"

TfExport::TfExport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fExport"));
    setWindowTitle(QStringLiteral("Exportação de dados"));
    setModal(true);
}

void TfExport::setTabela(Dataset* tabela)
{
    tabela_ = tabela;
}
