#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// Bounds a login from connect to the last byte. The driver's own time-out covers each wait
// alone, so a server that trickles its answer keeps a login going for ever; past the deadline
// this shuts down the TCP sockets opened since the watch began, and the driver's next read fails.
class LoginWatchdog {
public:
    explicit LoginWatchdog(std::chrono::milliseconds limit);  // zero: no bound
    ~LoginWatchdog();  // ends the watch
    LoginWatchdog(const LoginWatchdog&) = delete;
    LoginWatchdog& operator=(const LoginWatchdog&) = delete;

private:
    void watch(std::chrono::milliseconds limit);
    void shutDownNewSockets() const;

    std::set<std::string> before_;  // "fd socket:[inode]" of the sockets open at the start
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};
