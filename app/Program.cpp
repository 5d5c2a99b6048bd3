/*
 * Runs the program from set-up to shutdown, keeping ownership of both windows here.
 */
#include "Program.h"

#include "ProgramStartup.h"
#include "TfExport.h"
#include "TfrmRelHorario.h"

#include <QApplication>
#include <memory>

int runProgram(QApplication& app)
{
    prepareApplication(app);

    auto frmRelHorario = std::make_unique<TfrmRelHorario>(programConnection);
    auto fExport = std::make_unique<TfExport>();
    // Only a bare pointer is handed over, so the dialog has to live as long as the event loop
    // runs.
    frmRelHorario->setExportDialog(fExport.get());
    frmRelHorario->showMaximized();
    app.exec();

    // Destroyed in the reverse order of their creation.
    fExport.reset();
    frmRelHorario.reset();
    return 0;
}
