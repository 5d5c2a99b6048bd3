/*
 * Checks how the ConnectionString setting is found, read and reported. The environment variable is
 * looked at first, then velunda.ini in the configuration folder. init points that folder at a new
 * temporary one and clears the variable, writeIni puts a file there, and readString reads the
 * setting back. The reading, quoting and encoding tests then expect either a value or an Error
 * with known words, while the last two cover the place named in an error and the server name
 * picked for display.
 */
#include "ConnectionSetting.h"
#include "ConnectionString.h"
#include "Error.h"
#include "SettingError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The connection string read, without its place.
std::optional<QString> readString()
{
    // No value means that there was no setting at all; a setting that is present but unusable
    // throws an Error, which passes through to the test.
    const std::optional<ProgramConnection> read = readConnectionSetting();
    return read ? std::optional<QString>(read->connectionString) : std::nullopt;
}

}  // namespace

// Qt Test calls init and cleanup around each data row, not just once per slot, so rows can't see
// each other's file or variables.
class ConnectionSettingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reading_data();
    void reading();
    void quoting_data();
    void quoting();
    void encoding_data();
    void encoding();
    void errorsSayWhereTheSettingLives();
    void serverShown_data();
    void serverShown();

private:
    // Writes velunda.ini with these bytes and mode; returns its path.
    QString writeIni(const QByteArray& bytes, int mode = 0600);

    // init replaces it for every row, which deletes the previous folder together with the ini file
    // in it.
    std::unique_ptr<QTemporaryDir> home_;
};

// Ends the program with qFatal when the file can't be made, because a QVERIFY here would return
// only from this helper and let the test go on without its file.
QString ConnectionSettingTest::writeIni(const QByteArray& bytes, int mode)
{
    const QString path = home_->filePath(QStringLiteral("velunda/velunda.ini"));
    if (!QDir(home_->path()).mkpath(QStringLiteral("velunda")))
        qFatal("cannot make %s", qPrintable(path));
    QFile file(path);
    // Opened without the Text flag, so line ends, byte order marks and zero bytes reach the disk
    // just as the row gives them.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    // Of mode, only the read bits for group (040) and others (004) count; the owner can always
    // read and write. So 0604 gives the owner both and others reading, with nothing for the group.
    // Setting the permissions explicitly keeps the umask of the shell from changing what a row
    // tests.
    file.setPermissions(QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner
                                           | (mode & 040 ? QFile::ReadGroup : QFile::Permissions())
                                           | (mode & 004 ? QFile::ReadOther : QFile::Permissions())));
    return path;
}

void ConnectionSettingTest::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    // Keeps the tests away from the velunda.ini of whoever runs them.
    qputenv("XDG_CONFIG_HOME", home_->path().toUtf8());
    // A value inherited from the shell would win over the file and hide what most rows check.
    qunsetenv("VELUNDA_CONNECTION_STRING");
}

void ConnectionSettingTest::cleanup()
{
    qunsetenv("VELUNDA_CONNECTION_STRING");
    qunsetenv("XDG_CONFIG_HOME");
}

