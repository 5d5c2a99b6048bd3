/*
 * Opens connections to a test server, mostly through a whole window, and judges them from both
 * ends: by what the client shows and by what the server logged. The tests share one SQLite file,
 * written in initTestCase(), and each starts its own server on it with the certificate its case
 * needs. serverThatEncrypts() and connectionString() prepare the two sides, and consultar() runs a
 * query as a user would. The server's log then tells whether the login and the statements came
 * inside TLS, so a test reads it after the client has finished or failed.
 */
#include "Connection.h"
#include "ConnectionSetting.h"
#include "Dataset.h"
#include "MessageBoxRecorder.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "TdsServer.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "WindowProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// TLS through FreeTDS against the TDS test server taught to encrypt: the login inside TLS when
// encryption is offered, the whole session when it is required, the server's certificate checked
// then, and the two reasons for a refusal told apart.

namespace {

using Cert = TestCertificates::Server;
// The certificate the server presents. None means it has no certificate at all, which makes it a
// server that cannot encrypt.
enum class Kind { None, Localhost, OtherHost, SelfSigned };

// Kind::None leaves the certificate and the key unset in the options. The other kinds fill both
// from the same Cert value, because a key belongs to one certificate only.
TdsServerOptions serverThatEncrypts(Kind kind)
{
    TdsServerOptions options;
    if (kind == Kind::None)
        return options;
    // The last arm takes whatever is not named before it, so a new Kind needs an arm of its own
    // here or it gets the self-signed certificate.
    const Cert cert = kind == Kind::Localhost   ? Cert::SignedForLocalhost
                      : kind == Kind::OtherHost ? Cert::SignedForOtherHost
                                                : Cert::SelfSigned;
    options.certificate = TestCertificates::shared().certificate(cert);
    options.key = TestCertificates::shared().key(cert);
    return options;
}

// "{CA}" in the keys stands for the tests' CA file.
QString connectionString(const TdsServer& server, const QString& host, const QString& keys)
{
    // Server and port are joined with a comma, so host "localhost" on port 5000 gives
    // "localhost,5000". The keys follow after a semicolon, and keys without "{CA}" pass through
    // unchanged.
    return server.connectionString(host + u',' + QString::number(server.port())) + u';'
           + QString(keys).replace(u"{CA}"_s, TestCertificates::shared().caFile());
}

// An entry without a "tls" value counts as not encrypted, and so does the empty object that
// value(0) gives for an empty list. A test that expects clear text must therefore first make sure
// there are entries.
bool encryptedRequest(const QJsonObject& entry)
{
    return entry.value(QLatin1String("tls")).toBool();
}

}  // namespace

// Qt Test runs initTestCase() first and calls a test once for each row of the slot with the same
// name plus "_data". A row's data reaches the test through QFETCH, by the column names.
class TlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void offered_data();
    void offered();
    void required_data();
    void required();
    void refused_data();
    void refused();
    void namedInstance();
    void refusedLogin();
    void missingCaFile();
    void systemStore_data();
    void systemStore();
    void fixtureBackendIsEncrypted();

private:
    // Campus 2, 2025, semester 1, every day, every shift, "Consultar": the rows of the grid.
    QStringList consultar(const QString& connection);

    // Holds the school database and the certificate bundle of systemStore(), and is deleted with
    // its content when the test object goes.
    QTemporaryDir dir_;
    QString school_;
};

void TlsTest::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the remaining tests, which would have no
    // database to serve.
    QVERIFY(dir_.isValid());
    school_ = dir_.filePath(u"school.sqlite"_s);
    SchoolFixture::write(school_);
    // Asked for here once, ahead of the tests and of the clock in refused().
    TestCertificates::shared();
}

