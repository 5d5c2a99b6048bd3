#pragma once

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

// A private CUPS spooler: cupsd in the foreground, its configuration, spool and logs in a
// temporary folder, listening only on a socket there. Clients reach it through CUPS_SERVER
// (see socketPath()). Started by the constructor, stopped by its PID with the object or stop().
class CupsServer {
public:
    // Throws Error when cupsd does not come up.
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    QString socketPath() const { return dir_.filePath(QStringLiteral("cups.sock")); }

    // A queue with the Generic PDF Printer PPD of cups-filters on a file: device, made the
    // default destination; what it prints lands in outputFile(name).
    void addPdfQueue(const QString& name);
    QString outputFile(const QString& name) const;
    // cupsreject: the queue refuses new jobs.
    void rejectJobs(const QString& name);

    void stop();  // SIGTERM to cupsd's PID, then waits for it

private:
    void admin(const QString& program, const QStringList& arguments) const;

    QTemporaryDir dir_;
    pid_t pid_ = -1;
};
