/*
 * Runs connection strings through ConnectionString::parse() and compares what comes out with
 * tables of expected results. The first table checks the bare key and value pairs; the next two go
 * on through target() to the ODBC string or SQLite file and to the server address kept beside it.
 * The password table asks holdsPassword() straight after parsing, and the last table collects the
 * errors thrown along the same path, each with a text its message must not reveal. Expected ODBC
 * strings are compared whole, so key order and default values are part of what the tests fix.
 */
#include "ConnectionSetting.h"
#include "ConnectionString.h"
#include "Error.h"
#include "SettingError.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

// Start of the expected ODBC string for the SQL Server providers. The macro has to expand to a
// string literal, because it is joined to its neighbours by literal concatenation at compile time.
const QString tds = QStringLiteral("Driver=" VELUNDA_FREETDS_DRIVER ";");
// End of the expected string when the input names no application, no TDS version and no required
// encryption. Rows that set one of these spell the whole ending out instead.
const QString tail = QStringLiteral("APP=Velunda;ClientCharset=UTF-8;TDS_Version=7.4;Encryption=request");

}  // namespace

// Qt Test finds the private slots by name. A slot ending in _data is not a test itself: it runs
// before the slot it is named after, which then runs once for each row. The types streamed into a
// row must match the addColumn() calls in number and order.
class ConnectionStringTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void mapping_data();
    void mapping();
    void sqlServerAddress_data();
    void sqlServerAddress();
    void errors_data();
    void errors();
    void password_data();
    void password();
};

// Expected pairs are written as one flat list, so a wrong order or a missing pair fails as surely
// as a wrong value.
void ConnectionStringTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs");  // key, value, key, value, ...

    // The empty part between the two semicolons and the one after the last give no pair, so two
    // pairs remain. The C++ literal "srv\\INST" holds a single backslash, which parsing leaves
    // alone.
    QTest::newRow("plain, blanks trimmed, empty parts skipped")
        << QStringLiteral(" Provider = SQLOLEDB.1 ;; Data Source=srv\\INST;")
        << QStringList{QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"), QStringLiteral("Data Source"),
                       QStringLiteral("srv\\INST")};
    // The quoted value is a;b"c: the semicolon inside does not split it, and the doubled quote
    // stands for one. A blank may follow the closing quote; other text there is an error, as the
    // errors table shows.
    QTest::newRow("double quotes, doubled inside")
        << QStringLiteral("Password=\"a;b\"\"c\" ;User ID=u")
        << QStringList{QStringLiteral("Password"), QStringLiteral("a;b\"c"), QStringLiteral("User ID"), QStringLiteral("u")};
    // Trimming applies to the outside of the quotes only, so the leading and trailing blanks of
    // the value survive while '' becomes one apostrophe.
    QTest::newRow("single quotes keep blanks")
        << QStringLiteral("Password=' it''s '") << QStringList{QStringLiteral("Password"), QStringLiteral(" it's ")};
    // Braces quote a value as ODBC does: both the semicolon and the equals sign inside belong to
    // the value.
    QTest::newRow("braces") << QStringLiteral("PWD={a;b=c};UID=u")
                            << QStringList{QStringLiteral("PWD"), QStringLiteral("a;b=c"), QStringLiteral("UID"),
                                           QStringLiteral("u")};
    // The first equals sign that is not doubled ends the key. Password=a=b therefore gives the
    // value a=b, while in x==y=1 the doubled sign becomes part of the key x=y and the next one
    // ends it.
    QTest::newRow("equals sign in a value, doubled in a key")
        << QStringLiteral("Password=a=b;x==y=1")
        << QStringList{QStringLiteral("Password"), QStringLiteral("a=b"), QStringLiteral("x=y"), QStringLiteral("1")};
    // A quote opens a quoted value only as its first character; further in, it is plain text and
    // needs no partner.
    QTest::newRow("quote inside a plain value")
        << QStringLiteral("Password=ab\"c") << QStringList{QStringLiteral("Password"), QStringLiteral("ab\"c")};
    // A key without a value still gives a pair, unlike an empty part, which is skipped.
    QTest::newRow("empty value") << QStringLiteral("Password=;UID=u")
                                 << QStringList{QStringLiteral("Password"), QStringLiteral(""), QStringLiteral("UID"),
                                                QStringLiteral("u")};
}

