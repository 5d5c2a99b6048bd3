#include "AttendanceSheet.h"
#include "DataGrid.h"
#include "DataPipeline.h"
#include "ErrorBox.h"
#include "Error.h"
#include "MessageBoxRecorder.h"
#include "PdfProbe.h"
#include "PreviewCatcher.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "TfExport.h"
#include "WindowProbe.h"
#include "WorkbookReaders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// Hostile database content and a database file that changes under the running window:
// the window never crashes or hangs, shows a clear message and goes on, and every output
// holds what the grid shows.
namespace {

// The school fixture with hostile texts in the timetable's columns.
const char* const hostileTexts = R"sql(
UPDATE PESSOAS SET NOME_PESSOA = CAST(x'EFBBBF' AS TEXT) || 'Ana Souza' WHERE COD_PESSOA = 1;
UPDATE PESSOAS SET NOME_PESSOA = CAST(x'4272756E6F20FF4C696D61' AS TEXT) WHERE COD_PESSOA = 2;
UPDATE PROFESSORES SET ID_FUNCIONARIO = x'53003130FE30' WHERE COD_PROFESSOR = 1000;
UPDATE DISCIPLINAS SET DESC_DISCIPLINA = 'Cálculo ' || hex(zeroblob(524288)) WHERE COD_DISCIPLINA = 300;
UPDATE SALAS SET SIGLA_SALA = 101 WHERE COD_SALA = 600;
UPDATE TURMAS SET SIGLA_TURMA = 'QUI' || char(0) || '1M' WHERE COD_TURMA = 504;
UPDATE instituicoes SET DESC_INSTITUICAO = CAST(x'EFBBBF' AS TEXT) || 'Campus Norte' WHERE COD_INSTITUICAO = 2;
)sql";

// The grid's columns and the timetable fields they show.
const QStringList gridFields{u"COD_TURNO"_s,   u"NOME_PESSOA"_s, u"DESC_DISCIPLINA"_s, u"DIA_SEM"_s,
                             u"HORA_INICIO"_s, u"SIGLA_SALA"_s,  u"SIGLA_TURMA"_s};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    execSql(db, QString::fromUtf8(sql));
    sqlite3_close(db);
}

QStringList cellsOf(const QAbstractItemModel* m)
{
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace

class HostileContentTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hostileTextsInEveryOutput();
    void conversionErrors_data();
    void conversionErrors();
    void fileChangesWhileRunning_data();
    void fileChangesWhileRunning();
    void notADatabase_data();
    void notADatabase();
    void textInAKeyColumn();
    void textKeyInTheCampusList_data();
    void textKeyInTheCampusList();
    void megabyteInAList();

private:
    void start(const char* sql = nullptr);
    // Campus 2, 2025, semester 1, every day and shift; then "Consultar".
    void consult();
    QAbstractItemModel* grid() const { return p_->control<DataGrid>(u"dbgAlunos"_s)->model(); }
    // "Exportar" of the window with the given file type and fields; returns the file's path.
    QString exportar(int type, const QStringList& fields, const QString& name, const QString& extension);

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
    std::unique_ptr<WindowProbe> p_;
};

void HostileContentTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(u"school.sqlite"_s);
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

void HostileContentTest::cleanup()
{
    p_.reset();
    boxes_.reset();
    dir_.reset();
}

void HostileContentTest::start(const char* sql)
{
    const QString connection = SchoolFixture::write(path_);
    if (sql)
        exec(path_, sql);
    p_ = std::make_unique<WindowProbe>(connection);
}

void HostileContentTest::consult()
{
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    p_->control<QLineEdit>(u"EditAno"_s)->setText(QString::number(SchoolFixture::year));
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(u"1"_s);
    if (!p_->box(u"CheckBoxTodososdias"_s)->isChecked())
        p_->box(u"CheckBoxTodososdias"_s)->click();
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(0);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
}

QString HostileContentTest::exportar(int type, const QStringList& fields, const QString& name, const QString& extension)
{
    TfExport dialog;
    p_->window->setExportDialog(&dialog);
    const QString base = dir_->filePath(name);
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QRadioButton*>(u"RadioGroup1_%1"_s.arg(type))->click();
        auto* source = dialog.findChild<QListWidget*>(u"lbOrigem"_s);
        for (const QString& f : fields) {
            source->clearSelection();
            source->findItems(f, Qt::MatchExactly).first()->setSelected(true);
            dialog.findChild<QToolButton*>(u"btIncluir"_s)->click();
        }
        dialog.findChild<QLineEdit*>(u"edNomDst"_s)->setText(base);
        dialog.findChild<QPushButton*>(u"btOk"_s)->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    p_->control<QToolButton>(u"SpeedButton2"_s)->click();
    p_->window->setExportDialog(nullptr);
    return base + extension;
}

