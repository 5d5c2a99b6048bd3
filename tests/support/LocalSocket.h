#pragma once

// A TCP socket bound to 127.0.0.1 on a port of the system's choice, closed with the object.
// Tests use it as a server that misbehaves: never listening, never answering, or trickling.
class LocalSocket {
public:
    LocalSocket();
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};
