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
    // The name of the installed desktop entry and icon.
    const QString appId = QStringLiteral("org.velunda.Velunda");
    QApplication::setApplicationName(QStringLiteral("Velunda"));
    // So that the desktop shows the entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(appId);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    loadTranslations(app);
    substituteFonts();
    useIconTheme();
    // The installed icon (hicolor, SVG: drawn by Qt's SVG plugin), for window managers that
    // take the icon from the window itself.
    QApplication::setWindowIcon(QIcon::fromTheme(appId));
}

ProgramConnection programConnection()
{
    if (std::optional<ProgramConnection> setting = readConnectionSetting())
        return *setting;
    return {QStringLiteral("Provider=SQLite;Data Source=") + ensureDemoSchool(), fileSettingPlace(), true};
}
