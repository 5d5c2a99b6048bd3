#pragma once

#include "OfficeConnection.h"
#include "WordWriter.h"

#include <memory>

// The Word writer on LibreOffice Writer: holds the connection to the office it started
// (or found accepting on its pipe) from the first export on, and makes a new one when
// that office has been closed or has died.
class OfficeWordWriter : public WordWriter {
public:
    void write(const QString& title, const QStringList& header, bool newDocument,
               const std::function<Rows()>& rows, ExportProgress& progress) override;

private:
    // Connects to the office on the pipe, starting it when nothing accepts there, or on a
    // pipe of its own when the pipe is not the user's alone.
    // Throws Error when the office is missing, cannot start or does not answer in time.
    static std::unique_ptr<OfficeConnection> connect();

    std::unique_ptr<OfficeConnection> office_;
};
