#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Starts the installed program as a child on the demo school and looks at its window from
// outside, the way a screen reader does: through the accessibility bus (AT-SPI over D-Bus).
// run_installed.sh builds the package, unpacks it, and gives this test an X server, a session
// bus with the accessibility bus launcher, and a throw-away HOME.

namespace {

const QString program = qEnvironmentVariable("VELUNDA_INSTALLED_PROGRAM");
const QString desktopEntry = qEnvironmentVariable("VELUNDA_INSTALLED_DESKTOP_ENTRY");
const QString packageVersion = qEnvironmentVariable("VELUNDA_PACKAGE_VERSION");

// A listener on 127.0.0.1 that accepts and never answers, as a server that hangs.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 4) == 0
            && getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            address_ = QStringLiteral("127.0.0.1,%1").arg(ntohs(a.sin_port));
    }
    ~SilentServer() { close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // "127.0.0.1,<port>", empty when the listener could not be made.
    QString address() const { return address_; }

    // Whether a client has connected (the connection is taken and left unanswered).
    bool connected() const
    {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
        close(client);
        return true;
    }

    QString connectionString() const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Data Source=%1;User ID=velunda;Password=Pa55w0rd;Connect Timeout=8")
            .arg(address_);
    }

private:
    int fd_ = -1;
    QString address_;
};

// One object of the accessibility tree: the bus name of its application and its path.
struct Accessible {
    QString service;
    QString path;
};

class AtSpi {
public:
    explicit AtSpi(const QDBusConnection& bus) : bus_(bus) {}

    QDBusMessage call(const Accessible& a, const QString& interface, const QString& method,
                      const QVariantList& args = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(a.service, a.path, interface, method);
        m.setArguments(args);
        return bus_.call(m, QDBus::Block, 5000);
    }

    QVariant property(const Accessible& a, const QString& name) const
    {
        const QDBusMessage reply = call(a, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QStringLiteral("org.a11y.atspi.Accessible"), name});
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }

    // The process of the application an object belongs to.
    uint processId(const Accessible& a) const { return bus_.interface()->servicePid(a.service).value(); }

    QString name(const Accessible& a) const { return property(a, QStringLiteral("Name")).toString(); }
    QString description(const Accessible& a) const { return property(a, QStringLiteral("Description")).toString(); }

    QString role(const Accessible& a) const
    {
        const QDBusMessage reply = call(a, accessible, QStringLiteral("GetRoleName"));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }

    QList<Accessible> children(const Accessible& a) const
    {
        QList<Accessible> list;
        const QDBusMessage reply = call(a, accessible, QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return list;
        const QDBusArgument array = reply.arguments().first().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            Accessible child;
            QDBusObjectPath path;
            array.beginStructure();
            array >> child.service >> path;
            array.endStructure();
            child.path = path.path();
            list << child;
        }
        array.endArray();
        return list;
    }

    // The first object below `from` (depth first) with this role whose name or description is `text`.
    std::optional<Accessible> find(const Accessible& from, const QString& wantedRole, const QString& text) const
    {
        return find(from, wantedRole, [&](const QString& t) { return t == text; });
    }
    std::optional<Accessible> find(const Accessible& from, const QString& wantedRole,
                                   const std::function<bool(const QString&)>& text) const
    {
        for (const Accessible& child : children(from)) {
            if (role(child) == wantedRole && (text(name(child)) || text(description(child))))
                return child;
            if (const std::optional<Accessible> found = find(child, wantedRole, text))
                return found;
        }
        return std::nullopt;
    }

private:
    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    QDBusConnection bus_;
};

const Accessible registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};

// The environment the program runs in: on the X server, its accessibility tree offered
// without waiting for a screen reader to ask, the connection string when not empty.
QProcessEnvironment programEnvironment(const QString& connectionString)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELUNDA_CONNECTION_STRING"));
    if (!connectionString.isEmpty())
        env.insert(QStringLiteral("VELUNDA_CONNECTION_STRING"), connectionString);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return env;
}

// The first icon of an X window (_NET_WM_ICON): its width, height and ARGB pixels, row by row.
QList<quint32> windowIcon(const QString& titlePattern)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern});
    search.waitForFinished();
    const QString id = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    if (id.isEmpty())
        return {};
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-notype"), QStringLiteral("-format"),
                                          QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"), QStringLiteral(" $0+"),
                                          QStringLiteral("_NET_WM_ICON")});
    xprop.waitForFinished();
    QList<quint32> values;
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput()).section(QLatin1Char(' '), 1);
    for (const QString& value : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << value.trimmed().toUInt();
    if (values.size() < 2 || values.size() < 2 + qsizetype(values[0]) * values[1])
        return {};
    return values.mid(0, 2 + qsizetype(values[0]) * values[1]);
}

}  // namespace

class InstalledTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void campusListAndSair();
    void menuEntryAndIcon();
    void silentServer();
    void cleanup();

