#pragma once

#include "OfficeConnection.h"
#include "WriterDocument.h"
#include "WordWriter.h"

#include <QString>
#include <memory>

// The Word writer on LibreOffice Writer: holds the connection to the office it started
// (or found accepting on its pipe) from the first export on, and makes a new one when
// that office has been closed or has died.
class OfficeWordWriter : public WordWriter {
public:
    // Up to singleTableRows rows the table is one table; beyond, consecutive tables of whole
    // pages (one table's layout in Writer grows with the square of its pages).
    static constexpr int kSingleTableRows = 500;
    explicit OfficeWordWriter(int singleTableRows = kSingleTableRows);

    void write(const QString& title, const QStringList& header, bool newDocument, const std::function<Rows()>& rows,
               ExportProgress& progress) override;

private:
    // Connects to the office on the session's pipe, starting it when nothing accepts there;
    // when that pipe is not the user's alone, on a pipe of its own from then on.
    // Throws Error when the office is missing, cannot start or does not answer in time.
    std::unique_ptr<OfficeConnection> connect();

    void fill(WriterDocument document, const QString& title, const QStringList& header, const std::function<Rows()>& rows,
              ExportProgress& progress) const;

    int singleTableRows_;
    std::unique_ptr<OfficeConnection> office_;
    QString unguessablePipe_;  // chosen once the session's pipe proved foreign
};
