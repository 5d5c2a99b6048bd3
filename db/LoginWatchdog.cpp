/*
 * Cuts off a login that outlasts its limit, from a second thread. The constructor lists the open
 * sockets and starts the thread, which sleeps until the destructor sets finished_ or the limit
 * passes. In the latter case the TCP sockets missing from that list are shut down, so the object
 * must be created before the connection is opened.
 */
#include "LoginWatchdog.h"

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The process's open sockets as "fd socket:[inode]".
std::set<std::string> openSockets()
{
    std::set<std::string> sockets;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return sockets;
    while (const dirent* entry = readdir(dir)) {
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        char target[64];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        // readlink adds no terminating zero, so the text is built from the length it returned.
        if (n > 7 && std::string(target, 7) == "socket:")
            sockets.insert(std::string(entry->d_name) + ' ' + std::string(target, size_t(n)));
    }
    closedir(dir);
    return sockets;
}

bool isTcp(int fd)
{
    int domain = 0, type = 0;
    socklen_t size = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0)
        return false;
    size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0)
        return false;
    return (domain == AF_INET || domain == AF_INET6) && type == SOCK_STREAM;
}

}  // namespace

LoginWatchdog::LoginWatchdog(std::chrono::milliseconds limit)
{
    // No thread is started, which the destructor recognises by joinable().
    if (limit.count() <= 0)
        return;
    before_ = openSockets();
    thread_ = std::thread([this, limit] { watch(limit); });
}

LoginWatchdog::~LoginWatchdog()
{
    if (!thread_.joinable())
        return;
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check of finished_ and its wait.
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    thread_.join();
}

void LoginWatchdog::watch(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Gives false only if the limit passed with finished_ still unset; early wake-ups go back to
    // waiting.
    if (!done_.wait_for(lock, limit, [this] { return finished_; }))
        shutDownNewSockets();
}

// Shut down, not closed: the driver still owns the descriptors and closes them itself.
void LoginWatchdog::shutDownNewSockets() const
{
    for (const std::string& socket : openSockets()) {
        // The inode tells a reused descriptor from the old one: "7 socket:[100]" and "7
        // socket:[205]" are different entries.
        if (before_.count(socket))
            continue;
        const int fd = std::stoi(socket.substr(0, socket.find(' ')));
        if (isTcp(fd))
            shutdown(fd, SHUT_RDWR);
    }
}