// A leading U+FEFF, invalid UTF-8, NUL and a BLOB in text columns, a 1 MB text and an
// integer in a text column: the grid shows them as stored (invalid bytes as U+FFFD, texts
// cut to their fields' sizes), and the sheet and the .XLS hold exactly what the grid shows.
void HostileContentTest::hostileTextsInEveryOutput()
{
    start(hostileTexts);
    consult();
    QCOMPARE(boxes_->texts(), QStringList{});
    const QStringList shown = cellsOf(grid());
    QCOMPARE(shown.size(), 5);

    const QString feffAna = QChar(0xFEFF) + u"Ana Souza"_s;
    const QString bruno = u"Bruno \uFFFDLima"_s;
    const QString calculo = (u"Cálculo "_s + QString(1048576, u'0')).left(120);
    Dataset& horarios = p_->dataset(u"ADOQryHorarios"_s);
    QStringList names, disciplines, rooms, classes;
    for (int r = 0; r < horarios.rowCount(); ++r) {
        names << horarios.text(r, horarios.fieldByName(u"NOME_PESSOA"_s).index());
        disciplines << horarios.text(r, horarios.fieldByName(u"DESC_DISCIPLINA"_s).index());
        rooms << horarios.text(r, horarios.fieldByName(u"SIGLA_SALA"_s).index());
        classes << horarios.text(r, horarios.fieldByName(u"SIGLA_TURMA"_s).index());
    }
    QVERIFY2(names.contains(feffAna), qPrintable(names.join(u',')));
    QVERIFY(names.contains(bruno));
    QVERIFY(disciplines.contains(calculo));
    QVERIFY(rooms.contains(u"101"_s));
    QVERIFY(
        classes.contains(QString::fromUtf16(u"QUI\0"
                                            "1M",
                                            6)));
    const int anaRow = int(names.indexOf(feffAna));
    QCOMPARE(grid()->index(anaRow, 1).data().toString(), feffAna);
    QCOMPARE(horarios.text(anaRow, horarios.fieldByName(u"MATR_SIAPE"_s).index()), QString::fromUtf16(u"S\0"
                                                                                                      "10\uFFFD"
                                                                                                      "0",
                                                                                                      6));

    // The sheet reads the texts the grid shows, and prints them.
    auto* sheet = p_->window->findChild<AttendanceSheet*>(u"ppReportHorarios"_s);
    const QString pdf = dir_->filePath(u"sheet.pdf"_s);
    PreviewCatcher previews;
    previews.writeTo(pdf);
    p_->control<QToolButton>(u"SpeedButtonImprimir"_s)->click();
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(sheet->label(u"ppLabelNomeCampus"_s).caption(), QChar(0xFEFF) + u"Campus Norte"_s);
    QCOMPARE(p_->combo(u"DBLookupComboBoxUnidades"_s)->currentText(), QChar(0xFEFF) + u"Campus Norte"_s);
    DataPipeline pipeline(sheet->dataSource());
    QCOMPARE(pipeline.rowCount(), shown.size());
    for (int r = 0; r < pipeline.rowCount(); ++r)
        for (const QString& f : {u"NOME_PESSOA"_s, u"DESC_DISCIPLINA"_s, u"SIGLA_SALA"_s, u"SIGLA_TURMA"_s})
            QCOMPARE(pipeline.text(r, pipeline.fieldIndex(f)),
                     grid()->index(r, int(gridFields.indexOf(f))).data().toString());
    const QStringList printed = PdfProbe::pageTexts(pdf, 1);
    QVERIFY2(printed.contains(u"Souza"_s) && printed.contains(u"101"_s), qPrintable(printed.join(u' ')));

    // The workbook holds every cell as the grid shows it.
    const QStringList fields{u"NOME_PESSOA"_s, u"MATR_SIAPE"_s, u"DESC_DISCIPLINA"_s, u"SIGLA_SALA"_s, u"SIGLA_TURMA"_s};
    const QString xls = exportar(0, fields, u"hostil"_s, u".XLS"_s);
    QCOMPARE(boxes_->texts(), QStringList{});
    const ReadWorkbook book = readWithXlrd(xls);
    QCOMPARE(book.fault, QString());
    QStringList expected;
    for (int c = 0; c < fields.size(); ++c)
        expected << textCell(0, c, fields[c], true);
    for (int r = 0; r < horarios.rowCount(); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const int f = horarios.fieldByName(fields[c]).index();
            const QString text = horarios.text(r, f);
            if (gridFields.contains(fields[c]))
                QCOMPARE(text, grid()->index(r, int(gridFields.indexOf(fields[c]))).data().toString());
            if (!text.isEmpty())
                expected << textCell(r + 1, c, text);
        }
    }
    QCOMPARE(book.cells, expected);

    // CSV in Windows-1252 holds these fields byte for byte.
    boxes_->clear();
    const QString csv = exportar(1, {u"SIGLA_TURMA"_s, u"SIGLA_SALA"_s, u"DESC_DISCIPLINA"_s}, u"hostil"_s, u".CSV"_s);
    QCOMPARE(boxes_->texts(),
             QStringList{u"O ARQUIVO: "_s + dir_->filePath(u"hostil"_s) + u".CSV FOI CRIADO COM SUCESSO."_s});
    QByteArray lines = "SIGLA_TURMA;SIGLA_SALA;DESC_DISCIPLINA\r\n";
    for (int r = 0; r < horarios.rowCount(); ++r)
        lines += grid()->index(r, 6).data().toString().toLatin1() + ';' + grid()->index(r, 5).data().toString().toLatin1()
                 + ';' + grid()->index(r, 2).data().toString().toLatin1() + "\r\n";
    QCOMPARE(fileBytes(csv), lines);

    // U+FEFF and U+FFFD are not in Windows-1252: the dialog asks, and in UTF-8 every name
    // arrives as the grid shows it, the leading U+FEFF included.
    boxes_->clear();
    boxes_->answer(QMessageBox::Yes);
    exportar(1, {u"NOME_PESSOA"_s}, u"hostil"_s, u".CSV"_s);
    QCOMPARE(boxes_->boxes().first().icon, QMessageBox::Question);
    QByteArray utf8 = "\xEF\xBB\xBFNOME_PESSOA\r\n";
    for (int r = 0; r < horarios.rowCount(); ++r)
        utf8 += grid()->index(r, 1).data().toString().toUtf8() + "\r\n";
    QCOMPARE(fileBytes(csv), utf8);
    QVERIFY(
        utf8.contains("\r\n\xEF\xBB\xBF"
                      "Ana Souza\r\n"));
}