void ConnectionSettingTest::reading_data()
{
    // "-" and "" are different cases: an empty text does set the variable, but to nothing.
    QTest::addColumn<QString>("environment");  // "-": not set
    QTest::addColumn<QString>("ini");  // "": no file
    QTest::addColumn<int>("mode");
    // Not looked at when the row expects an error, so such rows leave it empty.
    QTest::addColumn<QString>("expected");  // "-": none
    QTest::addColumn<QString>("error");  // part of the message; "" when none

    // Two layers of escaping meet here: four backslashes in this source are two in the file, and
    // the reader must turn those into the single one in srv\INST.
    const QString withPassword = QStringLiteral(
        "[General]\nConnectionString=\"Provider=SQLOLEDB.1;Data Source=srv\\\\INST,1433;User ID=u;Password=Pa55w0rd\"\n");
    const QString read = QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv\\INST,1433;User ID=u;Password=Pa55w0rd");
    const QString noPassword = QStringLiteral("[General]\nConnectionString=\"Provider=SQLite;Data Source=/d/e.sqlite\"\n");
    const QString refused = QStringLiteral("contém uma senha e outros usuários podem lê-lo");

    // No variable and no file is not an error; the reader just returns nothing.
    QTest::newRow("neither") << "-"
                             << "" << 0600 << "-"
                             << "";
    QTest::newRow("ini, owner only") << "-" << withPassword << 0600 << read << "";
    // The file is readable by others and holds a password, so it would be refused if it were
    // judged. The row passes only if the variable makes the file irrelevant.
    QTest::newRow("environment wins") << "Provider=SQLite;Data Source=/x.sqlite" << withPassword << 0644
                                      << "Provider=SQLite;Data Source=/x.sqlite"
                                      << "";
    QTest::newRow("empty environment is not set") << "" << withPassword << 0600 << read << "";
    QTest::newRow("readable by others") << "-" << withPassword << 0644 << "" << refused;
    // Reading by the group alone is enough for a refusal, and PWD counts as a password key just
    // like Password.
    QTest::newRow("readable by the group, PWD") << "-"
                                                << "[General]\nConnectionString=\"Provider=MSDASQL;DSN=x;PWD=Pa55w0rd\"\n"
                                                << 0640 << "" << refused;
    // The password sits inside another key's quoted value, so looking at the outer keys alone
    // would miss it.
    QTest::newRow("readable, password in Extended Properties")
        << "-"
        << "[General]\nConnectionString=\"Provider=MSDASQL;Extended Properties='DSN=x;pwd=Pa55w0rd'\"\n"
        << 0644 << "" << refused;
    QTest::newRow("readable, PWD in a braced driver string")
        << "-"
        << "[General]\nConnectionString=\"Provider=MSDASQL;Driver=/d.so;Options={Pwd=Pa55w0rd}\"\n"
        << 0604 << "" << refused;
    // The key only ends in Password, so a comparison with the exact names wouldn't find it.
    QTest::newRow("readable, a dialect's password key")
        << "-"
        << "[General]\nConnectionString=\"Provider=x;Jet OLEDB:Database Password=Pa55w0rd\"\n"
        << 0644 << "" << refused;
    // Loose permissions matter only together with a password; this file is accepted.
    QTest::newRow("no password, readable by all") << "-" << noPassword << 0644 << "Provider=SQLite;Data Source=/d/e.sqlite"
                                                  << "";
    // Split at ';', "Pass" has no '=' and the string can't be parsed. It is then treated as if it
    // held a password, since nothing shows that it doesn't.
    QTest::newRow("malformed string may hold a password")
        << "-"
        << "[General]\nConnectionString=\"Provider=SQLOLEDB;Pass;word=Pa55w0rd\"\n"
        << 0604 << "" << refused;
    // A file that exists without giving a value is an error, unlike a missing file. Otherwise a
    // mistyped section or key would look like no setting at all.
    const QString noValue = QStringLiteral("não dá um valor à chave ConnectionString na seção [General]");
    QTest::newRow("other keys only") << "-"
                                     << "[General]\nOther=1\n"
                                     << 0644 << "" << noValue;
    // A bare line break, because an empty text in this column means that no file is written.
    QTest::newRow("empty file") << "-"
                                << "\n"
                                << 0644 << "" << noValue;
    QTest::newRow("empty value") << "-"
                                 << "[General]\nConnectionString=\n"
                                 << 0644 << "" << noValue;
    QTest::newRow("empty quotes") << "-"
                                  << "[General]\nConnectionString=\"\"\n"
                                  << 0644 << "" << noValue;
    QTest::newRow("key in another section") << "-"
                                            << "[Geral]\nConnectionString=\"Provider=SQLite;Data Source=/d/e.sqlite\"\n"
                                            << 0644 << "" << noValue;
    QTest::newRow("key without =") << "-"
                                   << "[General]\nConnectionString\n"
                                   << 0644 << "" << noValue;
    QTest::newRow("commented out") << "-"
                                   << "[General]\n;ConnectionString=\"Provider=SQLite;Data Source=/d/e.sqlite\"\n"
                                   << 0644 << "" << noValue;
    // The rows from here to the last of two counts must all give this value, however the section
    // and key are written.
    const QString sqlite = QStringLiteral("Provider=SQLite;Data Source=/d/e.sqlite");
    QTest::newRow("key in lower case") << "-"
                                       << "[General]\nconnectionstring=\"Provider=SQLite;Data Source=/d/e.sqlite\"\n"
                                       << 0644 << sqlite << "";
    QTest::newRow("key in mixed case") << "-"
                                       << "[General]\nConnectionstring=\"Provider=SQLite;Data Source=/d/e.sqlite\"\n"
                                       << 0644 << sqlite << "";
    QTest::newRow("section in lower case, blanks in the brackets")
        << "-"
        << "[ general ]\nConnectionString=\"Provider=SQLite;Data Source=/d/e.sqlite\"\n"
        << 0644 << sqlite << "";
    // Keys above the first section belong to General.
    QTest::newRow("before any section") << "-"
                                        << "ConnectionString=\"Provider=SQLite;Data Source=/d/e.sqlite\"\n[Outra]\nx=1\n"
                                        << 0644 << sqlite << "";
    QTest::newRow("after another section")
        << "-"
        << "[Outra]\nx=1\n[GENERAL]\n CONNECTIONSTRING = \"Provider=SQLite;Data Source=/d/e.sqlite\"\r\n"
        << 0644 << sqlite << "";
    // A lone \r ends the first line and nothing ends the last. The two keys differ only in case,
    // so they are one key and the later value wins.
    QTest::newRow("the last of two counts") << "-"
                                            << "[General]\nConnectionString=\"Provider=SQLite;Data Source=/x.sqlite\"\r"
                                               "connectionString=\"Provider=SQLite;Data Source=/d/e.sqlite\""
                                            << 0644 << sqlite << "";
    // The mode is 0600, so the password rule can't be what refuses this; the missing quotes are.
    // The server and password in the value also test that the message leaves them out.
    QTest::newRow("unquoted with a comma")
        << "-"
        << "[General]\nConnectionString=Provider=SQLOLEDB;Data Source=srv,1433;Password=Pa55w0rd\n"
        << 0600 << ""
        << "escreva o valor da chave ConnectionString entre aspas duplas, com cada barra invertida dobrada";
    // The file holds one backslash before SQL, and that pair is not a known escape.
    QTest::newRow("single backslash")
        << "-"
        << "[General]\nConnectionString=\"Provider=SQLOLEDB;Data Source=srv\\SQL;Password=Pa55w0rd\"\n"
        << 0600 << ""
        << "escreva o valor da chave ConnectionString entre aspas duplas, com cada barra invertida dobrada";
}

