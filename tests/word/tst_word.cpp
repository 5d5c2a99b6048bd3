#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "OfficeConnection.h"
#include "TestSupport.h"
#include "UnoText.h"
#include "WordExporter.h"
#include "WriterReader.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>

using namespace css;

namespace {

const QString kProgramFolder = QStringLiteral(VELUNDA_OFFICE_PROGRAM);

// Runs a test body; an error that escapes it fails the test instead of ending the run.
void guarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const Error& e) {
        QTest::qFail(qPrintable(e.text()), __FILE__, __LINE__);
    } catch (const uno::Exception& e) {
        QTest::qFail(qPrintable(toQString(e.Message)), __FILE__, __LINE__);
    }
}

ChosenFields chosen(std::initializer_list<std::pair<const char*, int>> entries)
{
    ChosenFields fields;
    for (const auto& [text, position] : entries)
        fields.push_back({QString::fromUtf8(text), position});
    return fields;
}

} // namespace

class WordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void table_data();
    void table();
    void manyRowsInBlocks();
    void writesIntoTheOpenTextDocument_data();
    void writesIntoTheOpenTextDocument();
    void newDocumentWhenNoneIsOpen();
    void secondExportReusesTheOffice();
    void officeGoneBetweenExports_data();
    void officeGoneBetweenExports();
    void closedDatasetAfterTheHeader();
    void officeMissingThenFound();

private:
    OfficeConnection& office();
    QList<uno::Reference<text::XTextDocument>> textDocuments();
    uno::Reference<text::XTextDocument> documentTitled(const QString& title);
    void closeAllDocuments();
    QList<qint64> officePids() const;
    void killOffice();
    Dataset& openDataset(const QString& sql);

    QTemporaryDir dir_;
    QString pipe_;
    Connection connection_;
    std::unique_ptr<Dataset> dataset_;
    std::unique_ptr<OfficeConnection> office_;
    WordExporter exporter_;
};

void WordTest::initTestCase()
{
    if (!QFileInfo::exists(kProgramFolder + QStringLiteral("/soffice.bin")))
        QSKIP("LibreOffice Writer is not installed (no soffice.bin): install libreoffice-writer to run the Word "
              "export tests");
    QVERIFY(dir_.isValid());
    pipe_ = QStringLiteral("velunda-test-%1").arg(QCoreApplication::applicationPid());
    qputenv("VELUNDA_OFFICE_PIPE", pipe_.toUtf8());
    qputenv("VELUNDA_OFFICE_ARGS",
            QStringLiteral("--headless -env:UserInstallation=%1")
                .arg(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("profile"))).toString())
                .toUtf8());

    const QString path = dir_.filePath(QStringLiteral("fixture.sqlite"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE T (ID INTEGER, NOME VARCHAR(40), SALA VARCHAR(10), OBS TEXT);"
                          "INSERT INTO T VALUES (1, 'Conceição Ângela', 'B-12', NULL);"
                          "INSERT INTO T VALUES (2, NULL, 'Lab ç', 'açaí & café');"
                          "INSERT INTO T VALUES (3, 'Zé', NULL, '');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    connection_.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
}

void WordTest::cleanupTestCase()
{
    office_.reset();
    killOffice();
    QVERIFY(officePids().isEmpty());
}

Dataset& WordTest::openDataset(const QString& sql)
{
    dataset_ = std::make_unique<Dataset>(QStringLiteral("Tabela"), &connection_);
    dataset_->addSql(sql);
    dataset_->open();
    dataset_->field(1).setDisplayLabel(QStringLiteral("Professor(a)"));
    return *dataset_;
}

OfficeConnection& WordTest::office()
{
    if (!office_ || !office_->answers())
        office_ = OfficeConnection::tryConnect(toOUString(pipe_), toOUString(kProgramFolder));
    if (!office_)
        throw Error(QStringLiteral("no office on ") + pipe_);
    return *office_;
}

QList<uno::Reference<text::XTextDocument>> WordTest::textDocuments()
{
    QList<uno::Reference<text::XTextDocument>> documents;
    const uno::Reference<container::XEnumeration> components =
        office().desktop()->getComponents()->createEnumeration();
    while (components->hasMoreElements()) {
        const uno::Reference<lang::XServiceInfo> info(components->nextElement(), uno::UNO_QUERY);
        if (info.is() && info->supportsService("com.sun.star.text.TextDocument"))
            documents << uno::Reference<text::XTextDocument>(info, uno::UNO_QUERY);
    }
    return documents;
}

uno::Reference<text::XTextDocument> WordTest::documentTitled(const QString& title)
{
    for (const auto& document : textDocuments())
        if (firstParagraph(document) == title)
            return document;
    return {};
}

void WordTest::closeAllDocuments()
{
    for (const auto& document : textDocuments())
        uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
}

// The offices started on this test's pipe, by their command line.
QList<qint64> WordTest::officePids() const
{
    QList<qint64> pids;
    const QByteArray accept = "pipe,name=" + pipe_.toUtf8() + ";";
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray state = stat.readAll();
        const qsizetype close = state.lastIndexOf(')');
        if (cmdline.readAll().contains(accept) && close > 0 && state.mid(close + 2, 1) != "Z")
            pids << pid;
    }
    return pids;
}

