#include "ConnectionSetting.h"

#include "ConnectionString.h"
#include "Error.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char* const settingKey = "ConnectionString";

// QSettings ends an unquoted value at ';' (a comment) or splits it at commas, and drops a
// backslash that starts no escape together with the letter after it (srv\SQLEXPRESS reads as
// srvQLEXPRESS): such a value is refused rather than misread.
bool writtenSafely(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression line(QStringLiteral("^\\s*ConnectionString\\s*=(.*)$"),
                                         QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(file.readAll()));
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

// A string that does not parse may still hold a password.
bool mayHoldPassword(const QString& text)
{
    try {
        return ConnectionString::parse(text).holdsPassword();
    } catch (const Error&) {
        return true;
    }
}

}  // namespace

QString connectionSettingFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velunda/velunda.ini");
}

std::optional<QString> readConnectionSetting()
{
    // Read once: the value leaves the environment, so no child process inherits it.
    const QString environment = qEnvironmentVariable(connectionSettingVariable);
    qunsetenv(connectionSettingVariable);
    if (!environment.isEmpty())
        return environment;

    const QString path = connectionSettingFile();
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Error(QStringLiteral("The settings file %1 cannot be read").arg(path));
    const QVariant value = ini.value(QLatin1String(settingKey));
    if (!value.isValid())
        return std::nullopt;
    if (value.userType() != QMetaType::QString || !writtenSafely(path))
        throw Error(QStringLiteral("The settings file %1: write the value of key %2 in double quotes, "
                                   "each backslash doubled (server\\\\instance)")
                        .arg(path, QLatin1String(settingKey)));
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    if (mayHoldPassword(text) && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther)))
        throw Error(QStringLiteral("The settings file %1 holds a password and other users can read it. "
                                   "Allow only its owner to read it: chmod 600 %1").arg(path));
    return text;
}
