#pragma once

#include "ExportProgress.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The Word writer proper. It lives in a module loaded on the first Word export
// (velunda_writer), so that the program starts and runs where LibreOffice is missing.
class WordWriter {
public:
    using Rows = std::vector<QStringList>;  // each cell's text; a null as empty text

    virtual ~WordWriter() = default;

    // The title paragraph, an empty paragraph and a table of the header in bold; then the
    // rows that rows() gives (it may throw), not bold, the progress counting the rows
    // written. The document is left showing its start. Throws Error.
    virtual void write(const QString& title, const QStringList& header, bool newDocument, const std::function<Rows()>& rows,
                       ExportProgress& progress)
        = 0;
};

// The module's entry point: a new writer, owned by the caller.
extern "C" {
using MakeWordWriter = WordWriter* (*)();
}
#define VELUNDA_MAKE_WORD_WRITER "velunda_make_word_writer"
