#include "ProgramStartup.h"
#include "TfExport.h"
#include "TfrmRelHorario.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);

    auto frmRelHorario = std::make_unique<TfrmRelHorario>(programConnectionString);
    auto fExport = std::make_unique<TfExport>();
    frmRelHorario->setExportDialog(fExport.get());
    frmRelHorario->showMaximized();
    app.exec();

    // Destroyed in the reverse order of their creation.
    fExport.reset();
    frmRelHorario.reset();
    return 0;
}
