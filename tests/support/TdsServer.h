#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

// What the TDS test server can do beyond plain TDS.
struct TdsServerOptions {
    QString certificate, key;  // PEM files: the server can encrypt
    QString instance;  // answers the SQL Server Browser's request for this instance
    bool refuseLogins = false;  // as a wrong password is refused
};

// The TDS test server (tests/tds/tds_server.py) answering from a SQLite file, run as a child
// process on 127.0.0.1. It exits by itself after a few minutes; the destructor stops it at once.
class TdsServer {
public:
    // Starts on a free port; throws Error when the server does not come up.
    explicit TdsServer(QString databasePath, TdsServerOptions options = {});
    ~TdsServer();
    TdsServer(const TdsServer&) = delete;
    TdsServer& operator=(const TdsServer&) = delete;

    int port() const { return port_; }
    int browserPort() const { return browserPort_; }  // UDP, with an instance
    static QString password();
    // A SQL Server connection string (FreeTDS) for this server, login time-out 5 s; the
    // Data Source "127.0.0.1,<port>" unless given.
    QString connectionString(const QString& dataSource = QString()) const;

    void stop();  // ends the process; connections to it break
    void start();  // again on the port it had

    // Every request received since the start or the last clearLog(), in order.
    QList<QJsonObject> log() const;
    QList<QJsonObject> log(const QString& kind) const;
    void clearLog();

private:
    void spawn(int port);

    QString database_;
    TdsServerOptions options_;
    QTemporaryDir dir_;
    QString logPath_;
    pid_t pid_ = -1;
    int port_ = 0;
    int browserPort_ = 0;
};

// Which back end the fixtures use: "tds" in VELUNDA_TEST_BACKEND runs them through FreeTDS
// on a TdsServer, "tds_tls" the same with the whole session encrypted (the server's certificate
// checked against the test CA), anything else on SQLite directly.
bool onTdsBackend();

// A server for a fixture file on the chosen TDS back end, and the connection string to it.
std::unique_ptr<TdsServer> startFixtureServer(const QString& sqlitePath);
QString fixtureServerConnectionString(const TdsServer& server);

// The connection string a test uses for a SQLite fixture file on the chosen back end. A server
// started for it lives until the test program ends.
QString fixtureConnectionString(const QString& sqlitePath);
