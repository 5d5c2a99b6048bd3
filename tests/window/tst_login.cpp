// The window's connection step on a real X display (Xvfb with openbox): the connecting window
// while a server keeps silent, the boxes of a failed login, the demo school's title.
#include "ConnectingWindow.h"
#include "Dataset.h"
#include "LocalSocket.h"
#include "MessageBoxRecorder.h"
#include "ProgramStartup.h"
#include "SchoolFixture.h"
#include "TdsServer.h"
#include "TfrmRelHorario.h"
#include "XDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <sys/socket.h>

namespace {

const QString mainTitle = QStringLiteral("CONSULTA E IMPRESSÃO DO VELUNDA");

ConnectingWindow* shownConnectingWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<ConnectingWindow*>(w); c && c->isVisible())
            return c;
    return nullptr;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// What a probe saw of the connecting window while the window's constructor ran.
struct LoginSeen {
    int ticks = 0;  // of a 20 ms timer: the event loop ran
    int ticksExposed = 0;  // ... while the connecting window was on the screen
    int paints = 0;  // of its busy bar
    QString text;
};

}  // namespace

class LoginTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void silentServer();
    void loginSucceeds();
    void demoSchoolInTheTitle();
    void velundaIniWithoutTheKey();
    void settingFaultSaysWhereItWasRead_data();
    void settingFaultSaysWhereItWasRead();

private:
    // Builds the window the way the program does, probing the event loop meanwhile.
    std::unique_ptr<TfrmRelHorario> openWindow(LoginSeen& seen);

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

void LoginTest::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home_->filePath(QStringLiteral("data")).toUtf8());
    qunsetenv("VELUNDA_CONNECTION_STRING");
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

void LoginTest::cleanup()
{
    boxes_.reset();
    home_.reset();
}

std::unique_ptr<TfrmRelHorario> LoginTest::openWindow(LoginSeen& seen)
{
    PaintCounter painted;
    QTimer probe;
    probe.setInterval(20);
    connect(&probe, &QTimer::timeout, [&] {
        ++seen.ticks;
        ConnectingWindow* w = shownConnectingWindow();
        if (!w || !w->windowHandle() || !w->windowHandle()->isExposed())
            return;
        ++seen.ticksExposed;
        seen.text = w->findChild<QLabel*>()->text();
        if (seen.ticksExposed == 1)
            w->findChild<QWidget*>(QStringLiteral("pbConectando"))->installEventFilter(&painted);
    });
    probe.start();
    auto window = std::make_unique<TfrmRelHorario>(programConnection);
    probe.stop();
    seen.paints = painted.paints;
    return window;
}

