/*
 * Opens a Connection through the real FreeTDS driver against sockets on the local machine and
 * checks how the attempt fails. The error text must name the cause and must not contain the
 * password. For the login test a second thread plays the server: it reads the pre-login, answers
 * that it cannot encrypt, records the login if one comes, and hangs up. The recorded fields then
 * show what the connection string became on the wire.
 */
#include "Connection.h"
#include "Error.h"
#include "LocalSocket.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

// SQL Server through FreeTDS, up to where a real server would be needed: servers that are
// not there, do not answer, or read the login and hang up.

namespace {

// Holds a semicolon, an equals sign and a double quote, each of which has a meaning in a
// connection string. The tests look for "Pa55" in errors because a message could carry only the
// piece before the semicolon.
const QString password = QStringLiteral("Pa55;UID=x=\"y");

// The password as a quoted value of a connection string.
QString quotedPassword()
{
    // replace() changes its string in place, so it works on a copy. The result is "Pa55;UID=x=""y"
    // with the outer quotes included.
    return u'"' + QString(password).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// recv() may deliver less than asked for, so it is called until n bytes are in. A closed
// connection, an error and the receive timeout all give false.
bool readFully(int fd, unsigned char* p, size_t n)
{
    while (n > 0) {
        const ssize_t got = recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

// One TDS packet: its type and body.
bool readPacket(int fd, unsigned char& type, QByteArray& body)
{
    unsigned char header[8];
    if (!readFully(fd, header, 8))
        return false;
    type = header[0];
    // The length has its high byte first and counts the 8 header bytes: 00 2A is 42, which leaves
    // a body of 34.
    const int length = header[2] << 8 | header[3];
    body.resize(length - 8);
    return readFully(fd, reinterpret_cast<unsigned char*>(body.data()), size_t(body.size()));
}

// What a client sent to a server that cannot encrypt.
struct Login {
    // Stays -1 when no pre-login arrived or it lacked the option, so it cannot be mistaken for an
    // offer of 0.
    int encryptionOffered = -1;  // the pre-login's ENCRYPTION option
    bool loginSent = false;
    quint32 tdsVersion = 0;
    quint32 packetSize = 0;
    QString host, user, password, app, server, database;
};

// Reads one text of the login record. From byte 36 on, each field has four bytes, offset then
// length, low byte first; field 1 starts at 40. Offsets count from the start of the body, and
// lengths count UTF-16 units, hence twice as many bytes.
QString loginText(const QByteArray& body, int field, bool obfuscated = false)
{
    const auto* b = reinterpret_cast<const unsigned char*>(body.constData());
    const int offset = b[36 + 4 * field] | b[37 + 4 * field] << 8;
    const int chars = b[38 + 4 * field] | b[39 + 4 * field] << 8;
    QByteArray raw = body.mid(offset, 2 * chars);
    // TDS clients swap the two halves of each password byte and then XOR it with 0xA5, so this
    // undoes the XOR first. The letter a, 0x61, arrives as 0xB3; the XOR gives 0x16 and the swap
    // 0x61.
    if (obfuscated)
        for (char& c : raw) {
            const auto x = static_cast<unsigned char>(c ^ 0xA5);
            c = char((x >> 4) | (x << 4));
        }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), chars);
}

// Serves a single client and returns what it learned. On a timeout or an unexpected packet the
// fields not reached keep their initial values, and the test's comparisons then fail.
Login serveOneLogin(int listener)
{
    Login login;
    const timeval limit{10, 0};  // a client that never comes or stops sending ends the wait
    // On Linux the receive timeout also limits accept(). Without it, a client that never connects
    // would leave the test waiting in join() for good.
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0)
        return login;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    unsigned char type = 0;
    QByteArray body;
    // 0x12 is the pre-login packet and 0x10, below, the login; the client sends the second only
    // after an answer to the first.
    if (readPacket(fd, type, body) && type == 0x12) {
        // Walks the option list in steps of five bytes up to the 0xFF end mark. The option's
        // offset, high byte first, leads to the single byte that is kept.
        for (int i = 0; i + 5 <= body.size() && uchar(body[i]) != 0xFF; i += 5)
            if (body[i] == 0x01)
                login.encryptionOffered = uchar(body[(uchar(body[i + 1]) << 8 | uchar(body[i + 2])) + 0]);
        // Pre-login answer: version 15.0, encryption not supported.
        const unsigned char reply[] = {0x04, 0x01, 0x00, 26,   0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 11,   0x00, 6,
                                       0x01, 0x00, 17,   0x00, 1,    0xFF, 0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x02};
        // The answer is 26 bytes, as its header says: 8 of header, two options of 5, the end mark,
        // 6 of version at offset 11 and the encryption byte at offset 17.
        send(fd, reply, sizeof reply, 0);
        if (readPacket(fd, type, body) && type == 0x10) {
            login.loginSent = true;
            const auto* b = reinterpret_cast<const unsigned char*>(body.constData());
            login.tdsVersion = qFromLittleEndian<quint32>(b + 4);
            login.packetSize = qFromLittleEndian<quint32>(b + 8);
            login.host = loginText(body, 0);
            login.user = loginText(body, 1);
            login.password = loginText(body, 2, true);
            login.app = loginText(body, 3);
            login.server = loginText(body, 4);
            login.database = loginText(body, 8);
        }
    }
    // Closing without answering the login makes open() fail even when the client did everything
    // right.
    close(fd);
    return login;
}

}  // namespace

