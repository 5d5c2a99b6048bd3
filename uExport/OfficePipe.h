#pragma once

#include <QString>

// The Unix socket an office accepts on for "--accept=pipe,name=N": /tmp/OSL_PIPE_<uid>_N
// (/var/tmp when /tmp cannot be written), where the office puts it; the folder cannot be
// chosen, so another user can take the name first. A pipe is used only when it is a socket
// of this user's that nobody else may connect to, and the process accepting on it is this user's.
class OfficePipe {
public:
    enum class State {
        Absent,  // nothing accepts there: an office may be started on it
        Foreign,  // not the user's alone: never used
        Connected,  // connected to a process of the user's
    };

    explicit OfficePipe(const QString& name);
    ~OfficePipe();
    OfficePipe(const OfficePipe&) = delete;
    OfficePipe& operator=(const OfficePipe&) = delete;

    const QString& name() const { return name_; }
    const QString& path() const { return path_; }

    // Checks the socket, connects and checks the peer. Once Connected, takeSocket() hands
    // the connected socket over.
    State connect();
    int takeSocket();

    // Whether the entry at the path is a socket of the user's that others may not write to.
    static bool isPrivateSocket(const QString& path);
    // A pipe name nobody can guess in advance.
    static QString unguessableName();

private:
    QString name_;
    QString path_;
    int fd_ = -1;
};