void WordTest::killOffice()
{
    for (qint64 pid : officePids())
        ::kill(pid_t(pid), SIGKILL);
    for (int i = 0; i < 100 && !officePids().isEmpty(); ++i)
        QThread::msleep(50);
}

void WordTest::table_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<ChosenFields>("fields");
    QTest::addColumn<QList<QStringList>>("cells");

    QTest::newRow("header only")
        << QStringLiteral("select ID, NOME from T where ID > 9") << chosen({{"Código", 0}, {"Professor(a)", 1}})
        << QList<QStringList>{{QStringLiteral("ID"), QStringLiteral("Professor(a)")}};
    QTest::newRow("nulls and accents")
        << QStringLiteral("select ID, NOME, SALA, OBS from T order by ID")
        << chosen({{"ID", 0}, {"Professor(a)", 1}, {"SALA", 2}, {"OBS", 3}})
        << QList<QStringList>{{QStringLiteral("ID"), QStringLiteral("Professor(a)"), QStringLiteral("SALA"), QStringLiteral("OBS")},
                              {QStringLiteral("1"), QStringLiteral("Conceição Ângela"), QStringLiteral("B-12"), QStringLiteral("")},
                              {QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Lab ç"), QStringLiteral("açaí & café")},
                              {QStringLiteral("3"), QStringLiteral("Zé"), QStringLiteral(""), QStringLiteral("")}};
    // Writer cannot hold C0 controls but tab and line ends (it empties the cell): they arrive as U+FFFD.
    QTest::newRow("leading U+FEFF, invalid UTF-8, NUL and controls")
        << QStringLiteral("select 4 as ID, CAST(x'EFBBBF416E61' AS TEXT) as NOME, CAST(x'41FF42' AS TEXT) as SALA, "
                          "CAST(x'4100420143094420450B460C471F48' AS TEXT) as OBS")
        << chosen({{"ID", 0}, {"Professor(a)", 1}, {"SALA", 2}, {"OBS", 3}})
        << QList<QStringList>{{QStringLiteral("ID"), QStringLiteral("Professor(a)"), QStringLiteral("SALA"), QStringLiteral("OBS")},
                              {QStringLiteral("4"), QStringLiteral("\uFEFFAna"), QStringLiteral("A\uFFFDB"),
                               QStringLiteral("A\uFFFDB\uFFFDC\tD E\uFFFDF\uFFFDG\uFFFDH")}};
    QTest::newRow("chosen order differs")
        << QStringLiteral("select ID, NOME, SALA from T order by ID desc")
        << chosen({{"SALA", 2}, {"ID", 0}, {"Professor(a)", 1}})
        << QList<QStringList>{{QStringLiteral("SALA"), QStringLiteral("ID"), QStringLiteral("Professor(a)")},
                              {QStringLiteral(""), QStringLiteral("3"), QStringLiteral("Zé")},
                              {QStringLiteral("Lab ç"), QStringLiteral("2"), QStringLiteral("")},
                              {QStringLiteral("B-12"), QStringLiteral("1"), QStringLiteral("Conceição Ângela")}};
}

void WordTest::table()
{
    QFETCH(QString, sql);
    QFETCH(ChosenFields, fields);
    QFETCH(QList<QStringList>, cells);
    guarded([&] {
        Dataset& tabela = openDataset(sql);
        const QString title = QStringLiteral("Turmas %1.DOC").arg(QString::fromUtf8(QTest::currentDataTag()));

        exporter_.paraWord(tabela, fields, title, true);

        QVERIFY(tabela.eof());
        const auto document = documentTitled(title);
        QVERIFY(document.is());
        const WriterContent content = readWriterContent(document);
        QCOMPARE(content.paragraphs, (QStringList{title, QString()}));
        QVERIFY(content.hasTable);
        QCOMPARE(content.cells, cells);
        for (qsizetype r = 0; r < content.bold.size(); ++r)
            QCOMPARE(content.bold[r], QList<bool>(fields.size(), r == 0));
    });
}

