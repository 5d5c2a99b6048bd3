#include "ConnectionSetting.h"

#include "ConnectionString.h"
#include "Error.h"
#include "Utf8Text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>

namespace {

const char* const settingKey = "ConnectionString";

// QSettings ends an unquoted value at ';' (a comment) or splits it at commas, and drops a
// backslash that starts no escape together with the letter after it (srv\SQLEXPRESS reads as
// srvQLEXPRESS): such a value is refused rather than misread.
bool writtenSafely(const QString& text)
{
    static const QRegularExpression line(QStringLiteral("^\\s*ConnectionString\\s*=(.*)$"),
                                         QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = line.globalMatch(text);
    while (it.hasNext()) {
        const QString value = it.next().captured(1).trimmed();
        if (!value.startsWith(u'"'))
            return false;
        for (int i = 0; i < int(value.size()); ++i) {
            if (value[i] != u'\\')
                continue;
            if (i + 1 < int(value.size()) && (value[i + 1] == u'\\' || value[i + 1] == u'"'))
                ++i;
            else
                return false;
        }
    }
    return true;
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
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velunda/velunda.ini");
}

namespace {
// The setting in force came from the variable, which has left the environment since.
bool settingFromEnvironment = false;

// unsetenv drops the variable from environ[] only: /proc/<pid>/environ still shows the
// block the process started with, so the value is overwritten there first.
void scrubEnvironmentVariable(const char* name)
{
    if (char* value = std::getenv(name))
        std::memset(value, 0, std::strlen(value));
    qunsetenv(name);
}
}  // namespace

QString connectionSettingPlace()
{
    if (settingFromEnvironment || !qEnvironmentVariable(connectionSettingVariable).isEmpty())
        return QStringLiteral("na variável de ambiente VELUNDA_CONNECTION_STRING");
    return QStringLiteral("na chave %1 de %2").arg(QLatin1String(settingKey), connectionSettingFile());
}

Error settingError(const QString& what)
{
    return Error(QStringLiteral("A configuração ConnectionString (%1) %2").arg(connectionSettingPlace(), what));
}

std::optional<QString> readConnectionSetting()
{
    // Read once: the value leaves the environment, so no child process inherits it.
    const QString environment = qEnvironmentVariable(connectionSettingVariable);
    scrubEnvironmentVariable(connectionSettingVariable);
    settingFromEnvironment = !environment.isEmpty();
    if (settingFromEnvironment)
        return environment;

    const QString path = connectionSettingFile();
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // QSettings reads the file as UTF-8 and misreads other bytes (a Windows-1252 "É\\" loses the backslash).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("O arquivo de configuração %1 não pode ser lido: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (!isValidUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw Error(QStringLiteral("O arquivo de configuração %1 não está em UTF-8. Abra-o num editor de texto e "
                                   "salve-o com a codificação UTF-8.").arg(path));
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Error(QStringLiteral("O arquivo de configuração %1 não pode ser lido").arg(path));
    const QVariant value = ini.value(QLatin1String(settingKey));
    if (!value.isValid())
        return std::nullopt;
    if (value.userType() != QMetaType::QString || !writtenSafely(QString::fromUtf8(bytes)))
        throw Error(QStringLiteral("O arquivo de configuração %1: escreva o valor da chave %2 entre aspas duplas, "
                                   "com cada barra invertida dobrada (servidor\\\\instância)")
                        .arg(path, QLatin1String(settingKey)));
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    if (mayHoldPassword(text) && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther)))
        throw Error(QStringLiteral("O arquivo de configuração %1 contém uma senha e outros usuários podem lê-lo. "
                                   "Deixe só o dono ler o arquivo: chmod 600 %1").arg(path));
    return text;
}