void HostileContentTest::conversionErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("shown");  // the error box's text at "Consultar", "" for none
    QTest::addColumn<int>("rows");
    const auto weekday = [](const char* value) {
        return QStringLiteral(
                   "UPDATE HORARIOS_PAUTAS SET DIA_SEM = %1 WHERE COD_PAUTA = 704;"
                   "UPDATE HORARIOS_PROFESSORES SET DIA_SEM = %1 WHERE COD_PAUTA = 704;")
            .arg(QString::fromUtf8(value));
    };
    QTest::newRow("text in an integer column") << weekday("'abc'") << "'abc' is not a valid integer value." << 0;
    QTest::newRow("real out of range in an integer column")
        << weekday("1e300") << "'1e+300' is not a valid integer value." << 0;
    QTest::newRow("integer past 64 bits, held as a real")
        << weekday("'99999999999999999999'") << "'1e+20' is not a valid integer value." << 0;
    QTest::newRow("1 MB text in an integer column")
        << weekday("'x' || hex(zeroblob(524288))") << u"'x"_s + QString(boxTextLength - 2, u'0') + QChar(0x2026) << 0;
    QTest::newRow("NULL in key columns") << "UPDATE HORARIOS_PAUTAS SET COD_SALA = NULL WHERE COD_PAUTA = 704;"
                                            "UPDATE TURMAS SET COD_TURNO = NULL WHERE COD_TURMA = 500;"
                                            "UPDATE PROFESSORES SET COD_DEPARTAMENTO = NULL WHERE COD_PROFESSOR = 1001;"
                                         << "" << 4;  // the lesson without a room is not joined
}

