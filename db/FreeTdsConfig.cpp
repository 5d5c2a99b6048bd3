/*
 * Writes the FreeTDS settings for one server to a file that exists while a FreeTdsConfig object
 * lives. The folder and path are made once and shared by the whole process, so a mutex held for
 * the object's lifetime keeps two configurations from overwriting each other.
 */
#include "FreeTdsConfig.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

std::mutex& configMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The process's own folder (mode 0700, random name), FREETDSCONF set to a file in it once.
QString configPath()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velunda-freetds-XXXXXX"));
    // A static initializer runs once even with several threads, so the environment is changed a
    // single time. An empty path records that the folder could not be made, and the constructor
    // turns it into an Error.
    static const QString path = [] {
        if (!dir.isValid())
            return QString();
        const QString file = dir.filePath(QStringLiteral("freetds.conf"));
        qputenv("FREETDSCONF", QFile::encodeName(file));
        return file;
    }();
    return path;
}

}  // namespace

void FreeTdsConfig::prepareEnvironment()
{
    configPath();
}

FreeTdsConfig::FreeTdsConfig(const QString& host, int port, const QString& caFile)
    : lock_(configMutex()), path_(configPath()), section_(host)
{
    if (path_.isEmpty())
        throw Error(QStringLiteral("A configuração do FreeTDS não pôde ser escrita numa pasta temporária."));
    QString text = QStringLiteral("[%1]\n\thost = %1\n").arg(host);
    if (port > 0)
        text += QStringLiteral("\tport = %1\n").arg(port);
    text += QStringLiteral("\tencryption = require\n\tca file = %1\n\tcheck certificate hostname = yes\n")
                .arg(caFile.isEmpty() ? QStringLiteral("system") : caFile);
    QFile file(path_);
    // The flush makes a failed write show here, before the driver reads the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush())
        throw Error(QStringLiteral("A configuração do FreeTDS não pôde ser escrita: %1").arg(file.errorString()));
}

FreeTdsConfig::~FreeTdsConfig()
{
    // lock_ is released only after this body, so a waiting instance cannot have its new file
    // removed.
    QFile::remove(path_);
}
