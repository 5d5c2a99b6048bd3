#pragma once

#include "ChosenField.h"
#include "ExportProgress.h"

#include <QString>
#include <memory>

class Dataset;

// The Word export: a title and a table in a Writer document left open, unsaved.
// Holds the connection to the office (WordApp) from the first export on.
class WordExporter {
public:
    WordExporter();
    ~WordExporter();
    // The progress counts the rows written. Throws Error.
    void paraWord(Dataset& tabela, const ChosenFields& fields, const QString& title, bool newDocument,
                  ExportProgress& progress);

private:
    class WordApp;
    std::unique_ptr<WordApp> wordApp_;
};