// Returns the rows of the grid, or the texts of the message boxes if there were any. Callers
// compare the size with 5, so a single error message gives 1 and fails the comparison.
QStringList TlsTest::consultar(const QString& connection)
{
    // The recorder must exist before the window, since a connection error is already reported
    // while the window starts up.
    const MessageBoxRecorder boxes;
    const WindowProbe p(connection);
    p.choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    // The year comes from the fixture, so that the filter matches the rows it wrote.
    p.control<QLineEdit>(u"EditAno"_s)->setText(QString::number(SchoolFixture::year));
    p.control<QLineEdit>(u"EditSemestre"_s)->setText(u"1"_s);
    p.box(u"CheckBoxTodososdias"_s)->click();
    p.control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(0);
    p.control<QToolButton>(u"SpeedButton4"_s)->click();
    if (!boxes.texts().isEmpty())
        return boxes.texts();
    return p.rows(u"ADOQryHorarios"_s, {u"NOME_PESSOA"_s, u"DESC_DISCIPLINA"_s, u"DIA_SEM"_s, u"SIGLA_SALA"_s});
}

void TlsTest::offered_data()
{
    QTest::addColumn<Kind>("server");
    QTest::addColumn<bool>("loginInTls");

    QTest::newRow("server that can encrypt: the login inside TLS") << Kind::Localhost << true;
    // refused_data() has the same certificate turned down once encryption is required, so it is
    // that setting which brings the check.
    QTest::newRow("self-signed server: the login inside TLS, nothing checked") << Kind::SelfSigned << true;
    QTest::newRow("server that cannot encrypt: the login in the clear") << Kind::None << false;
}

// The default setting offers encryption; the server decides. Only the login's first packet is
// encrypted (ENCRYPT_OFF on both sides), then the session goes on in the clear.
void TlsTest::offered()
{
    QFETCH(Kind, server);
    QFETCH(bool, loginInTls);
    TdsServer tds(school_, serverThatEncrypts(server));
    QCOMPARE(consultar(connectionString(tds, u"localhost"_s, u"Use Encryption for Data=False"_s)).size(), 5);

    const QList<QJsonObject> prelogin = tds.log(u"prelogin"_s);
    QCOMPARE(prelogin.size(), 1);
    QCOMPARE(prelogin[0].value(QLatin1String("encryption")).toInt(), 0);  // ENCRYPT_OFF: offered
    // A server with a certificate answers with the client's own 0, and one without answers 2,
    // which leaves the login in the clear.
    QCOMPARE(prelogin[0].value(QLatin1String("answer")).toInt(), loginInTls ? 0 : 2);
    const QList<QJsonObject> login = tds.log(u"login"_s);
    QCOMPARE(login.size(), 1);
    QCOMPARE(encryptedRequest(login[0]), loginInTls);
    if (loginInTls) {
        // value(0) gives an empty object when nothing was logged, so a missing handshake fails the
        // comparisons below instead of reading past the list.
        const QJsonObject tls = tds.log(u"tls"_s).value(0);
        QCOMPARE(tls.value(QLatin1String("version")).toString(), u"TLSv1.2"_s);
        QCOMPARE(tls.value(QLatin1String("scope")).toString(), u"login"_s);
    }
    // A statement can arrive as an rpc or as a batch, so both lists are joined. The check for
    // emptiness keeps the loop from passing without having looked at a single request.
    const QList<QJsonObject> statements = tds.log(u"rpc"_s) + tds.log(u"batch"_s);
    QVERIFY(!statements.isEmpty());
    for (const QJsonObject& s : statements)
        QVERIFY(!encryptedRequest(s));
}

void TlsTest::required_data()
{
    QTest::addColumn<Kind>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("keys");

    QTest::newRow("signed by the school's CA ('CA File')") << Kind::Localhost << "localhost"
                                                           << "CA File={CA}";
    // The same certificate has to be accepted for the address as well as for the name.
    QTest::newRow("signed by the school's CA, reached by its address") << Kind::Localhost << "127.0.0.1"
                                                                       << "CA File={CA}";
    QTest::newRow("self-signed, Trust Server Certificate") << Kind::SelfSigned << "localhost"
                                                           << "Trust Server Certificate=True";
    // Trusting the certificate also drops the check of the host name: refused_data() has this
    // certificate turned down even with the CA that signed it.
    QTest::newRow("another host's, Trust Server Certificate") << Kind::OtherHost << "localhost"
                                                              << "Trust Server Certificate=True";
}

