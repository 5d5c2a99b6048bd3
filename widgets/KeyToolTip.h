#pragma once

#include <QKeySequence>
#include <QString>

// A command's tooltip: its text followed by its key in parentheses, as the platform writes keys.
QString keyToolTip(const QString& text, const QKeySequence& key);
