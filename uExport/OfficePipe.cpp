/*
 * Finds the socket file of an office's named pipe and connects to it only if it belongs to this
 * user alone. connect() checks the file first, then the process at the other end, and keeps the
 * descriptor until takeSocket() hands it over or the destructor closes it.
 */
#include "OfficePipe.h"

#include <QRandomGenerator>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString pipeFolder()
{
    return ::access("/tmp", W_OK) == 0 ? QStringLiteral("/tmp") : QStringLiteral("/var/tmp");
}

bool peerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == ::getuid();
}

}  // namespace

OfficePipe::OfficePipe(const QString& name)
    : name_(name), path_(QStringLiteral("%1/OSL_PIPE_%2_%3").arg(pipeFolder()).arg(::getuid()).arg(name))
{
}

OfficePipe::~OfficePipe()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Connecting to a socket takes write permission on it.
bool OfficePipe::isPrivateSocket(const QString& path)
{
    // lstat() does not follow links, so a link to a socket fails the type test. Mode 0755 passes;
    // 0775 does not, as the group could connect.
    struct stat info {};
    return ::lstat(path.toLocal8Bit().constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid()
           && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

OfficePipe::State OfficePipe::connect()
{
    const QByteArray path = path_.toLocal8Bit();
    struct stat info {};
    // Only a missing file counts as absent; a path that cannot be examined is treated as foreign.
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? State::Absent : State::Foreign;
    if (!isPrivateSocket(path_))
        return State::Foreign;
    sockaddr_un address{};
    // The path must leave room for its closing zero, which the zeroed address supplies.
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return State::Foreign;
    address.sun_family = AF_UNIX;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return State::Absent;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // A socket file that nobody accepts on any more ends here, and counts as absent.
        return State::Absent;
    }
    // The file at the path may have changed since it was examined, so the connected peer is
    // checked too, before any byte is sent.
    if (!peerIsThisUser(fd)) {
        ::close(fd);
        return State::Foreign;
    }
    fd_ = fd;
    return State::Connected;
}

int OfficePipe::takeSocket()
{
    return std::exchange(fd_, -1);
}

QString OfficePipe::unguessableName()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    // Each half is padded to 16 hex digits, so 255 gives 00000000000000ff and the name has a fixed
    // length.
    return QStringLiteral("velunda-%1%2").arg(bits[0], 16, 16, QLatin1Char('0')).arg(bits[1], 16, 16, QLatin1Char('0'));
}