// A value that the field cannot hold ends "Consultar" with the field's conversion error,
// never with a made-up number; the next "Consultar" on good data shows its rows.
void HostileContentTest::conversionErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, shown);
    QFETCH(int, rows);
    start(sql.toUtf8().constData());
    consult();
    QCOMPARE(boxes_->texts(), shown.isEmpty() ? QStringList{} : QStringList{shown});
    QCOMPARE(grid()->rowCount(), rows);
    if (shown.isEmpty())
        return;
    QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());
    exec(path_,
         "UPDATE HORARIOS_PAUTAS SET DIA_SEM = 7 WHERE COD_PAUTA = 704;"
         "UPDATE HORARIOS_PROFESSORES SET DIA_SEM = 7 WHERE COD_PAUTA = 704;");
    boxes_->clear();
    consult();
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(grid()->rowCount(), 5);
}

void HostileContentTest::fileChangesWhileRunning_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");  // part of the box's text; "" when the rows still come
    QTest::addColumn<bool>("recovers");  // the rows come again once the file is whole
    QTest::newRow("deleted") << "delete"
                             << "" << true;
    QTest::newRow("replaced by another file") << "replace"
                                              << "" << true;
    // SQLite keeps the empty schema it read: the connection answers "no such table" from then on.
    QTest::newRow("truncated to nothing") << "empty"
                                          << "no such table" << false;
    QTest::newRow("truncated in the middle") << "half"
                                             << "malformed" << true;
    QTest::newRow("overwritten with text") << "text"
                                           << "not a database" << true;
    QTest::newRow("locked by a writer") << "lock"
                                        << "locked" << true;
}

// The database file changes between two "Consultar": each gives its rows or a message,
// and once the file is whole again "Consultar" shows the rows.
void HostileContentTest::fileChangesWhileRunning()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(bool, recovers);
    start();
    consult();
    const QStringList before = cellsOf(grid());
    QCOMPARE(before.size(), 5);
    QFile file(path_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    sqlite3* writer = nullptr;
    const auto overwrite = [&](const QByteArray& with) {
        QFile f(path_);
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(with);
    };
    if (change == u"delete"_s) {
        QVERIFY(QFile::remove(path_));
    } else if (change == u"replace"_s) {
        const QString other = dir_->filePath(u"other.sqlite"_s);
        SchoolFixture::write(other);
        exec(other, "DELETE FROM HORARIOS_PROFESSORES;");
        QVERIFY(std::rename(other.toUtf8().constData(), path_.toUtf8().constData()) == 0);
    } else if (change == u"empty"_s) {
        overwrite({});
    } else if (change == u"half"_s) {
        overwrite(bytes.left(bytes.size() / 2));
    } else if (change == u"text"_s) {
        overwrite(QByteArray(bytes.size(), 'x'));
    } else {
        QCOMPARE(sqlite3_open(path_.toUtf8().constData(), &writer), SQLITE_OK);
        QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    boxes_->clear();
    consult();
    if (message.isEmpty()) {
        // The open file stays readable: the window goes on with the rows it had.
        QCOMPARE(boxes_->texts(), QStringList{});
        QCOMPARE(cellsOf(grid()), before);
        return;
    }
    // The campus close-up and "Consultar" each end with the database's message.
    QVERIFY(!boxes_->texts().isEmpty());
    for (const QString& text : boxes_->texts())
        QVERIFY2(text.contains(message), qPrintable(text));
    QCOMPARE(grid()->rowCount(), 0);

    if (writer) {
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    } else {
        overwrite(bytes);
    }
    boxes_->clear();
    consult();
    if (!recovers) {
        QVERIFY(!boxes_->texts().isEmpty());
        QCOMPARE(grid()->rowCount(), 0);
        return;
    }
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(cellsOf(grid()), before);
}

void HostileContentTest::notADatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a text file") << "text"
                                 << "not a database";
    QTest::newRow("an empty file") << "empty"
                                   << "no such table";
    QTest::newRow("a folder") << "folder"
                              << "Data Source";
}

// A Data Source that is not a database: a message at start-up; the window opens and goes on.
void HostileContentTest::notADatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    if (kind == u"folder"_s) {
        QVERIFY(QDir().mkpath(path_));
    } else {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == u"text"_s)
            file.write("[General]\nnot a database\n");
    }
    p_ = std::make_unique<WindowProbe>(u"Provider=SQLite;Data Source="_s + path_);
    QCOMPARE(boxes_->texts().size(), 1);
    QVERIFY2(boxes_->texts().first().contains(message), qPrintable(boxes_->texts().first()));
    QCOMPARE(boxes_->boxes().first().icon, QMessageBox::Critical);
    boxes_->clear();
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(0);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
    QCOMPARE(boxes_->texts().size(), 1);
    QCOMPARE(grid()->rowCount(), 0);
}

