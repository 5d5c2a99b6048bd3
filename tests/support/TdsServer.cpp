/*
 * Controls a TDS server that runs as a child process, and picks the back end for fixtures. spawn()
 * passes the options as arguments and blocks until the child reports its port on a pipe; requests
 * come back through a log file of JSON lines. The constructor asks for port 0, while start()
 * passes the known port_ so that earlier connection strings stay valid. The free functions at the
 * end read VELUNDA_TEST_BACKEND and build servers and connection strings to match.
 */
#include "TdsServer.h"

#include "Error.h"
#include "TestCertificates.h"

#include <QFile>
#include <QJsonDocument>
#include <memory>
#include <spawn.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

TdsServer::TdsServer(QString databasePath, TdsServerOptions options)
    : database_(std::move(databasePath)),
      options_(std::move(options)),
      logPath_(dir_.filePath(QStringLiteral("requests.jsonl")))
{
    spawn(0);
}

TdsServer::~TdsServer()
{
    stop();
}

QString TdsServer::password()
{
    // Contains characters that have a meaning in connection strings, so tests also exercise the
    // quoting.
    return QStringLiteral("Segr3do;x=\"y");
}

QString TdsServer::connectionString(const QString& dataSource) const
{
    return QStringLiteral(
               "Provider=SQLOLEDB.1;Data Source=%1;Initial Catalog=escola;User ID=velunda;"
               "Password=\"%2\";Workstation ID=LAB-01;Connect Timeout=5")
        .arg(dataSource.isEmpty() ? QStringLiteral("127.0.0.1,%1").arg(port_) : dataSource,
             password().replace(u'"', QStringLiteral("\"\"")));
}

void TdsServer::spawn(int port)
{
    // These byte arrays own the text that argv points into, so they must outlive posix_spawn.
    const QByteArray script = VELUNDA_TDS_SERVER;
    const QByteArray python = VELUNDA_PYTHON;
    const QByteArray db = database_.toUtf8();
    const QByteArray extension = VELUNDA_TSQL_EXTENSION;
    const QByteArray portText = QByteArray::number(port);
    const QByteArray log = logPath_.toUtf8();
    const QByteArray certificate = options_.certificate.toUtf8();
    const QByteArray key = options_.key.toUtf8();
    const QByteArray instance = options_.instance.toUtf8();
    std::vector<const char*> argv{
        python.constData(), script.constData(),   "--db",  db.constData(),  "--extension", extension.constData(),
        "--port",           portText.constData(), "--log", log.constData(), "--lifetime",  "300"};
    if (!certificate.isEmpty())
        argv.insert(argv.end(), {"--cert", certificate.constData(), "--key", key.constData()});
    if (!instance.isEmpty())
        argv.insert(argv.end(), {"--instance", instance.constData()});
    if (options_.refuseLogins)
        argv.push_back("--refuse-logins");
    // posix_spawn finds the end of the arguments by this null pointer, so optional arguments must
    // be added before it.
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        throw Error(QStringLiteral("TDS test server: no pipe"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; the two original descriptors
    // are then closed in the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const int rc = posix_spawn(&pid_, python.constData(), &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read below would never see end of file when
    // the child dies.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        pid_ = -1;
        throw Error(QStringLiteral("TDS test server: cannot start %1").arg(QString::fromUtf8(python)));
    }
    // The server prints "PORT <n>" (and " SSRP <udp port>") once it listens; end of file means it failed.
    QByteArray line;
    char c = 0;
    // Stops at the newline, since the child keeps running and reading on would block.
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    if (!line.startsWith("PORT ")) {
        // Needed before the throw: when spawn() runs from the constructor, the destructor will not
        // follow.
        stop();
        throw Error(QStringLiteral("TDS test server did not start"));
    }
    // "PORT 5000 SSRP 5001" gives port_ 5000 and browserPort_ 5001. value() returns an empty array
    // for a missing word, so a line without SSRP leaves browserPort_ as it was.
    const QList<QByteArray> words = line.split(' ');
    port_ = words.value(1).toInt();
    if (words.value(2) == "SSRP")
        browserPort_ = words.value(3).toInt();
}

void TdsServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void TdsServer::start()
{
    // The old child must be gone before a new one can bind the same port.
    stop();
    spawn(port_);
}

QList<QJsonObject> TdsServer::log() const
{
    QList<QJsonObject> entries;
    QFile file(logPath_);
    // With no log file to read, the result is an empty list, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // The newline after the last entry leaves an empty piece, which is skipped.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            entries << QJsonDocument::fromJson(line).object();
    return entries;
}

QList<QJsonObject> TdsServer::log(const QString& kind) const
{
    QList<QJsonObject> entries;
    for (const QJsonObject& e : log())
        if (e.value(QLatin1String("kind")).toString() == kind)
            entries << e;
    return entries;
}

void TdsServer::clearLog()
{
    QFile::resize(logPath_, 0);
}

namespace {

bool onEncryptedTds()
{
    return qgetenv("VELUNDA_TEST_BACKEND") == "tds_tls";
}

}  // namespace

bool onTdsBackend()
{
    return qgetenv("VELUNDA_TEST_BACKEND") == "tds" || onEncryptedTds();
}

std::unique_ptr<TdsServer> startFixtureServer(const QString& sqlitePath)
{
    TdsServerOptions options;
    if (onEncryptedTds()) {
        const TestCertificates& certificates = TestCertificates::shared();
        options.certificate = certificates.certificate(TestCertificates::Server::SignedForLocalhost);
        options.key = certificates.key(TestCertificates::Server::SignedForLocalhost);
    }
    return std::make_unique<TdsServer>(sqlitePath, options);
}

QString fixtureServerConnectionString(const TdsServer& server)
{
    if (!onEncryptedTds())
        return server.connectionString();
    // Connects by the name localhost, which the certificate from startFixtureServer() carries, and
    // names the test CA to check it against.
    return server.connectionString(QStringLiteral("localhost,%1").arg(server.port()))
           + QStringLiteral(";Use Encryption for Data=True;CA File=") + TestCertificates::shared().caFile();
}

QString fixtureConnectionString(const QString& sqlitePath)
{
    if (!onTdsBackend())
        return QStringLiteral("Provider=SQLite;Data Source=") + sqlitePath;
    // Each call adds a server, even for a path seen before. The static vector keeps them running
    // until its destruction at exit stops them.
    static std::vector<std::unique_ptr<TdsServer>> servers;
    servers.push_back(startFixtureServer(sqlitePath));
    return fixtureServerConnectionString(*servers.back());
}