void ConnectionSettingTest::reading()
{
    QFETCH(QString, environment);
    QFETCH(QString, ini);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QFETCH(QString, error);

    if (environment != QLatin1String("-"))
        qputenv("VELUNDA_CONNECTION_STRING", environment.toUtf8());
    const QString path = home_->filePath(QStringLiteral("velunda/velunda.ini"));
    // Holds whether or not the file exists, so the path can be named before anything is written.
    QCOMPARE(connectionSettingFile(), path);
    if (!ini.isEmpty())
        writeIni(ini.toUtf8(), mode);

    // A failed QVERIFY or QCOMPARE returns instead of throwing, so the catch below sees only
    // errors from reading.
    try {
        const std::optional<QString> value = readString();
        QVERIFY2(error.isEmpty(), "no error");
        QCOMPARE(value.value_or(QStringLiteral("-")), expected);
    } catch (const Error& e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.text()));
        QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        // Every error must name the file, so the user knows which one to change.
        QVERIFY(e.text().contains(path));
        // Of the expected texts only the permission refusal has this word, and it must also give
        // the command that cures it.
        if (error.contains(QLatin1String("senha")))
            QVERIFY(e.text().contains(QStringLiteral("chmod 600 ") + path));
        // Messages may be shown or logged, so neither the password nor the server from the file
        // may appear in them.
        QVERIFY(!e.text().contains(QLatin1String("Pa55w0rd")));
        QVERIFY(!e.text().contains(QLatin1String("srv")));
    }
}

