#include "CommandLine.h"

#include <QtTest>

// Which command lines the program answers instead of starting; the answers themselves are
// checked on the installed program (tests/install).
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
};

void CommandLineTest::answer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("startsWith");  // empty: no answer, the program starts
    const QString help = QStringLiteral("Uso: Velunda");
    const QString version = QStringLiteral("Velunda ");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("Qt's own options") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << QString();
    QTest::newRow("an argument") << QStringList{QStringLiteral("help")} << QString();
    QTest::newRow("a near miss") << QStringList{QStringLiteral("--versions")} << QString();
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << help;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("after Qt's options") << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                                                       QStringLiteral("--version")}
                                        << version;
    QTest::newRow("the first counts") << QStringList{QStringLiteral("--help"), QStringLiteral("--version")} << help;
}

void CommandLineTest::answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, startsWith);
    // The program's own name comes first and is never taken for an option.
    const std::optional<QString> answer = commandLineAnswer(QStringList{QStringLiteral("--help")} + arguments);
    if (startsWith.isEmpty()) {
        QVERIFY2(!answer, qPrintable(answer.value_or(QString())));
        return;
    }
    QVERIFY(answer);
    QVERIFY2(answer->startsWith(startsWith), qPrintable(*answer));
    QVERIFY(answer->endsWith(QLatin1Char('\n')));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