private:
    std::optional<Accessible> window(const QString& name) const;
    void pressSair(const Accessible& window) const;
    std::optional<Accessible> mainWindow() const;
    void start(const QString& connectionString);

    std::optional<AtSpi> atspi_;
    QProcess velunda_;
    pid_t launched_ = 0;  // the program the desktop entry started, not a child of this test
};

void InstalledTest::initTestCase()
{
    QVERIFY2(QFileInfo(program).isExecutable(), "VELUNDA_INSTALLED_PROGRAM names no program");
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    QVERIFY2(address.type() == QDBusMessage::ReplyMessage, qPrintable(address.errorMessage()));
    const QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().first().toString(),
                                                              QStringLiteral("a11y"));
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    atspi_.emplace(bus);
}

// A window of a program as the accessibility registry lists it.
std::optional<Accessible> InstalledTest::window(const QString& name) const
{
    for (const Accessible& application : atspi_->children(registry))
        for (const Accessible& window : atspi_->children(application))
            if (atspi_->name(window) == name)
                return window;
    return std::nullopt;
}

// The program's main window on the demo school.
std::optional<Accessible> InstalledTest::mainWindow() const
{
    return window(QStringLiteral("CONSULTA E IMPRESSÃO DO VELUNDA - ESCOLA DE DEMONSTRAÇÃO"));
}

// Presses "Sair" of a window through its accessible action.
void InstalledTest::pressSair(const Accessible& window) const
{
    const std::optional<Accessible> sair = atspi_->find(window, QStringLiteral("push button"), QStringLiteral("Sair"));
    QVERIFY(sair);
    const QDBusMessage pressed = atspi_->call(*sair, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"),
                                              {0});
    QVERIFY2(pressed.type() == QDBusMessage::ReplyMessage, qPrintable(pressed.errorMessage()));
}

// Starts the program on a connection string, or on the demo school when it is empty.
void InstalledTest::start(const QString& connectionString)
{
    velunda_.setProcessEnvironment(programEnvironment(connectionString));
    velunda_.setProcessChannelMode(QProcess::ForwardedChannels);
    velunda_.start(program, {});
    QVERIFY2(velunda_.waitForStarted(), qPrintable(velunda_.errorString()));
}

// --version and --help print and end at once, with no display, no window, no connection
// (the setting names a server that would hold a login) and no demo school written.
void InstalledTest::commandLine_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("--version") << QStringLiteral("--version")
                               << QStringList{QStringLiteral("Velunda %1\n").arg(packageVersion)};
    QTest::newRow("--help")
        << QStringLiteral("--help")
        << QStringList{QStringLiteral("Uso: Velunda [--help | --version]\n"),
                       QStringLiteral("a variável de ambiente VELUNDA_CONNECTION_STRING"),
                       QStringLiteral("[General] de $XDG_CONFIG_HOME/velunda/velunda.ini"),
                       QStringLiteral("neste ambiente, %1/velunda/velunda.ini").arg(qEnvironmentVariable("XDG_CONFIG_HOME")),
                       QStringLiteral("a escola de demonstração embutida"),
                       QStringLiteral("$XDG_DATA_HOME/velunda/demo.sqlite")};
}

void InstalledTest::commandLine()
{
    QFETCH(QString, option);
    QFETCH(QStringList, printed);
    QVERIFY(!packageVersion.isEmpty());
    const SilentServer listener;
    QVERIFY(!listener.address().isEmpty());
    const QTemporaryDir data;
    QProcessEnvironment env = programEnvironment(listener.connectionString());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    QProcess velunda;
    velunda.setProcessEnvironment(env);
    velunda.start(program, {option});
    QVERIFY(velunda.waitForFinished(10000));
    QCOMPARE(velunda.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velunda.exitCode(), 0);
    QCOMPARE(velunda.readAllStandardError(), QByteArray());
    const QString out = QString::fromUtf8(velunda.readAllStandardOutput());
    if (printed.size() == 1)
        QCOMPARE(out, printed.first());
    for (const QString& part : printed)
        QVERIFY2(out.contains(part), qPrintable(out));
    QVERIFY(!listener.connected());
    QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void InstalledTest::campusListAndSair()
{
    start({});

    std::optional<Accessible> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = mainWindow()).has_value(), 30000);

    // The campus list holds the placeholder and the demo school's campuses.
    const std::optional<Accessible> campus = atspi_->find(*window, QStringLiteral("combo box"), QStringLiteral("Campus"));
    QVERIFY(campus);
    QCOMPARE(atspi_->name(*campus), QStringLiteral("SELECIONE O CAMPUS"));
    QStringList items;
    for (const Accessible& list : atspi_->children(*campus))
        for (const Accessible& item : atspi_->children(list))
            items << atspi_->name(item);
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.mid(0, 4), QStringList({QStringLiteral("SELECIONE O CAMPUS"), QStringLiteral("Campus Ouro Preto"),
                                           QStringLiteral("Campus Congonhas"), QStringLiteral("Campus Bambuí")}));

    // "Sair" ends the program with exit code 0.
    const std::optional<Accessible> sair = atspi_->find(*window, QStringLiteral("push button"), QStringLiteral("Sair"));
    QVERIFY(sair);
    const QDBusMessage pressed = atspi_->call(*sair, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"),
                                              {0});
    QVERIFY2(pressed.type() == QDBusMessage::ReplyMessage, qPrintable(pressed.errorMessage()));
    QVERIFY(velunda_.waitForFinished(30000));
    QCOMPARE(velunda_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velunda_.exitCode(), 0);
}

