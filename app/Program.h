#pragma once

class QApplication;

// The whole program on an existing application object: set-up, the main window and the
// export dialog created in order, the event loop, both destroyed in reverse order.
// Returns the exit code, 0.
int runProgram(QApplication& app);