// More rows than one block of cells holds: every row lands once, in order.
void WordTest::manyRowsInBlocks()
{
    guarded([&] {
        Dataset& tabela = openDataset(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                                     "where i < 700) select i as ID, 'linha ' || i as NOME from n"));
        exporter_.paraWord(tabela, chosen({{"Professor(a)", 1}, {"ID", 0}}), QStringLiteral("Longa.DOC"), true);

        const WriterContent content = readWriterContent(documentTitled(QStringLiteral("Longa.DOC")), false);
        QCOMPARE(content.cells.size(), 701);
        for (int r = 1; r <= 700; ++r)
            QCOMPARE(content.cells[r], (QStringList{QStringLiteral("linha %1").arg(r), QString::number(r)}));
    });
}

void WordTest::writesIntoTheOpenTextDocument_data()
{
    QTest::addColumn<bool>("startsWithTable");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("text") << false << QStringList{QStringLiteral("Texto anterior")};
    QTest::newRow("a table first") << true << QStringList{QString(), QString()};
}

// The title and the table go before what the document held.
void WordTest::writesIntoTheOpenTextDocument()
{
    QFETCH(bool, startsWithTable);
    QFETCH(QStringList, after);
    guarded([&] {
        closeAllDocuments();
        const uno::Reference<lang::XComponent> component =
            office().desktop()->loadComponentFromURL("private:factory/swriter", "_blank", 0, {});
        const uno::Reference<text::XTextDocument> open(component, uno::UNO_QUERY_THROW);
        const uno::Reference<text::XText> body = open->getText();
        if (startsWithTable) {
            const uno::Reference<text::XTextTable> table(
                uno::Reference<lang::XMultiServiceFactory>(open, uno::UNO_QUERY_THROW)
                    ->createInstance("com.sun.star.text.TextTable"),
                uno::UNO_QUERY_THROW);
            table->initialize(2, 2);
            body->insertTextContent(body->getStart(), uno::Reference<text::XTextContent>(table.get()), false);
        } else {
            body->setString("Texto anterior");
        }
        const uno::Reference<beans::XPropertySet> view(open->getCurrentController(), uno::UNO_QUERY_THROW);
        QCOMPARE(view->getPropertyValue("IsConstantSpellcheck"), uno::Any(true));

        exporter_.paraWord(openDataset(QStringLiteral("select ID, NOME from T order by ID")),
                           chosen({{"ID", 0}}), QStringLiteral("Aberto.DOC"), false);

        QCOMPARE(textDocuments().size(), 1);
        const WriterContent content = readWriterContent(open);
        QCOMPARE(content.paragraphs, (QStringList{QStringLiteral("Aberto.DOC"), QString()}));
        QCOMPARE(content.cells, (QList<QStringList>{{QStringLiteral("ID")}, {QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}}));
        QCOMPARE(content.after, after);
        QCOMPARE(content.tables, startsWithTable ? 2 : 1);
        QCOMPARE(view->getPropertyValue("IsConstantSpellcheck"), uno::Any(false));
    });
}

void WordTest::newDocumentWhenNoneIsOpen()
{
    guarded([&] {
        closeAllDocuments();
        QCOMPARE(textDocuments().size(), 0);

        exporter_.paraWord(openDataset(QStringLiteral("select ID, NOME from T order by ID")),
                           chosen({{"Professor(a)", 1}}), QStringLiteral("Nenhum.DOC"), false);

        QCOMPARE(textDocuments().size(), 1);
        const WriterContent content = readWriterContent(textDocuments().first());
        QCOMPARE(content.paragraphs, (QStringList{QStringLiteral("Nenhum.DOC"), QString()}));
        QCOMPARE(content.cells,
                 (QList<QStringList>{{QStringLiteral("Professor(a)")}, {QStringLiteral("Conceição Ângela")}, {QStringLiteral("")}, {QStringLiteral("Zé")}}));
    });
}