void ConnectionStringTest::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    QStringList got;
    // The result is kept in a named object so that it outlives the loop, which would matter if
    // pairs() handed out a reference into it.
    const ConnectionString parsed = ConnectionString::parse(text);
    for (const ConnectionString::Pair& p : parsed.pairs())
        got << p.key << p.value;
    QCOMPARE(got, pairs);
}

// Each row gives a whole connection string and the whole ODBC string expected for it. The server's
// name and port are left out of the expected text on purpose; sqlServerAddress() checks them.
void ConnectionStringTest::mapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("odbc");  // "sqlite:" + file for the SQLite back end
    // In seconds. 15 is what a string without a timeout key must give. The SQLite row carries it
    // too, but mapping() returns before comparing it.
    QTest::addColumn<int>("loginTimeout");

    // Persist Security Info, Use Procedure for Prepare, Auto Translate and the collation tag leave
    // no trace in the result. The order is the target's own: Database comes before UID although
    // the text has them the other way round. Encryption set to False still gives request, not an
    // off value.
    QTest::newRow("the production string")
        << QStringLiteral(
               "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=velunda;Password=pw;"
               "Initial Catalog=academico;Data Source=srv\\SQL2008;Use Procedure for Prepare=1;"
               "Auto Translate=True;Packet Size=4096;Workstation ID=LAB01;Use Encryption for Data=False;"
               "Tag with column collation when possible=False")
        << tds + QStringLiteral("Database=academico;UID=velunda;PWD=pw;PacketSize=4096;WSID=LAB01;") + tail << 15;
    // Lower and upper case keys are recognised alike, and the provider name is accepted without
    // its .1 suffix. The address does not reach the ODBC string.
    QTest::newRow("server,port gives Port; keys in any case")
        << QStringLiteral("provider=sqloledb;DATA SOURCE=10.0.0.5, 1433;user id=u;password=p")
        << tds + QStringLiteral("UID=u;PWD=p;") + tail << 15;
    // Without a user, password or database no empty UID, PWD or Database key is written: the fixed
    // start and end meet directly.
    QTest::newRow("instance and port") << QStringLiteral("Provider=SQLNCLI11;Data Source=srv\\INST,1500") << tds + tail
                                       << 15;
    // The version in the text replaces the default 7.4 instead of being added a second time, and
    // True turns request into require. Connect Timeout moves to loginTimeout and is not passed on.
    QTest::newRow("MSOLEDBSQL, encryption asked, own timeout and TDS version") << QStringLiteral(
        "Provider=MSOLEDBSQL19;Data Source=srv;Use Encryption for Data=True;Connect Timeout=2;"
        "TDS_Version=7.2") << tds + QStringLiteral("APP=Velunda;ClientCharset=UTF-8;TDS_Version=7.2;Encryption=require")
                                                                               << 2;
    // The given name takes the place of the default APP value, at the same position.
    QTest::newRow("Application Name")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Application Name=Horarios")
        << tds + QStringLiteral("APP=Horarios;ClientCharset=UTF-8;TDS_Version=7.4;Encryption=request") << 15;
    // Unbraced, the password x;UID=sa would end at the semicolon and bring in a second UID. The
    // braces round the workstation name are removed by parsing and put back here, since the value
    // has a semicolon and a leading blank.
    QTest::newRow("values that would add keys are braced")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Password=\"x;UID=sa\";Workstation ID={ pc;1}")
        << tds + QStringLiteral("PWD={x;UID=sa};WSID={ pc;1};") + tail << 15;
    // A value starting with { would be read as a braced one, so {u is wrapped and becomes {{u}. In
    // a"b}c the closing brace is harmless without a semicolon, an opening brace or blanks at the
    // ends, so it goes out plain.
    QTest::newRow("quotes, leading brace and a lone brace")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID='{u';Password=a\"b}c")
        << tds + QStringLiteral("UID={{u};PWD=a\"b}c;") + tail << 15;
    // For MSDASQL only Provider is taken out here; the remaining keys follow in their order,
    // including ones like LoadExt that no other row knows. No APP, TDS_Version or Encryption is
    // added. A blank in the middle of a value needs no braces.
    QTest::newRow("MSDASQL passes the other keys on")
        << QStringLiteral(
               "Provider=MSDASQL;Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;"
               "Database=/tmp/a b.db;LoadExt=/x.so")
        << QStringLiteral("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=/tmp/a b.db;LoadExt=/x.so")
        << 15;
    // The timeout key is removed from the passed string and becomes loginTimeout. Only Connect
    // Timeout is treated so; UID and PWD stay as written.
    QTest::newRow("MSDASQL with a DSN, braces kept, Connect Timeout taken")
        << QStringLiteral("Provider=MSDASQL.1;DSN=escola;UID=u;PWD={a;b};Connect Timeout=5")
        << QStringLiteral("DSN=escola;UID=u;PWD={a;b}") << 5;
    // Double quotes belong to the connection string syntax, so the value a;b is written again in
    // ODBC's braces. Connection Timeout counts as another spelling of Connect Timeout.
    QTest::newRow("MSDASQL, Connection Timeout taken, a value braced")
        << QStringLiteral("Provider=MSDASQL;DSN=escola;Connection Timeout=3;PWD=\"a;b\"")
        << QStringLiteral("DSN=escola;PWD={a;b}") << 3;
    // The value is itself an ODBC string, so it is passed on without its key and without being
    // braced.
    QTest::newRow("MSDASQL with Extended Properties")
        << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=escola;UID=u\"") << QStringLiteral("DSN=escola;UID=u")
        << 15;
    QTest::newRow("SQLite") << QStringLiteral("Provider=SQLite;Data Source=/data/escola 1.sqlite")
                            << QStringLiteral("sqlite:/data/escola 1.sqlite") << 15;
}