// A server that accepts and never answers: the connecting window names it (never the password)
// and keeps painting while the login waits; it is gone when the login fails, and the one box
// says which server failed, where the setting was read, then FreeTDS's text.
void LoginTest::silentServer()
{
    LocalSocket silent;
    QCOMPARE(listen(silent.fd(), 4), 0);
    const QString server = QStringLiteral("127.0.0.1,%1").arg(silent.port());
    qputenv("VELUNDA_CONNECTION_STRING", QStringLiteral("Provider=SQLOLEDB.1;Data Source=%1;User ID=velunda;"
                                                        "Password=Pa55w0rd;Connect Timeout=2")
                                             .arg(server)
                                             .toUtf8());
    LoginSeen seen;
    const std::unique_ptr<TfrmRelHorario> window = openWindow(seen);
    QCOMPARE(seen.text, QStringLiteral("Conectando ao servidor %1…").arg(server));
    // On the screen from the first ticks of the login to its end.
    QVERIFY2(seen.ticksExposed >= 20 && seen.ticks - seen.ticksExposed <= 10,
             qPrintable(QStringLiteral("%1 of %2").arg(seen.ticksExposed).arg(seen.ticks)));
    QVERIFY2(seen.paints >= 2, qPrintable(QString::number(seen.paints)));
    QVERIFY(!shownConnectingWindow());

    QCOMPARE(boxes_->boxes().size(), 1);
    const QString text = boxes_->boxes().first().text;
    const QString head = QStringLiteral(
                             "Não foi possível conectar ao servidor %1 (configuração na variável de ambiente "
                             "VELUNDA_CONNECTION_STRING).\n")
                             .arg(server);
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY2(text.size() > head.size() + 10, qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Pa55w0rd")));
    QCOMPARE(window->windowTitle(), mainTitle);
    QVERIFY(!window->session().findDataset(QStringLiteral("ADOUnidades"))->isOpen());
}

// A login that succeeds: the window gone, the campus list read on the window's thread.
void LoginTest::loginSucceeds()
{
    SchoolFixture::write(home_->filePath(QStringLiteral("school.sqlite")));
    TdsServer server(home_->filePath(QStringLiteral("school.sqlite")));
    qputenv("VELUNDA_CONNECTION_STRING", server.connectionString().toUtf8());
    LoginSeen seen;
    const std::unique_ptr<TfrmRelHorario> window = openWindow(seen);
    QVERIFY(boxes_->boxes().isEmpty());
    QVERIFY(!shownConnectingWindow());
    QVERIFY(seen.text.isEmpty() || seen.text.startsWith(QStringLiteral("Conectando ao servidor 127.0.0.1,")));
    Dataset* campuses = window->session().findDataset(QStringLiteral("ADOUnidades"));
    QVERIFY(campuses->isOpen());
    QCOMPARE(campuses->rowCount(), 4);
    QCOMPARE(window->windowTitle(), mainTitle);
}

// Neither the variable nor velunda.ini: the demo school, named in the title; nothing to log in to.
void LoginTest::demoSchoolInTheTitle()
{
    LoginSeen seen;
    const std::unique_ptr<TfrmRelHorario> window = openWindow(seen);
    QVERIFY(boxes_->boxes().isEmpty());
    QCOMPARE(window->windowTitle(), mainTitle + QStringLiteral(" - ESCOLA DE DEMONSTRAÇÃO"));
    QVERIFY(seen.text.isEmpty());
    QVERIFY(window->session().findDataset(QStringLiteral("ADOUnidades"))->isOpen());
}

// A velunda.ini without the key: one box naming the file and the key, no demo school.
void LoginTest::velundaIniWithoutTheKey()
{
    const QString ini = home_->filePath(QStringLiteral("config/velunda/velunda.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Geral]\nConnectionString=\"Provider=SQLite;Data Source=/s.sqlite\"\n");
    file.close();
    LoginSeen seen;
    const std::unique_ptr<TfrmRelHorario> window = openWindow(seen);
    QCOMPARE(boxes_->texts(),
             QStringList{QStringLiteral("O arquivo de configuração %1 não dá um valor à chave ConnectionString na "
                                        "seção [General].")
                             .arg(ini)});
    QCOMPARE(window->windowTitle(), mainTitle);
    QVERIFY(!window->session().findDataset(QStringLiteral("ADOUnidades"))->isOpen());
    QVERIFY(!QFileInfo::exists(home_->filePath(QStringLiteral("data/velunda/demo.sqlite"))));
}

void LoginTest::settingFaultSaysWhereItWasRead_data()
{
    QTest::addColumn<bool>("inFile");  // else in the variable
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("message");  // %1: where the setting was read
    const QString missing = QStringLiteral("indica na chave 'Data Source' um arquivo de banco de dados que não existe");
    for (const bool inFile : {false, true}) {
        const char* place = inFile ? "velunda.ini" : "variable";
        QTest::addRow("%s: no Data Source", place) << inFile << "Provider=SQLite"
                                                   << "A configuração ConnectionString (%1) não tem a chave 'Data Source'";
        QTest::addRow("%s: a file that is not there", place)
            << inFile << "Provider=SQLite;Data Source=/nao/existe.sqlite"
            << QStringLiteral("A configuração ConnectionString (%1) ") + missing + QLatin1Char('.');
        QTest::addRow("%s: a CA file that is not there, found while logging in", place)
            << inFile
            << "Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;User ID=u;Use Encryption for Data=True;"
               "CA File=/nao/existe.pem"
            << "Não foi possível conectar ao servidor 127.0.0.1,1 (configuração %1).\nA configuração "
               "ConnectionString (%1) indica na chave 'CA File' um arquivo que não existe ou não pode ser lido.";
    }
}

// A fault of the setting is told with where the window's setting was read: the variable or the file.
void LoginTest::settingFaultSaysWhereItWasRead()
{
    QFETCH(bool, inFile);
    QFETCH(QString, setting);
    QFETCH(QString, message);
    const QString ini = home_->filePath(QStringLiteral("config/velunda/velunda.ini"));
    if (inFile) {
        QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nConnectionString=\"" + setting.toUtf8() + "\"\n");
    } else {
        qputenv("VELUNDA_CONNECTION_STRING", setting.toUtf8());
    }
    LoginSeen seen;
    const std::unique_ptr<TfrmRelHorario> window = openWindow(seen);
    const QString place = inFile ? QStringLiteral("na chave ConnectionString de ") + ini
                                 : QStringLiteral("na variável de ambiente VELUNDA_CONNECTION_STRING");
    QCOMPARE(boxes_->texts(), QStringList{message.arg(place)});
    QVERIFY(!window->session().findDataset(QStringLiteral("ADOUnidades"))->isOpen());
}

int main(int argc, char** argv)
{
    XDisplay display(QSize(1280, 1024), XDisplay::WindowManager::Openbox);
    qputenv("DISPLAY", display.name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    prepareApplication(app);
    QStandardPaths::setTestModeEnabled(false);
    LoginTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