class SqlServerTest : public QObject {
    Q_OBJECT

private slots:
    void closedPort();
    void silentServer();
    void login_data();
    void login();
};

// Takes a port number from the system and frees it at the end of the inner scope, so that the
// connection meets a port on which nobody listens.
void SqlServerTest::closedPort()
{
    int port = 0;
    {
        LocalSocket unused;  // bound, never listening, then closed
        port = unused.port();
    }
    Connection connection;
    const QString text = errorOf([&] {
        connection.open(QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;User ID=sa;Password=%2")
                            .arg(port)
                            .arg(quotedPassword()));
    });
    QVERIFY2(text.contains(QLatin1String("Adaptive Server is unavailable or does not exist")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Pa55")));
    QVERIFY(!connection.isOpen());
}

void SqlServerTest::silentServer()
{
    LocalSocket server;  // the system accepts the connection; nobody ever answers
    QCOMPARE(listen(server.fd(), 4), 0);
    Connection connection;
    QElapsedTimer clock;
    clock.start();
    const QString text = errorOf([&] {
        connection.open(QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;User ID=sa;Password=%2;"
                                       "Connect Timeout=2")
                            .arg(server.port())
                            .arg(quotedPassword()));
    });
    QVERIFY2(text.contains(QLatin1String("Timeout expired")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Pa55")));
    // The lower limit shows that the driver did wait, the upper one that the 2 seconds from the
    // string were used and not the default of 15.
    QVERIFY2(clock.elapsed() >= 1500 && clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

void SqlServerTest::login_data()
{
    QTest::addColumn<QString>("encryption");
    QTest::addColumn<int>("offered");  // 0: encryption available, 1: required
    QTest::addColumn<bool>("loginSent");

    QTest::newRow("Use Encryption for Data=False offers encryption") << "False" << 0 << true;
    // The client insists on encryption and the server has none, so it must give up before sending
    // the login, and with it the password.
    QTest::newRow("Use Encryption for Data=True insists on it") << "True" << 1 << false;
}

void SqlServerTest::login()
{
    QFETCH(QString, encryption);
    QFETCH(int, offered);
    QFETCH(bool, loginSent);

    LocalSocket server;
    // Listening starts before the thread and the client do, so the connection cannot be refused
    // for coming too early.
    QCOMPARE(listen(server.fd(), 1), 0);
    Login login;
    // The thread writes to login by reference, so the test must not read it before join().
    std::thread thread([&] { login = serveOneLogin(server.fd()); });
    Connection connection;
    const QString text = errorOf([&] {
        // Chained arg() calls replace the lowest marker still in the text, including one brought
        // in by an earlier value. The password goes in first, so it must not contain a percent
        // sign followed by a digit.
        connection.open(QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=velunda;"
                                       "Password=%1;Initial Catalog='Escola;Teste';Data Source=127.0.0.1,%2;"
                                       "Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                                       "Workstation ID=LAB-01;Use Encryption for Data=%3;"
                                       "Tag with column collation when possible=False;Connect Timeout=5")
                            .arg(quotedPassword())
                            .arg(server.port())
                            .arg(encryption));
    });
    // From here on login is complete and belongs to this thread alone.
    thread.join();
    QVERIFY(!connection.isOpen());
    QVERIFY(!text.contains(QLatin1String("Pa55")));
    QCOMPARE(login.encryptionOffered, offered);
    QCOMPARE(login.loginSent, loginSent);
    // Without a login packet the remaining fields were never filled.
    if (!loginSent)
        return;
    // The value a client sends for TDS 7.4, which is the default here since the string names no
    // version.
    QCOMPARE(login.tdsVersion, 0x74000004u);
    QCOMPARE(login.packetSize, 4096u);
    QCOMPARE(login.host, QStringLiteral("LAB-01"));
    QCOMPARE(login.user, QStringLiteral("velunda"));
    QCOMPARE(login.password, password);
    QCOMPARE(login.app, QStringLiteral("Velunda"));
    // The address arrives without its port.
    QCOMPARE(login.server, QStringLiteral("127.0.0.1"));
    // The semicolon survives the whole way: from the single quotes, through the ODBC string, to
    // the login record.
    QCOMPARE(login.database, QStringLiteral("Escola;Teste"));
}

QTEST_GUILESS_MAIN(SqlServerTest)
#include "tst_sql_server.moc"