// Checks one row's target: a SQLite file on its own, or the ODBC string with its timeouts and
// driver file.
void ConnectionStringTest::mapping()
{
    QFETCH(QString, text);
    QFETCH(QString, odbc);
    QFETCH(int, loginTimeout);
    const ConnectionTarget t = ConnectionString::parse(text).target();
    // The "sqlite:" prefix exists only in this table and is 7 characters long, hence mid(7).
    // Returning here leaves out the ODBC fields, for which the row has no expectation.
    if (odbc.startsWith(QLatin1String("sqlite:"))) {
        QCOMPARE(t.kind, ConnectionTarget::Kind::Sqlite);
        QCOMPARE(t.sqliteFile, odbc.mid(7));
        return;
    }
    QCOMPARE(t.kind, ConnectionTarget::Kind::Odbc);
    QCOMPARE(t.odbc, odbc);
    QCOMPARE(t.loginTimeout, loginTimeout);
    // No row sets a query timeout, so the expected value is the same for each ODBC target.
    QCOMPARE(t.queryTimeout, 30);
    // A driver file is expected only where Driver holds an absolute path. From
    // "Driver=/x.so;DSN=d" the first section is "Driver=/x.so", and dropping the 7 characters of
    // "Driver=" leaves "/x.so". A string that starts with DSN, or with a driver's name, expects an
    // empty one.
    const QString driver = odbc.startsWith(QLatin1String("Driver=/")) ? odbc.section(u';', 0, 0).mid(7) : QString();
    QCOMPARE(t.driverFile, driver);
}

// The server's address stays apart from the ODBC string: it is added when connecting, after the
// instance's port is known and with a checked certificate where encryption is required.
void ConnectionStringTest::sqlServerAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    // 0 means that the text names no port, so the instance or a default has to supply it.
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("instance");
    // Requiring encryption and trusting the certificate are separate answers: the last row
    // requires the one and refuses the other, giving a CA file to check against.
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("trust");
    QTest::addColumn<QString>("caFile");

    const QString p = QStringLiteral("Provider=SQLOLEDB.1;");
    QTest::newRow("instance, no port") << p + QStringLiteral("Data Source=srv\\ACADEMICO") << "srv" << 0 << "ACADEMICO"
                                       << false << false << "";
    // Blanks go at each of the three pieces: " srv\INST , 1500" gives srv, INST and 1500.
    QTest::newRow("instance and port") << p + QStringLiteral("Data Source= srv\\INST , 1500") << "srv" << 1500 << "INST"
                                       << false << false << "";
    // Server is accepted as another name for Data Source.
    QTest::newRow("address and port") << p + QStringLiteral("Server=10.0.0.5,1433") << "10.0.0.5" << 1433 << "" << false
                                      << false << "";
    QTest::newRow("encryption required, certificate trusted")
        << p + QStringLiteral("Data Source=db.escola.br;Use Encryption for Data=True;Trust Server Certificate=True")
        << "db.escola.br" << 0 << "" << true << true << "";
    // Uses the other spellings, Encrypt and TrustServerCertificate, with yes and no in place of
    // True and False.
    QTest::newRow("the school's own CA")
        << p + QStringLiteral("Data Source=db;Encrypt=yes;TrustServerCertificate=no;CA File=/etc/escola/ca.pem") << "db" << 0
        << "" << true << false << "/etc/escola/ca.pem";
}

