#pragma once

#include <QString>

// The print server as libcups finds it (CUPS_SERVER, client.conf, else the local spooler).
// Qt asks it without a bound when a printer is built, so the print command asks it first.
class PrintSpooler {
public:
    // How long silent() waits for the connection and again for the answer.
    static constexpr int kBoundMs = 3000;

    // The server's name as the user set it: a host (with its port when not the default) or a socket path.
    static QString serverName();

    // Asks the server for its default printer, the connection and the answer each bounded by
    // boundMs: true when it neither refuses nor answers in that time (a refusal, an error or
    // nothing listening come back at once and are not silence).
    static bool silent(int boundMs = kBoundMs);

    // Before a printer is built: throws Error when the server does not answer or offers no printer.
    static void requirePrinter();

    // Right after a job was handed to CUPS: throws Error naming the printer with the
    // spooler's text when the spooler did not take the job.
    static void checkJob(const QString& printerName);
};
