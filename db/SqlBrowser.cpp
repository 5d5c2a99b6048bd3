/*
 * Asks the SQL Server Browser service over UDP which TCP port a named instance listens on.
 * instancePort sends the request to each address of the host that could be connected and repeats
 * it every second until the deadline. portInResponse judges each datagram: a positive port ends
 * the search, -1 means the instance was found without a usable port and raises Error, and 0 keeps
 * it waiting.
 */
#include "SqlBrowser.h"

#include "Error.h"

#include <QStringList>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const QString notFound = QStringLiteral("A instância indicada na chave 'Data Source' não foi encontrada no servidor: ");

// One UDP socket per address of the host, each connected so that only its answers arrive.
class BrowserSockets {
public:
    BrowserSockets(const QString& host, int port)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
            throw Error(notFound + QStringLiteral("o nome do servidor não foi encontrado na rede."));
        for (const addrinfo* a = found; a; a = a->ai_next) {
            const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0)
                continue;
            // Connecting a UDP socket sends nothing. It fixes the peer, so datagrams from other
            // senders are dropped by the system.
            if (connect(fd, a->ai_addr, a->ai_addrlen) == 0)
                fds_.push_back(fd);
            else
                close(fd);
        }
        freeaddrinfo(found);
    }
    ~BrowserSockets()
    {
        for (const int fd : fds_)
            close(fd);
    }
    BrowserSockets(const BrowserSockets&) = delete;
    BrowserSockets& operator=(const BrowserSockets&) = delete;

    void send(const QByteArray& request) const
    {
        // Results are ignored because a request that is lost or fails is made up for by the next
        // round.
        for (const int fd : fds_)
            ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    }

    // Waits until a datagram arrives or the time is up; an empty array when none came.
    QByteArray receive(std::chrono::milliseconds wait) const
    {
        std::vector<pollfd> polled;
        for (const int fd : fds_)
            polled.push_back(pollfd{fd, POLLIN, 0});
        // With no sockets at all, poll simply sleeps out the time, and the search ends as one
        // without an answer.
        if (poll(polled.data(), nfds_t(polled.size()), int(wait.count())) <= 0)
            return {};
        for (const pollfd& p : polled) {
            if (!(p.revents & POLLIN))
                continue;
            // A UDP datagram's length field goes no higher than 65535, so none is cut short.
            QByteArray datagram(65535, '\0');
            const ssize_t n = recv(p.fd, datagram.data(), size_t(datagram.size()), 0);
            if (n > 0)
                return datagram.left(qsizetype(n));
        }
        return {};
    }

private:
    std::vector<int> fds_;
};

}  // namespace

int SqlBrowser::browserPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("VELUNDA_SQL_BROWSER_PORT", &ok);
    // A variable that is unset, not a number or outside 1 to 65535 leaves the standard port 1434.
    return ok && port > 0 && port < 65536 ? port : 1434;
}

int SqlBrowser::instancePort(const QString& host, const QString& instance, Clock::time_point deadline)
{
    const int browser = browserPort();
    const BrowserSockets sockets(host, browser);
    // The instance name goes between the request byte and a closing zero: "SQL1" makes 6 bytes.
    const QByteArray request = '\x04' + instance.toLatin1() + '\0';  // CLNT_UCAST_INST
    const Clock::time_point start = Clock::now();
    while (Clock::now() < deadline) {
        sockets.send(request);
        // The last round is shortened to the deadline: with 0.3 s left it waits 0.3 s, not a full
        // second.
        const Clock::time_point resend = std::min(deadline, Clock::now() + std::chrono::seconds(1));
        for (Clock::time_point now = Clock::now(); now < resend; now = Clock::now()) {
            // Rounding up keeps a remainder below one millisecond from becoming a wait of 0 and a
            // busy loop.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(resend - now);
            const QByteArray answer = sockets.receive(wait);
            const int port = answer.isEmpty() ? 0 : portInResponse(answer, instance);
            if (port > 0)
                return port;
            if (port < 0)
                throw Error(notFound + QStringLiteral("ela não aceita conexões TCP."));
        }
    }
    const auto waited = std::chrono::duration_cast<std::chrono::duration<double>>(Clock::now() - start).count();
    throw Error(notFound
                + QStringLiteral("o SQL Server Browser (UDP %1) não respondeu em %2 s.")
                      .arg(browser)
                      .arg(QString::number(waited, 'f', 1)));
}

// SVR_RESP: 0x05, the data's length (16 bits, little-endian), then records of "key;value;"
// pairs, each ending with an empty field: "ServerName;S;InstanceName;I;...;tcp;1433;;".
int SqlBrowser::portInResponse(const QByteArray& datagram, const QString& instance)
{
    if (datagram.size() < 3 || datagram[0] != '\x05')
        return 0;
    // The low byte comes first: 0x58 0x00 is 88. If the datagram holds less than it announces, mid
    // returns what is there.
    const int length = uchar(datagram[1]) | uchar(datagram[2]) << 8;
    const QString data = QString::fromLatin1(datagram.mid(3, length));
    for (const QString& record : data.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(u';');
        QString name, tcp;
        // Names sit at even positions and values after them; a last name without a value is left
        // out.
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
            if (fields[i].compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
                name = fields[i + 1];
            else if (fields[i].compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0)
                tcp = fields[i + 1];
        }
        // An answer may describe several instances, so records of the others are passed over.
        if (name.compare(instance, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int port = tcp.toInt(&ok);
        // A record without a tcp entry leaves the text empty, its conversion fails, and the result
        // is -1 rather than 0.
        return ok && port > 0 && port < 65536 ? port : -1;
    }
    return 0;
}
