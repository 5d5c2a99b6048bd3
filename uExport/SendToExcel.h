#pragma once

#include "ChosenField.h"

#include <QString>
#include <functional>

class Dataset;
class ExportProgress;

// Asked when the target file exists; false ends the export with nothing written.
using ReplaceQuestion = std::function<bool(const QString& fileName)>;

// Writes the chosen fields of every record to a legacy Excel workbook (.xls, BIFF8).
// Throws Error; shows nothing itself.
void sendToExcel(Dataset& tabela, const ChosenFields& fields, const QString& fileName, ExportProgress& progress,
                 const ReplaceQuestion& replace);
