#pragma once

#include <QString>

class QApplication;

// What the program sets up before its windows exist: name and desktop entry, Brazilian Portuguese locale
// and Qt translations, font substitutes, the icon theme.
void prepareApplication(QApplication& app);

// The connection setting, else the demo school (written on first use). Throws Error.
QString programConnectionString();