// Started the way the desktop menu starts it (GLib's launcher on the installed desktop entry,
// Exec resolved on PATH), the main window carries the installed icon, drawn at its size: the
// blue sheet and the pale yellow grid where the SVG has them.
void InstalledTest::menuEntryAndIcon()
{
    QProcess gio;
    gio.setProcessEnvironment(programEnvironment({}));
    gio.setProcessChannelMode(QProcess::ForwardedChannels);
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), desktopEntry});
    QVERIFY(gio.waitForFinished(30000));
    QCOMPARE(gio.exitCode(), 0);

    std::optional<Accessible> main;
    QTRY_VERIFY_WITH_TIMEOUT((main = mainWindow()).has_value(), 30000);
    launched_ = pid_t(atspi_->processId(*main));
    QVERIFY(launched_ > 0);
    QList<quint32> icon;
    QTRY_VERIFY_WITH_TIMEOUT(!(icon = windowIcon(QStringLiteral("^CONSULTA E IMPRESS"))).isEmpty(), 10000);
    const qsizetype width = icon[0];
    const qsizetype height = icon[1];
    QVERIFY2(width >= 16 && height == width, qPrintable(QStringLiteral("%1 x %2").arg(width).arg(height)));
    const auto pixel = [&](int x, int y) { return icon[2 + (y * height / 128) * width + x * width / 128]; };
    QCOMPARE(pixel(64, 24), 0xff0080c0u);
    QCOMPARE(pixel(28, 100), 0xfffbfec7u);

    pressSair(*main);
    QTRY_VERIFY_WITH_TIMEOUT(kill(launched_, 0) != 0, 30000);
    launched_ = 0;
}

// A server that accepts and never answers: while the login waits, the window "Conectando ao
// servidor" is on the accessibility bus and answers it at once; then the failed login's box,
// and the program goes on to its main window.
void InstalledTest::silentServer()
{
    const SilentServer listener;
    const QString server = listener.address();
    QVERIFY(!server.isEmpty());
    start(listener.connectionString());

    std::optional<Accessible> connecting;
    QTRY_VERIFY_WITH_TIMEOUT((connecting = window(QStringLiteral("Conectando ao servidor %1…").arg(server))).has_value(),
                             5000);
    QElapsedTimer waited;
    waited.start();
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer call;
        call.start();
        QCOMPARE(atspi_->role(*connecting), QStringLiteral("dialog"));
        QVERIFY2(call.elapsed() < 1000, qPrintable(QString::number(call.elapsed())));
        QTest::qWait(100);
    }
    QVERIFY2(window(QStringLiteral("Conectando ao servidor %1…").arg(server)), "the login ended too early");

    std::optional<Accessible> box;
    QTRY_VERIFY_WITH_TIMEOUT((box = window(QStringLiteral("Velunda"))).has_value(), 15000);
    QVERIFY(!window(QStringLiteral("Conectando ao servidor %1…").arg(server)));
    const QString head = QStringLiteral(
                             "Não foi possível conectar ao servidor %1 (configuração na variável de ambiente "
                             "VELUNDA_CONNECTION_STRING).")
                             .arg(server);
    QVERIFY(atspi_->find(*box, QStringLiteral("label"), [&](const QString& t) { return t.startsWith(head); }));
    const std::optional<Accessible> ok = atspi_->find(*box, QStringLiteral("push button"), QStringLiteral("OK"));
    QVERIFY(ok);
    atspi_->call(*ok, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    QTRY_VERIFY_WITH_TIMEOUT(!window(QStringLiteral("Velunda")), 10000);

    std::optional<Accessible> main;
    QTRY_VERIFY_WITH_TIMEOUT((main = window(QStringLiteral("CONSULTA E IMPRESSÃO DO VELUNDA"))).has_value(), 10000);
    const std::optional<Accessible> sair = atspi_->find(*main, QStringLiteral("push button"), QStringLiteral("Sair"));
    QVERIFY(sair);
    atspi_->call(*sair, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    QVERIFY(velunda_.waitForFinished(30000));
    QCOMPARE(velunda_.exitCode(), 0);
}

void InstalledTest::cleanup()
{
    if (launched_ > 0 && kill(launched_, 0) == 0)
        kill(launched_, SIGKILL);
    launched_ = 0;
    if (velunda_.state() != QProcess::NotRunning) {
        velunda_.kill();
        velunda_.waitForFinished();
    }
}

QTEST_GUILESS_MAIN(InstalledTest)
#include "tst_installed.moc"