void ConnectionStringTest::sqlServerAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, instance);
    QFETCH(bool, required);
    QFETCH(bool, trust);
    QFETCH(QString, caFile);
    const ConnectionTarget t = ConnectionString::parse(text).target();
    // QVERIFY returns from the test when sqlServer is not set, so the lines below never
    // dereference an empty one.
    QVERIFY(t.sqlServer);
    QCOMPARE(t.sqlServer->host, host);
    QCOMPARE(t.sqlServer->port, port);
    QCOMPARE(t.sqlServer->instance, instance);
    QCOMPARE(t.sqlServer->encryptionRequired, required);
    QCOMPARE(t.sqlServer->trustServerCertificate, trust);
    QCOMPARE(t.sqlServer->caFile, caFile);
    // An address in the string would bypass the later step that adds it. The encryption key must
    // also be the last one.
    QVERIFY(!t.odbc.contains(QLatin1String("Server=")));
    QVERIFY(t.odbc.endsWith(required ? QLatin1String("Encryption=require") : QLatin1String("Encryption=request")));
}

// These rows stop at parse() and holdsPassword(), so a string may name a provider missing from the
// list in the errors table, as the Jet row does.
void ConnectionStringTest::password_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("holds");
    const QString odbc = QStringLiteral("Provider=MSDASQL;");
    QTest::newRow("Password") << "Provider=SQLOLEDB;Data Source=s;Password=x" << true;
    QTest::newRow("any case") << "provider=sqloledb;data source=s;pAsSwOrD=x" << true;
    QTest::newRow("PWD, blanks around the key") << odbc + QStringLiteral(" pwd =x;DSN=d") << true;
    // The presence of the key decides, not its value.
    QTest::newRow("empty password") << odbc + QStringLiteral("DSN=d;PWD=") << true;
    // The key only ends in Password, so comparing it with the full names Password and PWD would
    // miss it.
    QTest::newRow("a dialect's password key") << "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x" << true;
    // Values are searched as connection strings of their own, since a password can sit one level
    // down.
    QTest::newRow("Extended Properties, quoted") << odbc + QStringLiteral("Extended Properties=\"DSN=d;PWD=x\"") << true;
    QTest::newRow("Extended Properties, single quotes, any case")
        << odbc + QStringLiteral("Extended Properties='DSN=d;Pwd=x'") << true;
    QTest::newRow("Extended Properties, braced value inside")
        << odbc + QStringLiteral("Extended Properties=\"DSN=d;PWD={a;b}\"") << true;
    // Taking off the outer quotes and halving the doubled ones gives DSN=d;Password="a;b", which
    // must parse again for the key to be found.
    QTest::newRow("Extended Properties, doubled quotes inside")
        << odbc + QStringLiteral("Extended Properties=\"DSN=d;Password=\"\"a;b\"\"\"") << true;
    // Two levels: the quotes come off first, then the braces of Options inside them. A search of
    // one level would miss it.
    QTest::newRow("nested twice") << odbc + QStringLiteral("DSN=d;Extended Properties=\"Driver=/x.so;Options={Password=x}\"")
                                  << true;
    // The braced value is searched although its key is not Extended Properties.
    QTest::newRow("braced driver string") << odbc + QStringLiteral("Driver=/x.so;Options={UID=u;pwd=x}") << true;
    // Braces and blanks within a key do not hide it: p{{{wd is found as pwd here inside a value,
    // and P{w}D at the top level in a later row.
    QTest::newRow("braces inside the key, nested")
        << odbc + QStringLiteral("Extended Properties=\"DSN=x;Uid=u;p{{{wd =s\"") << true;
    QTest::newRow("braces inside a key of its own") << odbc + QStringLiteral("DSN=d;P{w}D=x") << true;
    // The rows expecting false keep an implementation that simply answers true from passing.
    QTest::newRow("no password") << "Provider=SQLOLEDB;Data Source=s;User ID=u" << false;
    QTest::newRow("Extended Properties without one")
        << odbc + QStringLiteral("Extended Properties=\"DSN=d;UID=u\"") << false;
    QTest::newRow("SQLite") << "Provider=SQLite;Data Source=/d/escola.sqlite" << false;
}

void ConnectionStringTest::password()
{
    QFETCH(QString, text);
    QFETCH(bool, holds);
    QCOMPARE(ConnectionString::parse(text).holdsPassword(), holds);
}

