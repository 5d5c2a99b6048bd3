#include "OfficeProcess.h"

#include "ConnectionSetting.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString userName()
{
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

// The pipe name goes into the office's connection string: only plain characters.
QString safePipeName(const QString& name)
{
    QString safe = name;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return safe;
}

// Each graphical session of the user has an office of its own, on its own display.
QString sessionPipeName()
{
    QString name = QStringLiteral("velunda-") + userName();
    for (const char* variable : {"XDG_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const QString value = qEnvironmentVariable(variable); !value.isEmpty())
            name += u'-' + value;
    return name;
}

// LibreOffice hands a start on a profile already in use to the office running on it,
// whatever display that office shows on: each display gets a profile of its own.
QString sessionProfileArgument()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("console"));
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    const QString folder = config + QStringLiteral("/velunda/office/") + safePipeName(display);
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder).toString();
}

const QString userInstallationKey = QStringLiteral("-env:UserInstallation=");

// The office's pipe and profile are the user's alone, whatever this program's umask. The
// mask is set around the start: QProcess::startDetached runs no child process modifier.
void startPrivately(const std::function<void()>& start)
{
    const mode_t mask = ::umask(077);
    start();
    ::umask(mask);
}

// This program's environment without the connection setting (the office outlives the
// program, and its environment can be read as long as it runs), with Writer's menus and
// dialogs in Brazilian Portuguese. The office takes its language from LC_MESSAGES; a
// LC_ALL would override it, so its value moves to LANG, where it still sets the other
// categories.
QProcessEnvironment officeEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QLatin1String(connectionSettingVariable));
    static const QString all = QStringLiteral("LC_ALL");
    if (environment.contains(all)) {
        environment.insert(QStringLiteral("LANG"), environment.value(all));
        environment.remove(all);
    }
    environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("pt_BR.UTF-8"));
    return environment;
}

}  // namespace

OfficeProcess::OfficeProcess()
{
    programFolder_ = qEnvironmentVariable("VELUNDA_OFFICE_PROGRAM", QStringLiteral(VELUNDA_OFFICE_PROGRAM));
    program_ = QDir(programFolder_).filePath(QStringLiteral("soffice.bin"));
    pipe_ = safePipeName(qEnvironmentVariable("VELUNDA_OFFICE_PIPE", sessionPipeName()));
    extraArguments_ = QProcess::splitCommand(qEnvironmentVariable("VELUNDA_OFFICE_ARGS"));
    const bool profileGiven = std::any_of(extraArguments_.cbegin(), extraArguments_.cend(),
                                          [](const QString& a) { return a.startsWith(userInstallationKey); });
    if (!profileGiven)
        extraArguments_ << sessionProfileArgument();
}

QStringList OfficeProcess::arguments() const
{
    QStringList args{QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe_),
                     QStringLiteral("--norestore"), QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
                     QStringLiteral("--nolockcheck")};
    return args + extraArguments_;
}

void OfficeProcess::checkInstalled() const
{
    const QFileInfo info(program_);
    if (!info.exists())
        throw Error(QStringLiteral("O LibreOffice Writer não está instalado: o programa %1 não foi encontrado "
                                   "(pacote libreoffice-writer).")
                        .arg(program_));
    if (!info.isExecutable())
        throw Error(QStringLiteral("O LibreOffice não pode ser iniciado: %1 não é executável.").arg(program_));
}

QString OfficeProcess::profileFolder() const
{
    for (const QString& argument : extraArguments_)
        if (argument.startsWith(userInstallationKey))
            return QUrl(argument.mid(userInstallationKey.size())).toLocalFile();
    return {};
}

void OfficeProcess::prepareProfile() const
{
    const QString profile = profileFolder();
    if (profile.isEmpty() || QFileInfo::exists(profile + QStringLiteral("/user")))
        return;
    QStringList args{QStringLiteral("--headless"),  QStringLiteral("--terminate_after_init"),
                     QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                     QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck")};
    for (const QString& argument : extraArguments_)
        if (argument.startsWith(QStringLiteral("-env:")))
            args << argument;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess init;
        init.setProgram(program_);
        init.setArguments(args);
        init.setProcessEnvironment(officeEnvironment());
        init.setStandardInputFile(QProcess::nullDevice());
        init.setStandardOutputFile(QProcess::nullDevice());
        init.setStandardErrorFile(QProcess::nullDevice());
        startPrivately([&init] { init.start(); });
        if (!init.waitForFinished(30000)) {
            init.kill();
            init.waitForFinished(1000);
            throw Error(QStringLiteral("O LibreOffice (%1) não preparou o perfil do usuário em 30 segundos.").arg(program_));
        }
        if (init.exitStatus() != QProcess::NormalExit || init.exitCode() != 81)
            return;
    }
}

void OfficeProcess::start()
{
    checkInstalled();
    prepareProfile();
    // Detached, and holding none of this program's streams.
    QProcess office;
    office.setProgram(program_);
    office.setArguments(arguments());
    office.setProcessEnvironment(officeEnvironment());
    office.setWorkingDirectory(QDir::homePath());
    office.setStandardInputFile(QProcess::nullDevice());
    office.setStandardOutputFile(QProcess::nullDevice());
    office.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    bool started = false;
    startPrivately([&] { started = office.startDetached(&pid); });
    if (!started || pid <= 0)
        throw Error(QStringLiteral("O LibreOffice não pôde ser iniciado (%1).").arg(program_));
    pid_ = pid;
}

bool OfficeProcess::hasEnded() const
{
    if (pid_ <= 0)
        return true;
    // A detached process is not our child: read its state; an unreaped one shows as Z.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state == 'Z' || state == 'X';
}
