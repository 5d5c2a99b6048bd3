/*
 * Switches a child process to another uid through a hook that QProcess runs in the child; shell()
 * builds on runAs().
 */
#include "OtherUser.h"

#include <QProcess>

#include <grp.h>
#include <unistd.h>

bool OtherUser::available()
{
    return ::geteuid() == 0;
}

QString OtherUser::unavailableReason()
{
    return QStringLiteral("a second local user is needed: run the tests as root, which switches to uid %1 and %2")
        .arg(planter)
        .arg(user);
}

void OtherUser::runAs(QProcess& process, uid_t uid)
{
    process.setChildProcessModifier([uid] {
        // setuid comes last, because it gives up the root rights the other two calls need. A
        // failed switch exits with 126, so the program never runs as root.
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
}

bool OtherUser::shell(uid_t uid, const QString& command)
{
    QProcess process;
    runAs(process, uid);
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), command});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
