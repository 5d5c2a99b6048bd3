#include "ProgramStartup.h"

#include "DemoSchoolTemplate.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace {

void loadTranslations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

// MS Sans Serif is the system sans, Arial is Liberation Sans (metric-compatible).
void substituteFonts()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

// The freedesktop icon themes; without a desktop theme, Adwaita. The window bundles fallbacks.
void useIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

}  // namespace

void prepareApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Velunda"));
    // The installed desktop entry, so that the desktop shows its name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velunda.Velunda"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    loadTranslations(app);
    substituteFonts();
    useIconTheme();
}

ProgramConnection programConnection()
{
    if (std::optional<ProgramConnection> setting = readConnectionSetting())
        return *setting;
    return {QStringLiteral("Provider=SQLite;Data Source=") + ensureDemoSchool(), fileSettingPlace(), true};
}