// Encryption required: every request of the session arrives inside TLS.
void TlsTest::required()
{
    QFETCH(Kind, server);
    QFETCH(QString, host);
    QFETCH(QString, keys);
    TdsServer tds(school_, serverThatEncrypts(server));
    QCOMPARE(consultar(connectionString(tds, host, u"Use Encryption for Data=True;"_s + keys)).size(), 5);

    QCOMPARE(tds.log(u"prelogin"_s).value(0).value(QLatin1String("encryption")).toInt(), 1);  // ENCRYPT_ON
    QCOMPARE(tds.log(u"tls"_s).value(0).value(QLatin1String("scope")).toString(), u"session"_s);
    // The keys of the setting reach the server also when FreeTDS reads its private freetds.conf.
    const QJsonObject login = tds.log(u"login"_s).value(0);
    // The login carries the host alone: for "localhost,5000" the server must log "localhost".
    QCOMPARE(login.value(QLatin1String("server")).toString(), host);
    QCOMPARE(login.value(QLatin1String("database")).toString(), u"escola"_s);
    QCOMPARE(login.value(QLatin1String("workstation")).toString(), u"LAB-01"_s);
    QCOMPARE(login.value(QLatin1String("application")).toString(), u"Velunda"_s);
    QCOMPARE(login.value(QLatin1String("tds_version")).toString(), u"74000004"_s);
    const QList<QJsonObject> requests = tds.log(u"login"_s) + tds.log(u"rpc"_s) + tds.log(u"batch"_s);
    // At least four requests, so that the loop below covers statements and not just a login.
    QVERIFY(requests.size() > 3);
    for (const QJsonObject& r : requests)
        QVERIFY2(encryptedRequest(r), QJsonDocument(r).toJson().constData());
}

void TlsTest::refused_data()
{
    QTest::addColumn<Kind>("server");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("reason");

    QTest::newRow("server that cannot encrypt") << Kind::None << ""
                                                << "criptografia";
    // Trust Server Certificate waives the check of a certificate, not the need for encryption, so
    // the reason stays the same as in the row above.
    QTest::newRow("server that cannot encrypt, certificate trusted") << Kind::None << "Trust Server Certificate=True"
                                                                     << "criptografia";
    QTest::newRow("self-signed") << Kind::SelfSigned << ""
                                 << "certificado";
    QTest::newRow("self-signed, the school's CA given") << Kind::SelfSigned << "CA File={CA}"
                                                        << "certificado";
    // required() accepts this same server when 'CA File' is given. Without the key, the tests' CA
    // is unknown to the client.
    QTest::newRow("school CA, not in the system's store") << Kind::Localhost << ""
                                                          << "certificado";
    // The signature is good here and only the host name is wrong, so this row fails if the name is
    // not compared.
    QTest::newRow("another host's, signed by the school's CA") << Kind::OtherHost << "CA File={CA}"
                                                               << "certificado";
}