void ConnectionSettingTest::quoting_data()
{
    QTest::addColumn<QString>("written");  // after "ConnectionString="
    QTest::addColumn<QString>("expected");  // "-": refused
    QTest::newRow("quoted") << "\"a\""
                            << "a";
    // Spaces and tabs are the only characters allowed around the quotes.
    QTest::newRow("blanks around the quotes") << " \t\"a\" \t"
                                              << "a";
    QTest::newRow("blanks inside the quotes") << "\" a \""
                                              << " a ";
    // The file has "a\\b\"c" between line start and end, which reads as a\b"c.
    QTest::newRow("escaped backslash and quote") << "\"a\\\\b\\\"c\""
                                                 << "a\\b\"c";
    // Common whitespace tests also accept vertical tab and form feed; here they count as stray
    // text outside the quotes and as ordinary characters inside.
    QTest::newRow("vertical tab after the quote") << "\"a\"\v"
                                                  << "-";
    QTest::newRow("vertical tab inside the quotes") << "\"a\v\""
                                                    << "a\v";
    QTest::newRow("form feed after the quote") << "\"a\"\f"
                                               << "-";
    // QString::trimmed would remove a no-break space, so trimming the value that way would wrongly
    // accept this row.
    QTest::newRow("no-break space before the quote") << "\u00A0\"a\""
                                                     << "-";
    QTest::newRow("no-break space after the quote") << "\"a\"\u00A0"
                                                    << "-";
    QTest::newRow("no-break space inside the quotes") << "\"\u00A0a\u00A0\""
                                                      << "\u00A0a\u00A0";
    QTest::newRow("a word after the quote") << "\"a\" b"
                                            << "-";
    QTest::newRow("a letter right after the quote") << "\"a\"b"
                                                    << "-";
    QTest::newRow("a second quoted part") << "\"a\"\"b\""
                                          << "-";
    // A semicolon starts a comment only on a line of its own, not after a value.
    QTest::newRow("a comment after the quote") << "\"a\" ; x"
                                               << "-";
    QTest::newRow("a word before the quote") << "b \"a\""
                                             << "-";
    QTest::newRow("no closing quote") << "\"a"
                                      << "-";
    QTest::newRow("unquoted") << "a"
                              << "-";
    // Read as an escape, \n would put a line break in the value without a word to the user.
    QTest::newRow("an escape other than \\\\ and \\\"") << "\"a\\nb\""
                                                        << "-";
    // The backslash escapes the last quote, which leaves the value without a closing one.
    QTest::newRow("a backslash at the end") << "\"a\\\""
                                            << "-";
}

// A value reads exactly as the file writes it between its quotes, or is refused.
void ConnectionSettingTest::quoting()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    // Another key follows, so a value with no closing quote has a next line it could wrongly run
    // into. The default mode 0600 keeps the password rule out of this test.
    const QString path = writeIni(QStringLiteral("[General]\nConnectionString=%1\nOutra=1\n").arg(written).toUtf8());
    try {
        const std::optional<QString> value = readString();
        // "(nothing)" keeps a missing value apart from an empty one in the failure text.
        QVERIFY2(expected != QLatin1String("-"), qPrintable(value.value_or(QStringLiteral("(nothing)"))));
        QCOMPARE(value.value_or(QStringLiteral("(nothing)")), expected);
    } catch (const Error& e) {
        QVERIFY2(expected == QLatin1String("-"), qPrintable(e.text()));
        QCOMPARE(e.text(), QStringLiteral("O arquivo de configuração %1: escreva o valor da chave ConnectionString entre "
                                          "aspas duplas, com cada barra invertida dobrada (servidor\\\\instância)")
                               .arg(path));
    }
}

void ConnectionSettingTest::encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");  // else refused
    // The accented É is put between head and tail in different encodings; everything else is plain
    // ASCII and the same in each row but the UTF-16 one.
    const QByteArray head("[General]\nConnectionString=\"Provider=SQLOLEDB;Data Source=SECRETARIA");
    const QByteArray tail("\\\\SQLEXPRESS,1433;User ID=u\"\n");
    QTest::newRow("UTF-8") << head + "\xC3\x89" + tail << true;
    // The three mark bytes come right before [General] and must be skipped for the section to be
    // recognised.
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + head + "\xC3\x89" + tail << true;
    // In UTF-8, C9 opens a two-byte character, but the backslash after it can't continue one.
    QTest::newRow("Windows-1252") << head + "\xC9" + tail << false;
    // 89 may only follow a lead byte, and here it comes after the letter A.
    QTest::newRow("a stray continuation byte") << head + "\x89" + tail << false;
    QByteArray utf16("\xFF\xFE");
    // Little-endian UTF-16 writes an ASCII character as its byte and then a zero, so a plain E
    // stands in for É to keep this loop right.
    for (const char c : head + "E" + tail)
        utf16 += QByteArray(1, c) + '\0';
    QTest::newRow("UTF-16 (Notepad's Unicode)") << utf16 << false;
}

