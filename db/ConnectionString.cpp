/*
 * Turns an OLE DB style connection string into a ConnectionTarget that openBackend can act on.
 * parse splits the text into pairs, kept in written order with duplicates, and target picks the
 * route by the Provider value: SQL Server through FreeTDS, another ODBC driver, or a SQLite file.
 * For a repeated key the last pair wins, except that odbcTarget passes repeated pairs on. Faults
 * are thrown as SettingError, with texts that quote keys and part numbers but not values, since a
 * value may be a password.
 */
#include "ConnectionString.h"

#include "Error.h"
#include "SettingError.h"

#include <QRegularExpression>
#include <QStringList>
#include <initializer_list>

namespace {

// Fixed when the program is built; openBackend checks that the file is there.
const char* const freeTdsDriver = VELUNDA_FREETDS_DRIVER;

// The text is a sentence without its subject, because the place where the string was read is
// worded in later.
SettingError malformed(const QString& why)
{
    return SettingError(QStringLiteral("está mal formada: ") + why);
}

SettingError badValue(const QString& key, const QString& what)
{
    return SettingError(QStringLiteral("tem um valor inválido na chave '%1': %2").arg(key, what));
}

bool isOneOf(const QString& value, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (value.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads a value closed by `close`, the closing character doubled inside; `i` stands on the opening one.
bool readEnclosed(const QString& text, int& i, QChar close, QString& value)
{
    const int n = int(text.size());
    // With a quote as closer, "a""b" reads as a"b; with a brace, {a}}b} reads as a}b. On success i
    // stands just past the closer; false means that the text ended first.
    for (++i; i < n; ++i) {
        if (text[i] == close) {
            if (i + 1 < n && text[i + 1] == close) {
                value += close;
                ++i;
                continue;
            }
            ++i;
            return true;
        }
        value += text[i];
    }
    return false;
}

void skipBlanks(const QString& text, int& i)
{
    while (i < int(text.size()) && text[i].isSpace())
        ++i;
}

}  // namespace

// Each pass of the loop reads one pair and leaves i on the ';' after it or at the end of the text.
ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString result;
    const int n = int(text.size());
    int i = 0;
    int part = 0;
    for (;;) {
        // Empty parts are skipped and not counted, so a trailing ';' or a ";;" is no error.
        while (i < n && (text[i].isSpace() || text[i] == u';'))
            ++i;
        if (i >= n)
            break;
        ++part;
        Pair pair;
        for (; i < n && text[i] != u';'; ++i) {
            if (text[i] == u'=') {
                // For example, "a==b=1" has the key "a=b" and the value "1".
                if (i + 1 < n && text[i + 1] == u'=') {  // "==" is an equals sign inside a key
                    pair.key += u'=';
                    ++i;
                    continue;
                }
                break;
            }
            pair.key += text[i];
        }
        // Typical of an unquoted ';' in a value: "PWD=x;y" fails at part 2, "y".
        if (i >= n || text[i] != u'=')
            throw malformed(
                QStringLiteral("a parte %1 não tem '=' (ponha entre aspas um valor que contenha ';')").arg(part));
        ++i;
        pair.key = pair.key.trimmed();
        if (pair.key.isEmpty())
            throw malformed(QStringLiteral("a parte %1 não tem chave").arg(part));
        skipBlanks(text, i);
        // Only a first character opens an enclosed value; a quote further on is ordinary text.
        if (i < n && (text[i] == u'"' || text[i] == u'\'' || text[i] == u'{')) {
            pair.braced = text[i] == u'{';
            const QChar close = pair.braced ? QChar(u'}') : text[i];
            if (!readEnclosed(text, i, close, pair.value))
                throw malformed(QStringLiteral("o valor da chave '%1' não foi fechado").arg(pair.key));
            skipBlanks(text, i);
            if (i < n && text[i] != u';')
                throw malformed(QStringLiteral("o valor da chave '%1' continua depois %2")
                                    .arg(pair.key, pair.braced ? QStringLiteral("da chave que o fecha")
                                                               : QStringLiteral("das aspas que o fecham")));
        } else {
            const int start = i;
            while (i < n && text[i] != u';')
                ++i;
            // An unquoted value loses its outer blanks, while an enclosed one keeps them.
            pair.value = text.mid(start, i - start).trimmed();
        }
        // A NUL would end the string early in a driver that reads it as C text.
        if (pair.value.contains(QChar(u'\0')))
            throw malformed(QStringLiteral("o valor da chave '%1' contém um caractere NUL").arg(pair.key));
        result.pairs_.push_back(std::move(pair));
    }
    if (result.pairs_.empty())
        throw SettingError(QStringLiteral("está vazia"));
    return result;
}

bool ConnectionString::namesServer(const QString& key)
{
    for (const char* name : {"Data Source", "Server", "Address", "Addr", "Network Address"})
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Searches backwards, so the last of several equal keys is found. A key with an empty value gives
// an empty string, not nullopt.
std::optional<QString> ConnectionString::value(const QString& key) const
{
    for (auto it = pairs_.rbegin(); it != pairs_.rend(); ++it)
        if (it->key.compare(key, Qt::CaseInsensitive) == 0)
            return it->value;
    return std::nullopt;
}

// Every key and value here reaches a driver, some values as connection strings of their own
// (Extended Properties, a braced driver string): a password key of any dialect ("Password",
// "PWD", "Jet OLEDB:Database Password"), in any case, or a value that assigns one, counts.
bool ConnectionString::holdsPassword() const
{
    // A key counts when the word occurs anywhere in it. A value needs an '=' after the word too:
    // "DSN=x;PWD=y" counts, a plain "pwd" does not.
    static const QRegularExpression key(QStringLiteral("password|passwd|pwd"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(QStringLiteral("(password|passwd|pwd)[^=;]*="),
                                               QRegularExpression::CaseInsensitiveOption);
    // A driver may read braces inside a key as nothing ("p{wd" as "pwd"): they do not hide one.
    const auto unbraced = [](QString text) { return text.remove(u'{').remove(u'}'); };
    for (const Pair& p : pairs_)
        if (unbraced(p.key).contains(key) || unbraced(p.value).contains(assignment))
            return true;
    return false;
}

// A value needs braces when it holds ';' or starts with '{' or a blank. Inside braces the
// driver manager and FreeTDS read '}' differently (doubled or not), so a braced value
// holding '}' could end early and add keys of its own: it is refused.
QString ConnectionString::odbcPair(const QString& key, const Pair& from)
{
    const QString& value = from.value;
    static const QRegularExpression special(QStringLiteral(";|^[{\\s]|\\s$"));
    // Plain values pass unchanged; "a;b" goes on below and becomes "{a;b}". A value written in
    // braces gets them again even if it would not need them.
    if (!from.braced && !value.contains(special))
        return key + u'=' + value;
    if (value.contains(u'}'))
        throw badValue(from.key, QStringLiteral("contém '}' junto com ';', '{' ou espaços nas pontas, "
                                                "o que o ODBC não transmite com segurança"));
    return key + QStringLiteral("={") + value + u'}';
}

// Zero is accepted; a negative number or text such as "15s" throws.
int ConnectionString::seconds(const QString& key, int fallback) const
{
    const std::optional<QString> text = value(key);
    if (!text)
        return fallback;
    bool ok = false;
    const int s = text->toInt(&ok);
    if (!ok || s < 0)
        throw badValue(key, QStringLiteral("deve ser um número inteiro de segundos"));
    return s;
}

// The OLE DB login time-out, in seconds.
int ConnectionString::loginTimeout(int fallback) const
{
    // "Connection Timeout" wins over "Connect Timeout" wherever they stand. The inner call runs
    // first, so a bad "Connect Timeout" throws even when the other key overrides it.
    return seconds(QStringLiteral("Connection Timeout"), seconds(QStringLiteral("Connect Timeout"), fallback));
}

ConnectionTarget ConnectionString::target() const
{
    // Accepts a version in the name and after a dot, as in "SQLNCLI11.1", but no other text around
    // it.
    static const QRegularExpression sqlServer(QStringLiteral("^(SQLOLEDB|SQLNCLI\\d*|MSOLEDBSQL\\d*)(\\.\\d+)?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression msdasql(QStringLiteral("^MSDASQL(\\.\\d+)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const std::optional<QString> provider = value(QStringLiteral("Provider"));
    if (!provider)
        throw SettingError(QStringLiteral("não tem a chave 'Provider'"));
    if (sqlServer.match(*provider).hasMatch())
        return sqlServerTarget();
    if (msdasql.match(*provider).hasMatch())
        return odbcTarget();
    if (provider->compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        ConnectionTarget t;
        t.kind = ConnectionTarget::Kind::Sqlite;
        // Only the key is required here; whether the file exists is checked by openBackend.
        t.sqliteFile = value(QStringLiteral("Data Source")).value_or(QString());
        if (t.sqliteFile.isEmpty())
            throw SettingError(QStringLiteral("não tem a chave 'Data Source'"));
        return t;
    }
    throw SettingError(
        QStringLiteral("indica na chave 'Provider' um provedor não aceito "
                       "(SQLOLEDB, SQLNCLI, MSOLEDBSQL, MSDASQL ou SQLite)"));
}

// SQL Server through the FreeTDS ODBC driver.
ConnectionTarget ConnectionString::sqlServerTarget() const
{
    // The last pair under any of these names.
    const auto last = [this](std::initializer_list<const char*> keys) -> const Pair* {
        // Position in the string decides, not the order of the names: "User ID=a;UID=b" gives b.
        // The pointer leads into pairs_ and is null when no name occurs.
        const Pair* found = nullptr;
        for (const Pair& p : pairs_)
            for (const char* k : keys)
                if (p.key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                    found = &p;
        return found;
    };
    QStringList odbc;  // the server's address is added when connecting
    const auto add = [&odbc](const char* key, const Pair& from) { odbc << odbcPair(QLatin1String(key), from); };
    const auto addOwn = [&add](const char* key, const QString& value) { add(key, Pair{QLatin1String(key), value}); };

    ConnectionTarget t;
    t.kind = ConnectionTarget::Kind::Odbc;
    t.driverFile = QLatin1String(freeTdsDriver);
    // With a package name set, a missing driver is reported as something to install.
    t.driverPackage = QStringLiteral("tdsodbc");
    addOwn("Driver", t.driverFile);

    const Pair* source = nullptr;
    for (const Pair& p : pairs_)
        if (namesServer(p.key))
            source = &p;
    // The last server pair counts even when blank; an earlier filled one does not replace it.
    if (!source || source->value.trimmed().isEmpty())
        throw SettingError(QStringLiteral("não tem a chave 'Data Source'"));
    SqlServerAddress address;
    // "srv\inst,1433" splits at the last comma into "srv\inst" and port 1433, then at the first
    // backslash into host "srv" and instance "inst".
    const int comma = int(source->value.lastIndexOf(u','));
    const QString server = (comma < 0 ? source->value : source->value.left(comma)).trimmed();
    const int backslash = int(server.indexOf(u'\\'));
    address.host = (backslash < 0 ? server : server.left(backslash)).trimmed();
    if (backslash >= 0)
        address.instance = server.mid(backslash + 1).trimmed();
    // Both go into a freetds.conf and a Browser request as they are.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9._:-]+$"));
    static const QRegularExpression instanceName(QStringLiteral("^[A-Za-z0-9_$#-]{1,32}$"));
    if (address.host.isEmpty())
        throw badValue(source->key, QStringLiteral("não tem o nome do servidor"));
    if (!hostName.match(address.host).hasMatch())
        throw badValue(source->key, QStringLiteral("tem um nome de servidor com caracteres que um nome de rede não tem"));
    // Testing for the backslash, not for a non-empty name, also refuses "srv\" with nothing after
    // it.
    if (backslash >= 0 && !instanceName.match(address.instance).hasMatch())
        throw badValue(source->key, QStringLiteral("tem um nome de instância inválido"));
    if (comma >= 0) {
        bool ok = false;
        // A comma demands a port, so "srv," is refused as well.
        address.port = source->value.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || address.port < 1 || address.port > 65535)
            throw badValue(source->key, QStringLiteral("tem uma porta que não é um número de 1 a 65535"));
    }

    // Only "false" and "no" pass; "SSPI", "true" and unknown words all count as asking for Windows
    // authentication.
    if (const Pair* p = last({"Integrated Security", "Trusted_Connection"}); p && !isOneOf(p->value, {"false", "no"}))
        throw SettingError(QStringLiteral("pede a autenticação do Windows (chave '%1'), que não está disponível "
                                          "aqui; informe as chaves 'User ID' e 'Password'")
                               .arg(p->key));
    if (const Pair* p = last({"Initial Catalog", "Database"}))
        add("Database", *p);
    if (const Pair* p = last({"User ID", "UID", "User"}))
        add("UID", *p);
    if (const Pair* p = last({"Password", "PWD"}))
        add("PWD", *p);
    if (const Pair* p = last({"Packet Size"})) {
        bool ok = false;
        const int size = p->value.toInt(&ok);
        if (!ok || size < 512 || size > 32767)
            throw badValue(p->key, QStringLiteral("deve ser um número de 512 a 32767"));
        // The parsed number is written back, so "04096" is sent as "4096".
        addOwn("PacketSize", QString::number(size));
    }
    if (const Pair* p = last({"Workstation ID", "WSID"}))
        add("WSID", *p);
    if (const Pair* p = last({"Application Name", "APP"}))
        add("APP", *p);
    else
        addOwn("APP", QStringLiteral("Velunda"));
    addOwn("ClientCharset", QStringLiteral("UTF-8"));
    if (const Pair* p = last({"TDS_Version"}))
        add("TDS_Version", *p);
    else
        addOwn("TDS_Version", QStringLiteral("7.4"));

    // Without encryption FreeTDS sends the login, password included, in the clear:
    // always offer it, and insist on it when the string asks for encryption.
    if (const Pair* p = last({"Use Encryption for Data", "Encrypt"})) {
        // Unknown words throw, so a typing error cannot quietly leave encryption optional.
        if (isOneOf(p->value, {"true", "yes", "mandatory", "strict"}))
            address.encryptionRequired = true;
        else if (!isOneOf(p->value, {"false", "no", "optional"}))
            throw badValue(p->key, QStringLiteral("deve ser True ou False"));
    }
    // "request" still connects to a server that offers no encryption, while "require" does not.
    addOwn("Encryption", address.encryptionRequired ? QStringLiteral("require") : QStringLiteral("request"));
    if (const Pair* p = last({"Trust Server Certificate", "TrustServerCertificate"})) {
        if (isOneOf(p->value, {"true", "yes"}))
            address.trustServerCertificate = true;
        else if (!isOneOf(p->value, {"false", "no"}))
            throw badValue(p->key, QStringLiteral("deve ser True ou False"));
    }
    if (const Pair* p = last({"CA File"})) {
        // The path goes into a freetds.conf line, where ';' and '#' start a comment.
        static const QRegularExpression unsafe(QStringLiteral("[;#\\x00-\\x1f\\x7f]|^\\s|\\s$"));
        // A relative path is refused, as are control characters, which could break the line in
        // two.
        if (!p->value.startsWith(u'/') || p->value.contains(unsafe))
            throw badValue(p->key, QStringLiteral("deve ser o caminho completo de um arquivo, sem ';', '#' "
                                                  "nem espaços nas pontas"));
        address.caFile = p->value;
    }

    // The target's own default is the fallback when neither time-out key is given.
    t.loginTimeout = loginTimeout(t.loginTimeout);
    t.odbc = odbc.join(u';');
    // Setting this is what makes openBackend call openSqlServer instead of opening the ODBC string
    // directly.
    t.sqlServer = address;
    return t;
}

// Any ODBC driver: every key but the provider's own goes to ODBC as it is.
ConnectionTarget ConnectionString::odbcTarget() const
{
    ConnectionTarget t;
    t.kind = ConnectionTarget::Kind::Odbc;
    t.loginTimeout = loginTimeout(t.loginTimeout);
    static const QRegularExpression notInKeys(QStringLiteral("[{}\\[\\]()=,?*!@]"));
    QStringList odbc;
    for (const Pair& p : pairs_) {
        // Provider has done its work in target, and the time-outs are already in loginTimeout.
        if (isOneOf(p.key, {"Provider", "Connect Timeout", "Connection Timeout"}))
            continue;
        // Joined in without braces, so its own ';' separate further keys.
        if (p.key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0) {
            odbc << p.value;  // already an ODBC connection string
            continue;
        }
        // Such a character could change how ODBC splits the string; a key written with "==" is
        // caught here too.
        if (p.key.contains(notInKeys))
            throw malformed(QStringLiteral("uma chave contém um caractere que o ODBC não aceita"));
        odbc << odbcPair(p.key, p);
        // A slash marks a path, which openBackend then checks. A driver's registered name has none
        // and is left to the driver manager.
        if (p.key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0 && p.value.contains(u'/'))
            t.driverFile = p.value;
    }
    t.odbc = odbc.join(u';');
    return t;
}
