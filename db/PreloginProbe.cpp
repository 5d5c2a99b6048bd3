/*
 * Opens a TCP connection, sends one PRELOGIN packet and reads the answer's ENCRYPTION option to
 * tell whether the server can encrypt. The sockets are non-blocking, and connecting and reading
 * wait in poll against one shared deadline. A failure on the way, or an answer without that
 * option, ends as Answer::None.
 */
#include "PreloginProbe.h"

#include <QByteArray>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.4 ms left waits 1 ms. A passed deadline gives 0, never a negative number, which
// poll would take as no time limit.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd p{fd, events, 0};
    return poll(&p, 1, millisecondsUntil(deadline)) == 1 && (p.revents & events);
}

// VERSION, ENCRYPTION = ENCRYPT_ON, TERMINATOR, in one PRELOGIN packet.
QByteArray preloginRequest()
{
    const QByteArray body = QByteArray::fromHex(
        "00000b0006"
        "0100110001"
        "ff"
        "090000000000"
        "01");
    QByteArray packet = QByteArray::fromHex(
        "12010000"
        "00000100");
    // The packet length counts the 8 header bytes and is big-endian: 18 bytes of body give 26,
    // stored as 0x00 0x1A.
    packet[2] = char((8 + body.size()) >> 8);
    packet[3] = char((8 + body.size()) & 0xFF);
    return packet + body;
}

int connectTo(const QString& host, int port, Clock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    for (const addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int error = 0;
        socklen_t size = sizeof error;
        // A non-blocking connect normally reports EINPROGRESS. The socket turns writable on
        // failure too, so SO_ERROR decides whether the connection stands.
        if ((connect(fd, a->ai_addr, a->ai_addrlen) == 0
             || (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)
                 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)))
            connected = fd;
        else
            close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

bool readExactly(int fd, char* data, qsizetype n, Clock::time_point deadline)
{
    while (n > 0) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        // TCP may deliver the bytes in several pieces; 0 means the server closed the connection
        // before all had come.
        const ssize_t got = recv(fd, data, size_t(n), 0);
        if (got <= 0)
            return false;
        data += got;
        n -= got;
    }
    return true;
}

}  // namespace

PreloginProbe::Answer PreloginProbe::ask(const QString& host, int port, Clock::time_point deadline)
{
    const int fd = connectTo(host, port > 0 ? port : 1433, deadline);
    if (fd < 0)
        return Answer::None;
    Answer answer = Answer::None;
    const QByteArray request = preloginRequest();
    char header[8];
    if (send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()
        && readExactly(fd, header, 8, deadline) && header[0] == 0x04) {
        // The length includes the header already read, and qMax keeps a value below 8 from asking
        // for a negative size. The uchar casts stop bytes above 0x7F from being sign-extended.
        const int length = uchar(header[2]) << 8 | uchar(header[3]);
        QByteArray body(qMax(0, length - 8), '\0');
        if (readExactly(fd, body.data(), body.size(), deadline)) {
            const int encryption = encryptionOption(body);
            if (encryption == 2)  // ENCRYPT_NOT_SUP
                answer = Answer::CannotEncrypt;
            else if (encryption >= 0)
                answer = Answer::CanEncrypt;
        }
    }
    close(fd);
    return answer;
}

// Option tokens of 5 bytes (token, offset and length big-endian) up to 0xFF, then their data.
int PreloginProbe::encryptionOption(const QByteArray& body)
{
    for (qsizetype i = 0; i + 5 <= body.size() && uchar(body[i]) != 0xFF; i += 5) {
        if (body[i] != 0x01)
            continue;
        // The offset counts from the start of the body, not from the end of the option tokens.
        const int offset = uchar(body[i + 1]) << 8 | uchar(body[i + 2]);
        const int length = uchar(body[i + 3]) << 8 | uchar(body[i + 4]);
        return length >= 1 && offset < body.size() ? uchar(body[offset]) : -1;
    }
    return -1;
}
