#include "ConnectionSetting.h"
#include "DemoSchool.h"
#include "TfExport.h"
#include "TfrmRelHorario.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

// The connection setting, else the demo school.
QString connectionString()
{
    if (const std::optional<QString> setting = readConnectionSetting())
        return *setting;
    return QStringLiteral("Provider=SQLite;Data Source=") + ensureDemoSchool();
}

void loadTranslations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

// The window's fonts: MS Sans Serif is the system sans, Arial is Liberation Sans.
void mapFonts()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), {QStringLiteral("Liberation Sans")});
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velunda"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    loadTranslations(app);
    mapFonts();
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    auto frmRelHorario = std::make_unique<TfrmRelHorario>(connectionString);
    auto fExport = std::make_unique<TfExport>();
    frmRelHorario->setExportDialog(fExport.get());
    frmRelHorario->showMaximized();
    app.exec();

    fExport.reset();
    frmRelHorario.reset();
    return 0;
}