// Messages are compared in full, so the Portuguese wording is fixed by this table. They may name a
// key or the number of a part, but not the value, which could be a password.
void ConnectionStringTest::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("secret");  // must not appear in the message

    const QString ds = QStringLiteral("Provider=SQLOLEDB;Data Source=srv;");
    // Blanks and empty parts alone count as an empty string. There is nothing to hide in this row,
    // so "-" merely fills the column.
    QTest::newRow("empty") << QStringLiteral(" ; ") << settingErrorText("está vazia") << QStringLiteral("-");
    // Parts count from 1: Provider, then Password=Se, then cr3t, which has no equals sign. The
    // message gives the number because the part's text is probably the rest of a password.
    QTest::newRow("unquoted ;")
        << QStringLiteral("Provider=SQLOLEDB;Password=Se;cr3t")
        << settingErrorText("está mal formada: a parte 3 não tem '=' (ponha entre aspas um valor que contenha ';')")
        << QStringLiteral("cr3t");
    QTest::newRow("no key") << QStringLiteral("Provider=SQLOLEDB;=Secr3t")
                            << settingErrorText("está mal formada: a parte 2 não tem chave") << QStringLiteral("Secr3t");
    QTest::newRow("open quote") << QStringLiteral("Provider=SQLOLEDB;Password=\"Secr3t")
                                << settingErrorText("está mal formada: o valor da chave 'Password' não foi fechado")
                                << QStringLiteral("Secr3t");
    QTest::newRow("open brace") << QStringLiteral("PWD={Secr3t")
                                << settingErrorText("está mal formada: o valor da chave 'PWD' não foi fechado")
                                << QStringLiteral("Secr3t");
    QTest::newRow("text after the quote")
        << QStringLiteral("Password='Se'cr3t;Provider=SQLOLEDB")
        << settingErrorText("está mal formada: o valor da chave 'Password' continua depois das aspas que o fecham")
        << QStringLiteral("cr3t");
    // A C string ends at NUL, so text after it would be lost to an interface that takes one.
    QTest::newRow("NUL") << QStringLiteral("Password=Se") + QChar(u'\0') + QStringLiteral("cr3t")
                         << settingErrorText("está mal formada: o valor da chave 'Password' contém um caractere NUL")
                         << QStringLiteral("cr3t");
    QTest::newRow("no provider") << QStringLiteral("Data Source=srv;Password=Secr3t")
                                 << settingErrorText("não tem a chave 'Provider'") << QStringLiteral("Secr3t");
    // Even the provider's name is kept out of the message, which lists the accepted names instead.
    QTest::newRow("unknown provider")
        << QStringLiteral("Provider=Secr3t.1;Password=Secr3t")
        << settingErrorText(
               "indica na chave 'Provider' um provedor não aceito (SQLOLEDB, SQLNCLI, MSOLEDBSQL, MSDASQL ou SQLite)")
        << QStringLiteral("Secr3t");
    QTest::newRow("no server") << QStringLiteral("Provider=SQLOLEDB;Password=Secr3t")
                               << settingErrorText("não tem a chave 'Data Source'") << QStringLiteral("Secr3t");
    QTest::newRow("bad port")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=srv,Secr3t")
        << settingErrorText("tem um valor inválido na chave 'Data Source': tem uma porta que não é um número de 1 a 65535")
        << QStringLiteral("Secr3t");
    // Unlike the "\\" of other rows, "\n" in this literal is a real line break inside the server
    // name.
    QTest::newRow("host name that is no network name")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=srv]\nSecr3t")
        << settingErrorText(
               "tem um valor inválido na chave 'Data Source': tem um nome de servidor com caracteres que "
               "um nome de rede não tem")
        << QStringLiteral("Secr3t");
    // A backslash promises an instance name, so nothing after it is an error; leaving the
    // backslash out as well is how a string asks for no instance.
    QTest::newRow("empty instance") << QStringLiteral("Provider=SQLOLEDB;Data Source=srv\\;Password=Secr3t")
                                    << settingErrorText(
                                           "tem um valor inválido na chave 'Data Source': tem um nome de instância inválido")
                                    << QStringLiteral("Secr3t");
    QTest::newRow("instance with a blank")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=srv\\Se cr3t")
        << settingErrorText("tem um valor inválido na chave 'Data Source': tem um nome de instância inválido")
        << QStringLiteral("cr3t");
    QTest::newRow("bad certificate trust")
        << ds + QStringLiteral("Trust Server Certificate=Secr3t")
        << settingErrorText("tem um valor inválido na chave 'Trust Server Certificate': deve ser True ou False")
        << QStringLiteral("Secr3t");
    QTest::newRow("relative CA file") << ds + QStringLiteral("CA File=Secr3t.pem")
                                      << settingErrorText(
                                             "tem um valor inválido na chave 'CA File': deve ser o caminho completo de "
                                             "um arquivo, sem ';', '#' nem espaços nas pontas")
                                      << QStringLiteral("Secr3t");
    // The path is absolute, so it is the # alone that makes it invalid.
    QTest::newRow("CA file that would end its line")
        << ds + QStringLiteral("CA File=\"/a.pem#Secr3t\"")
        << settingErrorText(
               "tem um valor inválido na chave 'CA File': deve ser o caminho completo de "
               "um arquivo, sem ';', '#' nem espaços nas pontas")
        << QStringLiteral("Secr3t");
    QTest::newRow("bad timeout")
        << ds + QStringLiteral("Connect Timeout=Secr3t")
        << settingErrorText("tem um valor inválido na chave 'Connect Timeout': deve ser um número inteiro de segundos")
        << QStringLiteral("Secr3t");
    // 99999 is a proper number but above the upper limit of 32767. The message shows the limits,
    // not the number given.
    QTest::newRow("bad packet size")
        << ds + QStringLiteral("Packet Size=99999")
        << settingErrorText("tem um valor inválido na chave 'Packet Size': deve ser um número de 512 a 32767")
        << QStringLiteral("99999");
    QTest::newRow("bad encryption")
        << ds + QStringLiteral("Use Encryption for Data=Secr3t")
        << settingErrorText("tem um valor inválido na chave 'Use Encryption for Data': deve ser True ou False")
        << QStringLiteral("Secr3t");
    // Windows login is refused even with a password present, rather than quietly ignored in favour
    // of it.
    QTest::newRow("Windows login")
        << ds + QStringLiteral("Integrated Security=SSPI;Password=Secr3t")
        << settingErrorText(
               "pede a autenticação do Windows (chave 'Integrated Security'), que não está disponível "
               "aqui; informe as chaves 'User ID' e 'Password'")
        << QStringLiteral("Secr3t");
    // The semicolons call for braces, but the } inside would close them after Se and leave UID=sa
    // as a key of its own. Compare a"b}c in the mapping table, which needs no braces and is
    // accepted.
    QTest::newRow("brace that could end the value early")
        << ds + QStringLiteral("Password=\"Se};UID=sa;cr3t\"")
        << settingErrorText(
               "tem um valor inválido na chave 'Password': contém '}' junto com ';', '{' ou espaços nas "
               "pontas, o que o ODBC não transmite com segurança")
        << QStringLiteral("cr3t");
    // A doubled closing brace is refused as well instead of being passed on to the driver.
    QTest::newRow("MSDASQL braced value with a brace")
        << QStringLiteral("Provider=MSDASQL;DSN=x;PWD={Se}}cr3t}")
        << settingErrorText(
               "tem um valor inválido na chave 'PWD': contém '}' junto com ';', '{' ou espaços nas "
               "pontas, o que o ODBC não transmite com segurança")
        << QStringLiteral("cr3t");
    // MSDASQL hands keys on as they are, so the key itself is checked. The message does not quote
    // it.
    QTest::newRow("MSDASQL key ODBC does not allow")
        << QStringLiteral("Provider=MSDASQL;DSN=x;{PWD}=Secr3t")
        << settingErrorText("está mal formada: uma chave contém um caractere que o ODBC não aceita")
        << QStringLiteral("Secr3t");
    QTest::newRow("SQLite without a file") << QStringLiteral("Provider=SQLite;Password=Secr3t")
                                           << settingErrorText("não tem a chave 'Data Source'") << QStringLiteral("Secr3t");
}

void ConnectionStringTest::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, secret);
    // Both calls stand in the try block because either may be the one that refuses the text. An
    // exception of another type is not caught here and fails the test.
    try {
        ConnectionString::parse(text).target();
        QFAIL("no error");
    } catch (const SettingError& e) {
        // As the window words it for a setting read from the variable.
        QCOMPARE(e.placed(variableSettingPlace()).text(), message);
        // The check is on the error's own text, before the name of the setting is added around it.
        QVERIFY(!e.text().contains(secret));
    }
}

QTEST_APPLESS_MAIN(ConnectionStringTest)
#include "tst_connection_string.moc"