// A file that is not UTF-8 is refused with a message that names it, never misread.
void ConnectionSettingTest::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    const QString path = writeIni(bytes);
    try {
        const std::optional<QString> value = readString();
        QVERIFY(read);
        QCOMPARE(value.value_or(QString()),
                 QStringLiteral("Provider=SQLOLEDB;Data Source=SECRETARIAÉ\\SQLEXPRESS,1433;User ID=u"));
    } catch (const Error& e) {
        QVERIFY2(!read, qPrintable(e.text()));
        QCOMPARE(e.text(), QStringLiteral("O arquivo de configuração %1 não está em UTF-8. Abra-o num editor de texto e "
                                          "salve-o com a codificação UTF-8.")
                               .arg(path));
    }
}

// The setting read tells where it was read; a fault of the setting is worded with that place.
void ConnectionSettingTest::errorsSayWhereTheSettingLives()
{
    writeIni("[General]\nConnectionString=\"Provider=SQLite\"\n");
    const std::optional<ProgramConnection> fromFile = readConnectionSetting();
    QVERIFY(fromFile);
    QCOMPARE(SettingError(QStringLiteral("está vazia")).placed(fromFile->settingPlace).text(),
             QStringLiteral("A configuração ConnectionString (na chave ConnectionString de %1) está vazia")
                 .arg(home_->filePath(QStringLiteral("velunda/velunda.ini"))));
    // The file is still there, so the place must change because the variable wins over it.
    qputenv("VELUNDA_CONNECTION_STRING", "Provider=SQLite");
    const std::optional<ProgramConnection> fromVariable = readConnectionSetting();
    QVERIFY(fromVariable);
    QCOMPARE(
        SettingError(QStringLiteral("está vazia")).placed(fromVariable->settingPlace).text(),
        QStringLiteral("A configuração ConnectionString (na variável de ambiente VELUNDA_CONNECTION_STRING) está vazia"));
    // Other errors keep their words.
    QCOMPARE(textInPlace(Error(QStringLiteral("x")), fromVariable->settingPlace), QStringLiteral("x"));
    // With no place to name, a setting error keeps its bare words as well.
    QCOMPARE(textInPlace(SettingError(QStringLiteral("está vazia")), QString()), QStringLiteral("está vazia"));
}

void ConnectionSettingTest::serverShown_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("server");
    // Blanks at the ends go, while the instance and port stay.
    QTest::newRow("Data Source as written") << "Provider=SQLOLEDB.1;Data Source= srv\\ACADEMICO,1433 ;Password=x"
                                            << "srv\\ACADEMICO,1433";
    QTest::newRow("another name, in any case") << "Provider=SQLOLEDB.1;server=srv;PWD=x"
                                               << "srv";
    // Address and Data Source name the same thing, so the later one replaces the earlier even
    // under another name.
    QTest::newRow("the last counts, as for the back end") << "Provider=SQLOLEDB.1;Data Source=a;Address=b"
                                                          << "b";
    // An empty value doesn't replace an earlier one, so the name shown stays a.
    QTest::newRow("an empty one does not") << "Provider=SQLOLEDB.1;Data Source=a;Server="
                                           << "a";
    QTest::newRow("a DSN") << "Provider=MSDASQL;DSN=escola;UID=u"
                           << "escola";
    // Without a server or DSN the result is empty; the driver path isn't used in its place.
    QTest::newRow("none") << "Provider=MSDASQL;Driver=/d.so"
                          << "";
}

// The connecting window and a failed login name the server, never another value.
void ConnectionSettingTest::serverShown()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, server);
    // The leading :: is needed because this slot has the same name and would hide the free
    // function.
    QCOMPARE(::serverShown(ConnectionString::parse(connectionString)), server);
}

// No application object is created, so code that needs one or an event loop can't be tested here.
QTEST_APPLESS_MAIN(ConnectionSettingTest)
#include "tst_connection_setting.moc"