// Refused at start-up before any login is sent, within the login time-out, each reason in its own words.
void TlsTest::refused()
{
    QFETCH(Kind, server);
    QFETCH(QString, keys);
    QFETCH(QString, reason);
    TdsServer tds(school_, serverThatEncrypts(server));
    // Created before the window, whose constructor already runs into the refusal.
    const MessageBoxRecorder boxes;
    QElapsedTimer clock;
    clock.start();
    const WindowProbe p(connectionString(tds, u"localhost"_s, u"Use Encryption for Data=True;"_s + keys));
    // The clock covers the whole start-up of the window: a client that hung on the failed
    // handshake would go past the five seconds.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(boxes.texts().size(), 1);
    const QString text = boxes.texts().first();
    QVERIFY2(text.contains(reason), qPrintable(text));
    // The other reason's word must be absent too: a row that expects "certificado" fails if the
    // text also says "criptografia".
    QVERIFY2(!text.contains(reason == u"criptografia"_s ? u"certificado"_s : u"criptografia"_s), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("[FreeTDS]")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Segr3do")));
    QCOMPARE(tds.log(u"login"_s).size(), 0);
    // The client asked for ENCRYPT_ON even where the server could not encrypt, so the refusal does
    // not come from a weaker request.
    QCOMPARE(tds.log(u"prelogin"_s).value(0).value(QLatin1String("encryption")).toInt(), 1);
}

// A named instance's port, from the Browser, reaches the private freetds.conf.
void TlsTest::namedInstance()
{
    TdsServerOptions options = serverThatEncrypts(Kind::Localhost);
    options.instance = u"ACADEMICO"_s;
    TdsServer tds(school_, options);
    // The client has to ask the test server's Browser port. The variable belongs to the whole
    // process, so it is set just before the connection and removed before the first QCOMPARE,
    // which would leave the function early on a failure.
    qputenv("VELUNDA_SQL_BROWSER_PORT", QByteArray::number(tds.browserPort()));
    const QStringList rows = consultar(tds.connectionString(u"localhost\\ACADEMICO"_s)
                                       + u";Use Encryption for Data=True;CA File="_s + TestCertificates::shared().caFile());
    qunsetenv("VELUNDA_SQL_BROWSER_PORT");
    QCOMPARE(rows.size(), 5);
    // The connection string names an instance and no port, so one Browser request must show in the
    // log.
    QCOMPARE(tds.log(u"ssrp"_s).size(), 1);
    QCOMPARE(tds.log(u"tls"_s).value(0).value(QLatin1String("scope")).toString(), u"session"_s);
}

// A login the server refuses inside TLS (a wrong password) is no certificate fault: the
// server's own words come as they are.
void TlsTest::refusedLogin()
{
    TdsServerOptions options = serverThatEncrypts(Kind::Localhost);
    options.refuseLogins = true;
    TdsServer tds(school_, options);
    // The connection is opened directly, without a window, so the error is taken from errorOf()
    // and not from a message box.
    Connection connection;
    const QString text = errorOf(
        [&] { connection.open(connectionString(tds, u"localhost"_s, u"Use Encryption for Data=True;CA File={CA}"_s)); });
    QVERIFY2(text.contains(u"Login failed for user 'velunda'."_s), qPrintable(text));
    QVERIFY2(!text.contains(u"certificado"_s) && !text.contains(u"criptografia"_s), qPrintable(text));
    // One logged login shows that the handshake and the certificate check were passed before the
    // server refused.
    QCOMPARE(tds.log(u"login"_s).size(), 1);
    QVERIFY(encryptedRequest(tds.log(u"login"_s).value(0)));
}

// A 'CA File' that is not there is a setting error, found before anything is sent.
void TlsTest::missingCaFile()
{
    TdsServer tds(school_, serverThatEncrypts(Kind::Localhost));
    Connection connection;
    const QString text = errorOf([&] {
        connection.open(connectionString(tds, u"localhost"_s, u"Use Encryption for Data=True;CA File=/nao/existe.pem"_s),
                        variableSettingPlace());
    });
    // The message is checked at its start and its end only, because the place of the setting
    // stands between the parentheses.
    QVERIFY2(text.startsWith(u"A configuração ConnectionString ("_s), qPrintable(text));
    QVERIFY2(text.endsWith(u") indica na chave 'CA File' um arquivo que não existe ou não pode ser lido"_s),
             qPrintable(text));
    // The message names the key at fault but must not repeat the path.
    QVERIFY(!text.contains(u"/nao/existe.pem"_s));
    // The log has no entry of any sort, not even a prelogin, so the file was checked before the
    // server was contacted.
    QVERIFY(tds.log().isEmpty());
}

void TlsTest::systemStore_data()
{
    QTest::addColumn<Kind>("server");
    QTest::addColumn<QString>("output");

    QTest::newRow("signed by a CA of the system's store") << Kind::Localhost << "3";
    // The store vouches for the signature only. The host name still has to match, so this
    // certificate is refused.
    QTest::newRow("another host's, signed by a CA of the system's store") << Kind::OtherHost << "ERROR: O certificado";
}

// Without 'CA File' the certificate is checked against the system's store: the tests' CA is
// put into it in a mount namespace of a client process of its own (the machine's store is left
// alone), where the bundle GnuTLS reads is bind-mounted over by one that holds it too.
void TlsTest::systemStore()
{
    QFETCH(Kind, server);
    QFETCH(QString, output);
    const QString store = u"/etc/ssl/certs/ca-certificates.crt"_s;
    QFile system(store);
    if (!system.open(QIODevice::ReadOnly))
        QSKIP("no system certificate store here (package ca-certificates)");
    QFile ca(TestCertificates::shared().caFile());
    const QString bundlePath = dir_.filePath(u"bundle.crt"_s);
    QFile bundle(bundlePath);
    QVERIFY(ca.open(QIODevice::ReadOnly));
    QVERIFY(bundle.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The system's own certificates are kept and the tests' CA is added after them, so the client
    // sees a complete store.
    bundle.write(system.readAll() + ca.readAll());
    // Closing writes out what is still buffered; the client process would otherwise find an
    // incomplete bundle.
    bundle.close();

    TdsServer tds(school_, serverThatEncrypts(server));
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VELUNDA_TEST_CONNECTION"_s,
                       connectionString(tds, u"localhost"_s, u"Use Encryption for Data=True"_s));
    client.setProcessEnvironment(environment);
    // The argument after the script becomes $0, so the bundle is $1, the store $2, the client
    // program $3 and the SQL $4. unshare gives the shell mounts of its own, and exec puts the
    // client in the shell's place, so the exit code seen here is the client's. Code 77 is kept for
    // a mount that failed.
    client.start(u"unshare"_s,
                 {u"--mount"_s, u"sh"_s, u"-c"_s, u"mount --bind \"$1\" \"$2\" || exit 77; exec \"$3\" \"$4\""_s, u"sh"_s,
                  bundlePath, store, QStringLiteral(VELUNDA_TDS_CLIENT), u"select count(*) from SALAS"_s});
    QVERIFY(client.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(client.readAllStandardError());
    // Either unshare itself was refused or the bind mount was. Both depend on the rights of the
    // user running the tests, so the test is skipped and not failed.
    if (client.exitCode() == 77 || errors.startsWith(u"unshare:"_s))
        QSKIP(qPrintable(u"no private mount namespace here (needs root): "_s + errors));
    const QString printed = QString::fromUtf8(client.readAllStandardOutput());
    QVERIFY2(printed.startsWith(output), qPrintable(printed + errors));
    // With the wrong host the client stops before the login, so none is logged.
    QCOMPARE(tds.log(u"login"_s).size(), server == Kind::Localhost ? 1 : 0);
}

// The dataset suite's *_tds_tls run: its fixtures go through a whole session in TLS.
void TlsTest::fixtureBackendIsEncrypted()
{
    // The variable must be in place for both fixture calls below and gone afterwards, so that it
    // does not reach other tests.
    qputenv("VELUNDA_TEST_BACKEND", "tds_tls");
    const std::unique_ptr<TdsServer> tds = startFixtureServer(school_);
    const QString connection = fixtureServerConnectionString(*tds);
    qunsetenv("VELUNDA_TEST_BACKEND");
    Connection c;
    c.open(connection);
    Dataset rooms(u"ADOQrySalas"_s, &c);
    rooms.setSql({u"select COD_SALA from SALAS"_s});
    rooms.open();
    QCOMPARE(rooms.rowCount(), 3);
    QCOMPARE(tds->log(u"tls"_s).value(0).value(QLatin1String("scope")).toString(), u"session"_s);
    // The statement has no parameters and is looked for among the batches, not the rpc calls.
    QVERIFY(encryptedRequest(tds->log(u"batch"_s).value(0)));
}

QTEST_MAIN(TlsTest)
#include "tst_tls.moc"
