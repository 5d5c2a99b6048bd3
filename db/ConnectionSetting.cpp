#include "ConnectionSetting.h"

#include "ConnectionString.h"
#include "Error.h"
#include "Utf8Text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>

namespace {

const char* const settingKey = "ConnectionString";

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// A value written "…", with \\ and \" its only escapes, blanks alone around it; nullopt for any
// other form (QSettings would end an unquoted value at ';', split it at commas, drop a backslash
// that starts no escape with the letter after it, keep a no-break space before the quote or join
// text after it).
std::optional<QString> quotedValue(QStringView written)
{
    const QStringView text = trimmedBlanks(written);
    if (text.isEmpty())
        return QString();
    if (text.front() != u'"')
        return std::nullopt;
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'"')
            return i == text.size() - 1 ? std::optional<QString>(value) : std::nullopt;
        if (text[i] == u'\\') {
            if (++i == text.size() || (text[i] != u'\\' && text[i] != u'"'))
                return std::nullopt;
        }
        value += text[i];
    }
    return std::nullopt;
}

struct FileSetting {
    bool quotedRightly = true;  // every ConnectionString line of [General]
    QString value;  // of the last one
};

// The key ConnectionString of [General] in an INI text; section and key names in any case, as
// Windows reads them, lines before any section in [General], lines ending in CR LF, CR or LF.
FileSetting settingInIni(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    FileSetting found;
    bool inGeneral = true;
    for (const QStringView line : QStringView(text).split(lineEnd)) {
        const QStringView content = trimmedBlanks(line);
        if (content.startsWith(u'[')) {
            const qsizetype close = content.indexOf(u']');
            inGeneral = close > 0
                        && trimmedBlanks(content.mid(1, close - 1)).compare(QLatin1String("General"), Qt::CaseInsensitive)
                               == 0;
            continue;
        }
        const qsizetype equals = content.indexOf(u'=');
        if (!inGeneral || equals < 0 || content.startsWith(u';') || content.startsWith(u'#')
            || trimmedBlanks(content.left(equals)).compare(QLatin1String(settingKey), Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<QString> value = quotedValue(line.mid(line.indexOf(u'=') + 1));
        if (!value)
            found.quotedRightly = false;
        else
            found.value = *value;
    }
    return found;
}

}  // namespace

bool mayHoldPassword(const QString& connectionString)
{
    try {
        return ConnectionString::parse(connectionString).holdsPassword();
    } catch (const Error&) {
        return true;
    }
}

QString connectionSettingFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velunda/velunda.ini");
}

namespace {
// unsetenv drops the variable from environ[] only: /proc/<pid>/environ still shows the
// block the process started with, so the value is overwritten there first.
void scrubEnvironmentVariable(const char* name)
{
    if (char* value = std::getenv(name))
        std::memset(value, 0, std::strlen(value));
    qunsetenv(name);
}
}  // namespace

QString variableSettingPlace()
{
    return QStringLiteral("na variável de ambiente %1").arg(QLatin1String(connectionSettingVariable));
}

QString fileSettingPlace()
{
    return QStringLiteral("na chave %1 de %2").arg(QLatin1String(settingKey), connectionSettingFile());
}

QString serverShown(const ConnectionString& parsed)
{
    // The last pair under these names, as the back end reads it.
    QString server;
    for (const ConnectionString::Pair& p : parsed.pairs())
        if (ConnectionString::namesServer(p.key) && !p.value.trimmed().isEmpty())
            server = p.value.trimmed();
    if (server.isEmpty())
        server = parsed.value(QStringLiteral("DSN")).value_or(QString()).trimmed();
    return server;
}

std::optional<ProgramConnection> readConnectionSetting()
{
    // Read once: the value leaves the environment, so no child process inherits it.
    const QString environment = qEnvironmentVariable(connectionSettingVariable);
    scrubEnvironmentVariable(connectionSettingVariable);
    if (!environment.isEmpty())
        return ProgramConnection(environment, variableSettingPlace());

    const QString path = connectionSettingFile();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("O arquivo de configuração %1 não pode ser lido: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (!isValidUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw Error(QStringLiteral("O arquivo de configuração %1 não está em UTF-8. Abra-o num editor de texto e "
                                   "salve-o com a codificação UTF-8.")
                        .arg(path));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const FileSetting setting = settingInIni(QString::fromUtf8(bytes));
    if (!setting.quotedRightly)
        throw Error(QStringLiteral("O arquivo de configuração %1: escreva o valor da chave %2 entre aspas duplas, "
                                   "com cada barra invertida dobrada (servidor\\\\instância)")
                        .arg(path, QLatin1String(settingKey)));
    const QString& text = setting.value;
    if (text.isEmpty())
        throw Error(QStringLiteral("O arquivo de configuração %1 não dá um valor à chave %2 na seção [General]")
                        .arg(path, QLatin1String(settingKey)));
    if (mayHoldPassword(text) && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther)))
        throw Error(QStringLiteral("O arquivo de configuração %1 contém uma senha e outros usuários podem lê-lo. "
                                   "Deixe só o dono ler o arquivo: chmod 600 %1")
                        .arg(path));
    return ProgramConnection(text, fileSettingPlace());
}
