// The connection string: parsed, then mapped onto a back end. Beyond not crashing, the
// ODBC string handed to a driver must read back pair by pair as the values it was made
// from (no value can end early or add keys of its own), and a password anywhere in it is
// seen by holdsPassword().
#include "ConnectionString.h"
#include "Error.h"
#include "FuzzSupport.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include <vector>

namespace {

struct OdbcPair {
    QString key;
    QString value;
};

// How a driver manager reads key=value;key={value}: a braced value ends at its first '}'.
bool readOdbc(const QString& text, std::vector<OdbcPair>& pairs)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const int equals = int(text.indexOf(u'=', i));
        if (equals < 0)
            return false;
        OdbcPair pair{text.mid(i, equals - i), {}};
        i = equals + 1;
        if (i < n && text[i] == u'{') {
            const int close = int(text.indexOf(u'}', i));
            if (close < 0)
                return false;
            pair.value = text.mid(i + 1, close - i - 1);
            i = close + 1;
            if (i < n && text[i] != u';')
                return false;
        } else {
            const int semicolon = int(text.indexOf(u';', i));
            const int end = semicolon < 0 ? n : semicolon;
            pair.value = text.mid(i, end - i);
            i = end;
        }
        pairs.push_back(pair);
        if (i < n)
            ++i;  // the ';'
    }
    return true;
}

// Whether any part of an ODBC string, braces or not, gives a password to the driver.
bool handsPassword(const QString& odbc)
{
    for (const QString& part : odbc.split(u';')) {
        const QString key = part.section(u'=', 0, 0).remove(u'{').trimmed();
        if (part.contains(u'=')
            && (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

// The value of the last pair under any of the keys; nothing when there is none.
std::optional<QString> lastOf(const ConnectionString& cs, const QStringList& keys)
{
    std::optional<QString> value;
    for (const ConnectionString::Pair& p : cs.pairs())
        if (keys.contains(p.key, Qt::CaseInsensitive))
            value = p.value;
    return value;
}

const OdbcPair* find(const std::vector<OdbcPair>& pairs, const char* key)
{
    for (const OdbcPair& p : pairs)
        if (p.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void checkSqlServer(const ConnectionString& cs, const ConnectionTarget& target, const std::vector<OdbcPair>& odbc,
                    const QString& text)
{
    static const QStringList known = {
        QStringLiteral("Driver"),        QStringLiteral("Server"),      QStringLiteral("Port"),
        QStringLiteral("Database"),      QStringLiteral("UID"),         QStringLiteral("PWD"),
        QStringLiteral("PacketSize"),    QStringLiteral("WSID"),        QStringLiteral("APP"),
        QStringLiteral("ClientCharset"), QStringLiteral("TDS_Version"), QStringLiteral("Encryption")};
    QStringList seen;
    for (const OdbcPair& p : odbc) {
        FUZZ_CHECK(known.contains(p.key) && !seen.contains(p.key), QStringLiteral("key %1 in %2").arg(p.key, text));
        seen << p.key;
    }
    const auto same = [&](const char* key, const QStringList& from) {
        const OdbcPair* p = find(odbc, key);
        const std::optional<QString> expected = lastOf(cs, from);
        FUZZ_CHECK(expected ? p && p->value == *expected : !p, QStringLiteral("%1 in %2").arg(QLatin1String(key), text));
    };
    same("Database", {QStringLiteral("Initial Catalog"), QStringLiteral("Database")});
    same("UID", {QStringLiteral("User ID"), QStringLiteral("UID"), QStringLiteral("User")});
    same("PWD", {QStringLiteral("Password"), QStringLiteral("PWD")});
    // The host and the CA file go into a freetds.conf: nothing that ends a line, starts a comment or
    // a section there. The instance goes into a Browser request and is read back from its answer.
    static const QRegularExpression confBreaking(QStringLiteral("[\\[\\];#=\\s\\x00-\\x1f]"));
    static const QRegularExpression answerBreaking(QStringLiteral("[;\\s\\x00-\\x1f]"));
    const std::optional<SqlServerAddress>& address = target.sqlServer;
    FUZZ_CHECK(address && !address->host.isEmpty() && !address->host.contains(confBreaking)
                   && !address->instance.contains(answerBreaking) && address->port >= 0 && address->port <= 65535,
               text);
    FUZZ_CHECK(address->caFile.isEmpty()
                   || (address->caFile.startsWith(u'/')
                       && !address->caFile.contains(QRegularExpression(QStringLiteral("[;#\\x00-\\x1f]")))),
               text);
    FUZZ_CHECK(!find(odbc, "Server") && !find(odbc, "Port"), text);
    const OdbcPair* encryption = find(odbc, "Encryption");
    FUZZ_CHECK(
        encryption && (encryption->value == QLatin1String("request") || encryption->value == QLatin1String("require")),
        text);
}

void checkOdbc(const ConnectionString& cs, const QString& odbcText, const QString& text)
{
    std::vector<ConnectionString::Pair> expected;
    for (const ConnectionString::Pair& p : cs.pairs()) {
        if (p.key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0)
            return;  // handed over as it is, an ODBC string of its own
        if (!QStringList{QStringLiteral("Provider"), QStringLiteral("Connect Timeout"), QStringLiteral("Connection Timeout")}
                 .contains(p.key, Qt::CaseInsensitive))
            expected.push_back(p);
    }
    std::vector<OdbcPair> odbc;
    FUZZ_CHECK(readOdbc(odbcText, odbc), text);
    FUZZ_CHECK(odbc.size() == expected.size(), text);
    for (std::size_t i = 0; i < odbc.size(); ++i)
        FUZZ_CHECK(odbc[i].key == expected[i].key && odbc[i].value == expected[i].value,
                   QStringLiteral("pair %1 of %2").arg(i).arg(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t selector = input.byte();
    const QString text = input.text(selector, input.rest());
    try {
        const ConnectionString cs = ConnectionString::parse(text);
        FUZZ_CHECK(!cs.pairs().empty(), text);
        for (const ConnectionString::Pair& p : cs.pairs())
            FUZZ_CHECK(!p.key.isEmpty() && p.key == p.key.trimmed() && !p.key.contains(u';'), text);
        cs.holdsPassword();
        const ConnectionTarget target = cs.target();
        FUZZ_CHECK(target.loginTimeout >= 0 && target.queryTimeout >= 0, text);
        if (target.kind == ConnectionTarget::Kind::Odbc)
            FUZZ_CHECK(!handsPassword(target.odbc) || cs.holdsPassword(), QStringLiteral("a password unseen: ") + text);
        if (target.kind == ConnectionTarget::Kind::Odbc && target.driverPackage == QLatin1String("tdsodbc")) {
            std::vector<OdbcPair> odbc;
            FUZZ_CHECK(readOdbc(target.odbc, odbc), text);
            checkSqlServer(cs, target, odbc, text);
        } else if (target.kind == ConnectionTarget::Kind::Odbc) {
            checkOdbc(cs, target.odbc, text);
        } else {
            FUZZ_CHECK(!target.sqliteFile.isEmpty(), text);
        }
    } catch (const Error&) {
    }
    return 0;
}
