#pragma once

#include <QString>
#include <QStringList>

// How the office that the Word export drives is started: its program, its arguments,
// the pipe it accepts connections on (one per user and graphical session). The process is
// started detached: the documents it holds stay open for the user when this program ends.
// It is started with umask 077, with this program's environment less the connection
// setting, and with the Brazilian Portuguese user interface.
//
// Environment settings (used by the tests to run a headless office on a scratch profile):
//   VELUNDA_OFFICE_PROGRAM  the office's program folder (default: the one found at build time)
//   VELUNDA_OFFICE_PIPE     the pipe name (default: "velunda-" + the user's name, then "-" and
//                           each of XDG_SESSION_ID, DISPLAY and WAYLAND_DISPLAY that is set)
//   VELUNDA_OFFICE_ARGS     further arguments, e.g. "--headless -env:UserInstallation=file:///tmp/p"
//                           (default profile: $XDG_CONFIG_HOME/velunda/office/<display>)
class OfficeProcess {
public:
    OfficeProcess();

    const QString& pipeName() const { return pipe_; }
    void setPipeName(const QString& name) { pipe_ = name; }
    const QString& programFolder() const { return programFolder_; }
    const QString& program() const { return program_; }
    QStringList arguments() const;
    // The profile folder the office is started on, one per display unless given.
    QString profileFolder() const;

    // Throws Error naming what is missing when the office is not installed.
    void checkInstalled() const;
    // Throws Error when the office is not installed or cannot be started. A fresh
    // profile is prepared first, so that the started office does not end and ask to be
    // started again after it has accepted connections.
    void start();
    // True once the started process has ended (a fresh profile makes it end once and ask
    // to be started again; a second office on the same profile hands over and ends).
    bool hasEnded() const;

private:
    void prepareProfile() const;

    QString programFolder_;
    QString program_;
    QString pipe_;
    QStringList extraArguments_;
    qint64 pid_ = 0;
};
