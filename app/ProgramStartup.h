#pragma once

#include "ConnectionSetting.h"

class QApplication;

// What the program sets up before its windows exist: name, desktop entry and window icon,
// Brazilian Portuguese locale and Qt translations, font substitutes, the icon theme.
void prepareApplication(QApplication& app);

// The connection setting, else, when neither the variable nor velunda.ini exists, the demo
// school (written on first use). Throws Error.
ProgramConnection programConnection();
