#include "ProgramStartup.h"

#include "ConnectionSetting.h"
#include "DemoSchool.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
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

}  // namespace

void prepareApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Velunda"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    loadTranslations(app);
    substituteFonts();
    // Without a desktop theme the freedesktop icons come from Adwaita; the window bundles fallbacks.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QString programConnectionString()
{
    if (const std::optional<QString> setting = readConnectionSetting())
        return *setting;
    return QStringLiteral("Provider=SQLite;Data Source=") + ensureDemoSchool();
}
