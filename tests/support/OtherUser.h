#pragma once

#include <QString>
#include <sys/types.h>

class QProcess;

// Other local users for the tests where someone else plants an object in a shared folder,
// or where the user must not be root (root passes every permission check). A process is
// switched to the uid (the same gid, no supplementary groups) between fork and exec.
namespace OtherUser {

constexpr uid_t planter = 65534;  // nobody: plants sockets, links and files
constexpr uid_t user = 65533;  // the user, where the user must not be root

// Switching takes root; otherwise the reason to skip.
bool available();
QString unavailableReason();

// The process, once started, runs as uid.
void runAs(QProcess& process, uid_t uid);

// Runs a shell command as uid and waits for it; true when it exits with 0.
bool shell(uid_t uid, const QString& command);

}  // namespace OtherUser