// 'abc' as a department code: the department list does not open, the window says why and goes on.
void HostileContentTest::textInAKeyColumn()
{
    start("UPDATE uo_departamentos SET COD_DEPARTAMENTO = 'abc' WHERE COD_DEPARTAMENTO = 60;");
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    QCOMPARE(boxes_->texts(), QStringList{u"'abc' is not a valid integer value."_s});
    QVERIFY(!p_->dataset(u"ADOQryDepartamentos"_s).isOpen());
    boxes_->clear();
    consult();
    QCOMPARE(grid()->rowCount(), 5);
}

void HostileContentTest::textKeyInTheCampusList_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("boxes");  // the first time
    QTest::addColumn<int>("boxesAgain");  // the second time (a box unchecked again)
    QTest::newRow("campus list closed up") << "DBLookupComboBoxUnidades" << 1 << 1;
    QTest::newRow("department") << "CheckBoxDepartamento" << 1 << 1;
    QTest::newRow("course") << "CheckBoxCurso" << 1 << 0;
    QTest::newRow("teacher") << "CheckBoxProfessor" << 0 << 0;
    QTest::newRow("discipline") << "CheckBoxDisciplina" << 1 << 0;
    QTest::newRow("class") << "CheckBoxTurma" << 1 << 1;
    QTest::newRow("room") << "CheckBoxSala" << 0 << 0;
    QTest::newRow("year") << "EditAno" << 1 << 1;
    QTest::newRow("semester") << "EditSemestre" << 1 << 1;
    QTest::newRow("Consultar") << "SpeedButton4" << 1 << 1;
}

// A text key in the campus list fails start-up's campus list; after it each user action
// shows at most one box, with real modal boxes, whose own event loops could run more handlers.
void HostileContentTest::textKeyInTheCampusList()
{
    QFETCH(QString, action);
    QFETCH(int, boxes);
    QFETCH(int, boxesAgain);
    start(
        "CREATE TABLE campi AS SELECT * FROM instituicoes; DROP TABLE instituicoes;"
        "CREATE TABLE instituicoes (COD_INSTITUICAO, DESC_INSTITUICAO VARCHAR(50));"
        "INSERT INTO instituicoes SELECT * FROM campi; INSERT INTO instituicoes VALUES ('abc', 'Campus Texto');");
    QCOMPARE(boxes_->texts(), QStringList{u"'abc' is not a valid integer value."_s});
    boxes_.reset();
    QStringList shown;
    QTimer closer;
    closer.setInterval(5);
    connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    closer.start();
    p_->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p_->window.get()));
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(0);
    const QString closed = u"ADOUnidades: Cannot perform this operation on a closed dataset."_s;
    for (const int expected : {boxes, boxesAgain}) {
        if (action == u"DBLookupComboBoxUnidades"_s)
            p_->dismiss(action);
        else
            QTest::mouseClick(p_->window->findChild<QWidget*>(action), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(shown, QStringList(QList<QString>(expected, closed)));
        shown.clear();
    }
}

// A 1 MB room name in a list whose column declares no size: the list opens and drops down,
// the room is chosen and filters the timetable (measured: the drop-down opens in about 0.9 s).
void HostileContentTest::megabyteInAList()
{
    start(
        "DROP TABLE SALAS;"
        "CREATE TABLE SALAS (COD_SALA INTEGER PRIMARY KEY, SIGLA_SALA TEXT, COD_INSTITUICAO INTEGER NOT NULL);"
        "INSERT INTO SALAS VALUES (600, 'S-' || hex(zeroblob(524288)), 2), (601, 'LAB-2', 2);");
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    p_->box(u"CheckBoxSala"_s)->click();
    LookupComboBox* salas = p_->combo(u"DBLookupComboBoxSalas"_s);
    salas->showPopup();
    salas->hidePopup();
    p_->choose(u"DBLookupComboBoxSalas"_s, u"600"_s);
    QCOMPARE(salas->currentText(), u"S-"_s + QString(1 << 20, u'0'));
    consult();
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(grid()->rowCount(), 3);  // the three lessons in room 600
    QCOMPARE(grid()->index(0, 5).data().toString(), salas->currentText().left(10));  // SIGLA_SALA text(10)
}

QTEST_MAIN(HostileContentTest)
#include "tst_hostile.moc"
