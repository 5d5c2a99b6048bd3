#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the program prints instead of starting when asked on its command line: for --help the
// usage and where the setting is read, for --version the version; nullopt for any other
// command line (the program takes no arguments, and Qt's own options go on to Qt). The first
// of the two options on the line counts.
std::optional<QString> commandLineAnswer(const QStringList& arguments);