void WordTest::secondExportReusesTheOffice()
{
    guarded([&] {
        Dataset& tabela = openDataset(QStringLiteral("select ID, NOME from T order by ID"));
        exporter_.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Primeira.DOC"), true);
        const QList<qint64> pids = officePids();
        QCOMPARE(pids.size(), 1);
        const qsizetype documents = textDocuments().size();

        exporter_.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Segunda.DOC"), true);

        QCOMPARE(officePids(), pids);
        QCOMPARE(textDocuments().size(), documents + 1);
        QVERIFY(documentTitled(QStringLiteral("Primeira.DOC")).is());
        QVERIFY(documentTitled(QStringLiteral("Segunda.DOC")).is());
    });
}

void WordTest::officeGoneBetweenExports_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("killed") << true;
    QTest::newRow("closed by the user") << false;
}

void WordTest::officeGoneBetweenExports()
{
    QFETCH(bool, killed);
    guarded([&] {
        Dataset& tabela = openDataset(QStringLiteral("select ID, NOME from T order by ID"));
        exporter_.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Antes.DOC"), true);
        const QList<qint64> before = officePids();
        QCOMPARE(before.size(), 1);
        if (killed) {
            killOffice();
        } else {
            closeAllDocuments();
            QVERIFY(office().desktop()->terminate());
            for (int i = 0; i < 100 && !officePids().isEmpty(); ++i)
                QThread::msleep(50);
            QVERIFY(officePids().isEmpty());
        }

        exporter_.paraWord(tabela, chosen({{"ID", 0}, {"Professor(a)", 1}}), QStringLiteral("Depois.DOC"), true);

        const QList<qint64> after = officePids();
        QCOMPARE(after.size(), 1);
        QVERIFY(after != before);
        const auto document = documentTitled(QStringLiteral("Depois.DOC"));
        QVERIFY(document.is());
        QCOMPARE(readWriterContent(document).cells.size(), 4);
    });
}

void WordTest::closedDatasetAfterTheHeader()
{
    guarded([&] {
        // Declared fields, never opened: the export asked for before any query.
        Dataset tabela(QStringLiteral("Tabela"), &connection_);
        tabela.addSql(QStringLiteral("select ID, NOME from T"));
        tabela.declareFields({{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("NOME"), FieldType::String, 40}});
        tabela.field(1).setDisplayLabel(QStringLiteral("Professor(a)"));
        const QString expected = errorOf([&] { tabela.first(); });
        QVERIFY(expected.contains(QStringLiteral("closed dataset")));

        QCOMPARE(errorOf([&] {
                     exporter_.paraWord(tabela, chosen({{"ID", 0}, {"Professor(a)", 1}}), QStringLiteral("Fechado.DOC"),
                                        true);
                 }),
                 expected);

        const auto document = documentTitled(QStringLiteral("Fechado.DOC"));
        QVERIFY(document.is());
        const WriterContent content = readWriterContent(document);
        QCOMPARE(content.paragraphs, (QStringList{QStringLiteral("Fechado.DOC"), QString()}));
        QCOMPARE(content.cells, (QList<QStringList>{{QStringLiteral("ID"), QStringLiteral("Professor(a)")}}));
        QCOMPARE(content.bold, (QList<QList<bool>>{{true, true}}));
    });
}

void WordTest::officeMissingThenFound()
{
    guarded([&] {
        // A fresh exporter on a pipe nobody serves: it has to start an office itself.
        WordExporter exporter;
        Dataset& tabela = openDataset(QStringLiteral("select ID, NOME from T order by ID"));
        qputenv("VELUNDA_OFFICE_PROGRAM", dir_.filePath(QStringLiteral("no-office")).toUtf8());
        qputenv("VELUNDA_OFFICE_PIPE", (pipe_ + QStringLiteral("-none")).toUtf8());
        const QString missing =
            errorOf([&] { exporter.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("X.DOC"), true); });
        qunsetenv("VELUNDA_OFFICE_PROGRAM");
        qputenv("VELUNDA_OFFICE_PIPE", pipe_.toUtf8());
        QVERIFY2(missing.contains(dir_.filePath(QStringLiteral("no-office/soffice.bin"))), qPrintable(missing));
        QVERIFY(missing.contains(QStringLiteral("LibreOffice")));

        exporter.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Encontrado.DOC"), true);
        QVERIFY(documentTitled(QStringLiteral("Encontrado.DOC")).is());
    });
}

QTEST_GUILESS_MAIN(WordTest)
#include "tst_word.moc"
