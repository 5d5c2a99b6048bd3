#pragma once

#include "OfficeConnection.h"
#include "WordWriter.h"

#include <QString>
#include <memory>

// The Word writer on LibreOffice Writer: holds the connection to the office it started
// (or found accepting on its pipe) from the first export on, and makes a new one when
// that office has been closed or has died.
class OfficeWordWriter : public WordWriter {
public:
    void write(const QString& title, const QStringList& header, bool newDocument,
               const std::function<Rows()>& rows, ExportProgress& progress) override;

private:
    // Connects to the office on the session's pipe, starting it when nothing accepts there;
    // when that pipe is not the user's alone, on a pipe of its own from then on.
    // Throws Error when the office is missing, cannot start or does not answer in time.
    std::unique_ptr<OfficeConnection> connect();

    std::unique_ptr<OfficeConnection> office_;
    QString unguessablePipe_;  // chosen once the session's pipe proved foreign
};
