#include "ProgramStartup.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void application();
    void connectionString_data();
    void connectionString();

private:
    QTemporaryDir home_;
};

void StartupTest::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
    QStandardPaths::setTestModeEnabled(false);
    prepareApplication(*qApp);
}

void StartupTest::application()
{
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Velunda"));
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    // Qt's own buttons and dialogs speak Brazilian Portuguese.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    QCOMPARE(QFont::substitute(QStringLiteral("Arial")).toLower(), QStringLiteral("liberation sans"));
    QVERIFY(!QFont::substitute(QStringLiteral("MS Sans Serif")).isEmpty());
    QVERIFY(!QIcon::themeName().isEmpty());
    QVERIFY(!QIcon::fromTheme(QStringLiteral("document-print")).isNull());
}

void StartupTest::connectionString_data()
{
    QTest::addColumn<QString>("variable");
    QTest::newRow("the setting") << "Provider=SQLite;Data Source=/srv/school.sqlite";
    QTest::newRow("no setting: the demo school") << "";
}

void StartupTest::connectionString()
{
    QFETCH(QString, variable);
    if (variable.isEmpty())
        qunsetenv("VELUNDA_CONNECTION_STRING");
    else
        qputenv("VELUNDA_CONNECTION_STRING", variable.toUtf8());
    const QString demo = home_.filePath(QStringLiteral("data/velunda/demo.sqlite"));
    const QString expected = variable.isEmpty() ? QStringLiteral("Provider=SQLite;Data Source=") + demo : variable;
    QCOMPARE(programConnectionString(), expected);
    QCOMPARE(QFileInfo::exists(demo), variable.isEmpty());
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
