/*
 * Exercises the CSV export at three levels: whole files through CsvWriter::write(), single values
 * through putValue(), and the character conversion through Windows1252::append(). The file tests
 * let an ExportFixture supply the dataset, write into a temporary folder, then compare the exact
 * bytes and often the folder's entries, so that a leftover working file is noticed. For exports
 * that fail, they also check the error text and that an earlier file survived. One test has Python
 * read the file back, as a judge that shares no code with the writer.
 */
#include "CsvWriter.h"
#include "Error.h"
#include "ExportFixture.h"
#include "ExportProgress.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Records what a writer does with the progress bar.
class ProgressRecorder : public ExportProgress {
public:
    void setMaximum(int maximum) override { maximum_ = maximum; }
    void setPosition(int position) override { positions_.append(position); }
    // Before the first setPosition() the bar stands at 0.
    int position() const override { return positions_.isEmpty() ? 0 : positions_.back(); }
    // -1 means that setMaximum() was never called, which emptyDataset() needs to tell from a
    // maximum of 0.
    int maximum_ = -1;
    QList<int> positions_;
};

// Five fields of the timetable with the room last, so the second lesson's missing room falls at
// the end of its line.
const QStringList workedExample = {u"NOME_PESSOA"_s, u"DIA_SEM"_s, u"HORA_INICIO"_s, u"HORA_FINAL"_s, u"SIGLA_SALA"_s};

QStringList folderEntries(const QString& path)
{
    // Hidden entries and folders are included, so a working file whose name begins with a dot is
    // seen too.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A small tmpfs mounted for one test, unmounted at the end.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const char* size)
    {
        // execute() gives the exit code, or a negative number when mount cannot be started.
        // Anything but 0 leaves mounted_ false, and the test then skips the cases that need the
        // mount.
        mounted_ = QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=%1"_s.arg(QLatin1String(size)),
                                                  u"tmpfs"_s, dir_.path()})
                   == 0;
    }
    // This body runs before dir_ is destroyed, so the file system is unmounted before the folder
    // beneath it is removed.
    ~SmallTmpfs()
    {
        if (mounted_)
            QProcess::execute(u"umount"_s, {dir_.path()});
    }
    bool mounted() const { return mounted_; }
    // Remounting keeps the files, so one written earlier can still be read afterwards.
    bool remountReadOnly() const { return QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro"_s, dir_.path()}) == 0; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace

// Each test builds its own fixture and folder where it needs them, so the tests share no state and
// may run in any order.
class TestCsvWriter : public QObject {
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void quoting_data();
    void quoting();
    void everyLengthAndPlace();
    void encoding_data();
    void encoding();
    void unencodable_data();
    void unencodable();
    void repeatedValues();
    void walkAndProgress();
    void emptyDataset();
    void closedDataset();
    void existingFileReplaced();
    void fileErrors_data();
    void fileErrors();
    void readBackByPython_data();
    void readBackByPython();
    void utf8Values_data();
    void utf8Values();
};

void TestCsvWriter::bytes_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("expected");

    // The second lesson has no room: its line ends with the separator and nothing after it, so it
    // has as many columns as the others.
    QTest::newRow("worked example") << workedExample << ";"
                                    << QByteArray(
                                           "NOME_PESSOA;DIA_SEM;HORA_INICIO;HORA_FINAL;SIGLA_SALA\r\n"
                                           "PROFESSOR UM;2;07:00:00;07:50:00;B-12\r\n"
                                           "PROFESSOR DOIS;5;19:00:00;19:50:00;\r\n");
    QTest::newRow("one field") << QStringList{u"NOME_PESSOA"_s} << ";"
                               << QByteArray("NOME_PESSOA\r\nPROFESSOR UM\r\nPROFESSOR DOIS\r\n");
    // With an empty separator the values simply join: "PROFESSOR UM" and 2 become "PROFESSOR UM2".
    QTest::newRow("empty separator") << QStringList{u"NOME_PESSOA"_s, u"DIA_SEM"_s} << ""
                                     << QByteArray("NOME_PESSOADIA_SEM\r\nPROFESSOR UM2\r\nPROFESSOR DOIS5\r\n");
    QTest::newRow("several characters") << QStringList{u"NOME_PESSOA"_s, u"DIA_SEM"_s, u"COD_TURNO"_s} << " | "
                                        << QByteArray(
                                               "NOME_PESSOA | DIA_SEM | COD_TURNO\r\n"
                                               "PROFESSOR UM | 2 | M\r\nPROFESSOR DOIS | 5 | N\r\n");
    QTest::newRow("order of the list, null first") << QStringList{u"SIGLA_SALA"_s, u"NOME_PESSOA"_s} << ";"
                                                   << QByteArray(
                                                          "SIGLA_SALA;NOME_PESSOA\r\nB-12;PROFESSOR UM\r\n"
                                                          ";PROFESSOR DOIS\r\n");
    // A null in the middle leaves two separators side by side. The accented letters are one byte
    // each in the file, C1 and CD, not the two of UTF-8.
    QTest::newRow("null between, accents") << QStringList{u"DESC_DISCIPLINA"_s, u"SIGLA_SALA"_s, u"ANO_LET"_s} << ","
                                           << QByteArray(
                                                  "DESC_DISCIPLINA,SIGLA_SALA,ANO_LET\r\n"
                                                  "MATEM\xC1TICA,B-12,2026\r\nF\xCDSICA,,2026\r\n");
}

void TestCsvWriter::bytes()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, separator);
    QFETCH(QByteArray, expected);
    ExportFixture fixture;
    fixture.horarios().open();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"horarios.CSV"_s);
    ProgressRecorder progress;
    CsvWriter(separator).write(fixture.horarios(), chosen(fixture.horarios(), fields), path, progress);
    QCOMPARE(fileBytes(path), expected);
    // The finished file has to be alone in the folder, with no working file beside it.
    QCOMPARE(folderEntries(dir.path()), QStringList{u"horarios.CSV"_s});
}

// One value in a one-field file: quoted exactly when it holds the separator, a quote, CR or LF.
void TestCsvWriter::quoting_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("separator") << QByteArray("B-12; B-13") << ";" << QByteArray("\"B-12; B-13\"");
    // What matters is the separator in use: a semicolon is an ordinary character when values are
    // parted by commas.
    QTest::newRow("other separator's character") << QByteArray("a;b") << "," << QByteArray("a;b");
    // The inner quotes are doubled and the whole is wrapped, so the line ends in three quotes: two
    // for the one after "mestre" and one that closes the value.
    QTest::newRow("quote") << QByteArray("o \"mestre\"") << ";" << QByteArray("\"o \"\"mestre\"\"\"");
    QTest::newRow("CR LF") << QByteArray("linha 1\r\nlinha 2") << ";" << QByteArray("\"linha 1\r\nlinha 2\"");
    QTest::newRow("LF alone") << QByteArray("fim\n") << ";" << QByteArray("\"fim\n\"");
    QTest::newRow("CR alone") << QByteArray("\r") << ";" << QByteArray("\"\r\"");
    QTest::newRow("empty separator, comma") << QByteArray("a,b;c") << "" << QByteArray("a,b;c");
    // A value of one quote becomes four: the opening one, the doubled pair and the closing one.
    // This holds even when there is no separator.
    QTest::newRow("empty separator, quote") << QByteArray("\"") << "" << QByteArray("\"\"\"\"");
    // A separator of several characters calls for quotes only when it occurs whole; the next row
    // has just half of it and stays bare.
    QTest::newRow("several characters, whole") << QByteArray("a||b") << "||" << QByteArray("\"a||b\"");
    QTest::newRow("several characters, part") << QByteArray("a|b") << "||" << QByteArray("a|b");
    // The separator is matched although it is two bytes in the value and one in the file. The
    // literals are split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    QTest::newRow("accented separator") << QByteArray(
        "a\xC2\xA7"
        "b") << "\u00A7"
                                        << QByteArray(
                                               "\"a\xA7"
                                               "b\"");
    QTest::newRow("quoted and encoded") << QByteArray("S\xC3\xA3o \"Jo\xC3\xA3o\"") << ";"
                                        << QByteArray("\"S\xE3o \"\"Jo\xE3o\"\"\"");
    QTest::newRow("blanks kept") << QByteArray("  x  ") << ";" << QByteArray("  x  ");
    // Null and empty text both write nothing, not even a pair of quotes, so the file does not tell
    // them apart.
    QTest::newRow("null") << QByteArray() << ";" << QByteArray("");
    QTest::newRow("empty text") << QByteArray("") << ";" << QByteArray("");
}

void TestCsvWriter::quoting()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, separator);
    QFETCH(QByteArray, written);
    ExportFixture fixture;
    const auto dataset = fixture.single(value);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"v.CSV"_s);
    ProgressRecorder progress;
    // The entry is given by hand: position 0 is the only field of the dataset that single()
    // returns.
    CsvWriter(separator).write(*dataset, {{u"texto"_s, 0}}, path, progress);
    QCOMPARE(fileBytes(path), "texto\r\n" + written + "\r\n");
}

// Values of every length up to 24 bytes with one byte that matters at every place: the
// value is quoted or encoded exactly as it would be byte by byte.
void TestCsvWriter::everyLengthAndPlace()
{
    const CsvWriter writer(u";"_s);
    // One special character as it goes in and as it has to come out, and whether its presence puts
    // quotes around the whole value. The accented e and the euro sign are changed in encoding but
    // need no quotes.
    struct Mark {
        QByteArray utf8;
        QByteArray written;  // in Windows-1252, doubled where a quote
        bool quotes;
    };
    const Mark marks[] = {{"\"", "\"\"", true},        {";", ";", true},
                          {"\n", "\n", true},          {"\r", "\r", true},
                          {"\xC3\xA9", "\xE9", false}, {"\xE2\x82\xAC", "\x80", false}};
    // The lengths pass 8 and 16, so a routine that handles several bytes at a time would meet the
    // mark at the start, inside and at the end of its blocks, and in the remainder.
    for (int length = 0; length <= 24; ++length) {
        for (const Mark& mark : marks) {
            for (int place = 0; place <= length; ++place) {
                // For length 2, place 1 and the mark ";" the value is "a;b", and the expected
                // output is the same three characters within quotes.
                const QByteArray value = QByteArray(place, 'a') + mark.utf8 + QByteArray(length - place, 'b');
                QByteArray expected = QByteArray(place, 'a') + mark.written + QByteArray(length - place, 'b');
                if (mark.quotes)
                    expected = '"' + expected + '"';
                // The caller supplies the memory, and room() has to allow for the worst case: a
                // value of one quote already needs four bytes.
                std::string out(CsvWriter::room(std::size_t(value.size())), '\0');
                char32_t bad = 0;
                // The return value points just past the last byte written, so its distance from
                // the start is the length. Null would mean that a character could not be encoded.
                const char* end = writer.putValue(out.data(), std::string_view(value.constData(), std::size_t(value.size())),
                                                  bad);
                QVERIFY(end);
                QCOMPARE(QByteArray(out.data(), int(end - out.data())), expected);
            }
            std::string out(CsvWriter::room(std::size_t(length)), '\0');
            char32_t bad = 0;
            const QByteArray plain(length, 'p');
            // Without a mark the value has to come out with its length and bytes unchanged, and no
            // quotes.
            QCOMPARE(writer.putValue(out.data(), std::string_view(plain.constData(), std::size_t(length)), bad) - out.data(),
                     std::ptrdiff_t(length));
            QCOMPARE(QByteArray(out.data(), length), plain);
        }
    }
}

void TestCsvWriter::encoding_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("windows1252");

    QTest::newRow("ASCII") << QByteArray("PROFESSOR UM 07:00") << QByteArray("PROFESSOR UM 07:00");
    QTest::newRow("Latin-1 letters") << QByteArray(
        "Jo\xC3\xA3o Ara\xC3\xBAjo \xC3\x87"
        "A\xC3\x87\xC3\x83O")
                                     << QByteArray(
                                            "Jo\xE3o Ara\xFAjo \xC7"
                                            "A\xC7\xC3O");
    // U+00A0 and U+00FF are the ends of the range in which Windows-1252 has the same numbers as
    // Unicode, so C2 A0 becomes A0 and C3 BF becomes FF.
    QTest::newRow("upper half ends") << QByteArray("\xC2\xA0\xC3\xBF") << QByteArray("\xA0\xFF");
    // These sit between 80 and 9F, where the byte is not the code point: the euro sign is U+20AC
    // but byte 80. They need a table and not a cut to the low byte.
    QTest::newRow("euro, dashes, quotes") << QByteArray("\xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x94 \xE2\x80\x9C\xE2\x80\x9D")
                                          << QByteArray("\x80 \x96 \x97 \x93\x94");
    QTest::newRow("S caron, Y diaeresis, trade mark")
        << QByteArray("\xC5\xA0\xC5\xB8\xE2\x84\xA2") << QByteArray("\x8A\x9F\x99");
}

void TestCsvWriter::encoding()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, windows1252);
    std::string out;
    // A result that tests false means that every character could be encoded.
    QVERIFY(!Windows1252::append(out, std::string_view(utf8.constData(), std::size_t(utf8.size()))));
    QCOMPARE(QByteArray::fromStdString(out), windows1252);
}

// A character outside Windows-1252 stops the export with the character and the field named;
// nothing is written and the earlier file stays.
void TestCsvWriter::unencodable_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("error");

    // Record 4 because the fixture has two lessons of its own and "ANA" is the third. Records are
    // counted from 1 in the message.
    QTest::newRow("Greek omega") << QByteArray("\xCE\xA9MEGA") << ";"
                                 << ""
                                 << "O campo NOME_PESSOA do registro 4 contém o caractere \"Ω\" (U+03A9), que a "
                                    "codificação Windows-1252 não comporta. Nada foi gravado.";
    QTest::newRow("emoji") << QByteArray("A \xF0\x9F\x98\x80") << ";"
                           << ""
                           << "O campo NOME_PESSOA do registro 4 contém o caractere \"😀\" (U+1F600), que a "
                              "codificação Windows-1252 não comporta. Nada foi gravado.";
    // U+0081 is one of the few code points below U+0100 that Windows-1252 has no byte for.
    QTest::newRow("C1 control") << QByteArray("\xC2\x81") << ";"
                                << ""
                                << "O campo NOME_PESSOA do registro 4 contém o caractere \"\u0081\" (U+0081), que a "
                                   "codificação Windows-1252 não comporta. Nada foi gravado.";
    // Bytes that do not form UTF-8 are read as U+FFFD, and the message names that character and
    // not the byte found.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("\xE9t\xE9") << ";"
                                              << ""
                                              << "O campo NOME_PESSOA do registro 4 contém o caractere \"\uFFFD\" "
                                                 "(U+FFFD), que a codificação Windows-1252 não comporta. Nada foi gravado.";
    // The names in this row can all be encoded, so the error comes from the header alone; the
    // message speaks of the field's name and gives no record.
    QTest::newRow("display label") << QByteArray("ANA") << ";"
                                   << "Nome \u2192 pessoa"
                                   << "O nome do campo Nome → pessoa contém o caractere \"→\" (U+2192), que a "
                                      "codificação Windows-1252 não comporta. Nada foi gravado.";
    // The separator is checked as well, with a message of its own.
    QTest::newRow("separator") << QByteArray("ANA") << "\u2192"
                               << ""
                               << "O separador de colunas contém o caractere \"→\" (U+2192), que a codificação "
                                  "Windows-1252 não comporta. Nada foi gravado.";
}

void TestCsvWriter::unencodable()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, separator);
    QFETCH(QString, label);
    QFETCH(QString, error);
    ExportFixture fixture;
    // "ANA" comes first so that good records precede the bad one: the export has to stop midway
    // and still leave no trace.
    fixture.addLessons({QByteArray("ANA"), name, QByteArray("ZECA")});
    fixture.horarios().open();
    // Field 0 is NOME_PESSOA, the first column of the fixture's statement. An empty label in the
    // data row means that the field keeps its own.
    if (!label.isEmpty())
        fixture.horarios().field(0).setDisplayLabel(label);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"horarios.CSV"_s);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\r\n");
    earlier.close();
    ProgressRecorder progress;
    try {
        CsvWriter(separator).write(fixture.horarios(), chosen(fixture.horarios(), workedExample), path, progress);
        QFAIL("no error");
    } catch (const Error& e) {
        // The whole sentence is compared, so a change of wording in the writer needs the same
        // change in the data rows.
        QCOMPARE(e.text(), error);
    }
    QCOMPARE(fileBytes(path), QByteArray("earlier\r\n"));
    QCOMPARE(folderEntries(dir.path()), QStringList{u"horarios.CSV"_s});
}

// A value like the one above it in its column is written as that one was; one that differs
// (by a byte, a letter more or less) is written anew.
void TestCsvWriter::repeatedValues()
{
    ExportFixture fixture;
    // The names go through the cases in turn: the same again, one byte longer and now in need of
    // quotes, one letter shorter, the same length with another last letter, a value that was seen
    // before but not directly above, and an empty one. The split literal keeps the "A" from being
    // read as part of the hex escape.
    fixture.addLessons({"JO\xC3\x83O", "JO\xC3\x83O", "JO\xC3\x83O;", "JO\xC3\x83O;", "JO\xC3\x83", "JO\xC3\x83O",
                        "JO\xC3\x83"
                        "A",
                        "ANA", "ANA", "JO\xC3\x83O", ""});
    Dataset& horarios = fixture.horarios();
    horarios.open();
    QTemporaryDir dir;
    ProgressRecorder progress;
    CsvWriter(u";"_s).write(horarios, chosen(horarios, {u"NOME_PESSOA"_s, u"COD_TURNO"_s}), dir.filePath(u"r.CSV"_s),
                            progress);
    // The second column repeats M from the third record on, after N stood above it once, so both
    // columns change and repeat at different records.
    QCOMPARE(fileBytes(dir.filePath(u"r.CSV"_s)),
             QByteArray("NOME_PESSOA;COD_TURNO\r\nPROFESSOR UM;M\r\nPROFESSOR DOIS;N\r\n"
                        "JO\xC3O;M\r\nJO\xC3O;M\r\n\"JO\xC3O;\";M\r\n\"JO\xC3O;\";M\r\nJO\xC3;M\r\nJO\xC3O;M\r\n"
                        "JO\xC3"
                        "A;M\r\nANA;M\r\nANA;M\r\nJO\xC3O;M\r\n;M\r\n"));
}

// The bar's maximum is the record count, its position the counter (2 for the first record);
// the dataset ends on its last record.
void TestCsvWriter::walkAndProgress()
{
    ExportFixture fixture;
    fixture.addLessons({"TRES", "QUATRO"});
    Dataset& horarios = fixture.horarios();
    horarios.open();
    // Moves away from the first record, so the export has to go back to the start by itself to
    // write all four.
    horarios.moveTo(2);
    QTemporaryDir dir;
    ProgressRecorder progress;
    CsvWriter(u";"_s).write(horarios, chosen(horarios, {u"NOME_PESSOA"_s}), dir.filePath(u"h.CSV"_s), progress);
    QCOMPARE(progress.maximum_, 4);
    // Two fixed and two added lessons make four records. The position starts at 2 and so ends at
    // 5, one past the maximum.
    QCOMPARE(progress.positions_, (QList<int>{2, 3, 4, 5}));
    // Record numbers count from 0, so 3 is the fourth and last record.
    QCOMPARE(horarios.recNo(), 3);
    QCOMPARE(fileBytes(dir.filePath(u"h.CSV"_s)),
             QByteArray("NOME_PESSOA\r\nPROFESSOR UM\r\nPROFESSOR DOIS\r\nTRES\r\nQUATRO\r\n"));
}

void TestCsvWriter::emptyDataset()
{
    ExportFixture fixture;
    Dataset empty(u"ADOVazio"_s, &fixture.connection());
    // "WHERE 0" is never true: the result has its two columns but no rows.
    empty.setSql({u"SELECT NOME_PESSOA, SIGLA_SALA FROM horarios WHERE 0"_s});
    empty.open();
    empty.field(0).setDisplayLabel(u"Professor"_s);
    QTemporaryDir dir;
    ProgressRecorder progress;
    // The header names come from the fields (display label, else name), not from the entries.
    CsvWriter(u";"_s).write(empty, {{u"x"_s, 1}, {u"y"_s, 0}}, dir.filePath(u"v.CSV"_s), progress);
    // The entries point to field 1 and then field 0, so SIGLA_SALA comes first, and their names
    // "x" and "y" do not appear. Without records the header is still written.
    QCOMPARE(fileBytes(dir.filePath(u"v.CSV"_s)), QByteArray("SIGLA_SALA;Professor\r\n"));
    // The maximum is set even though there is nothing to count; had it been left alone, the
    // recorder would still show -1.
    QCOMPARE(progress.maximum_, 0);
    QVERIFY(progress.positions_.isEmpty());
}

// A closed dataset: the dataset layer's error, no file left behind, an earlier file untouched.
void TestCsvWriter::closedDataset()
{
    ExportFixture fixture;
    QTemporaryDir dir;
    ProgressRecorder progress;
    const QString fresh = dir.filePath(u"novo.CSV"_s);
    const QString existing = dir.filePath(u"antigo.CSV"_s);
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    f.close();
    // The same failure is tried on a path without a file and on one with a file: the first must
    // stay absent, the second unchanged.
    for (const QString& path : {fresh, existing}) {
        try {
            CsvWriter(u";"_s).write(fixture.horarios(), chosen(fixture.horarios(), workedExample), path, progress);
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.text(), u"ADOQryHorarios: Cannot perform this operation on a closed dataset"_s);
        }
    }
    QCOMPARE(folderEntries(dir.path()), QStringList{u"antigo.CSV"_s});
    QCOMPARE(fileBytes(existing), QByteArray("antigo"));
}

void TestCsvWriter::existingFileReplaced()
{
    ExportFixture fixture;
    fixture.horarios().open();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"h.CSV"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Far longer than the new content, so anything left of the old file after the export would
    // show at its end.
    f.write(QByteArray(100000, 'x'));
    f.close();
    ProgressRecorder progress;
    CsvWriter(u";"_s).write(fixture.horarios(), chosen(fixture.horarios(), {u"COD_TURNO"_s}), path, progress);
    QCOMPARE(fileBytes(path), QByteArray("COD_TURNO\r\nM\r\nN\r\n"));
    QCOMPARE(folderEntries(dir.path()), QStringList{u"h.CSV"_s});
}

// Real file errors; each leaves the earlier file as it was and no temporary file.
void TestCsvWriter::fileErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("read-only folder") << "read-only"
                                      << "File access denied";
    QTest::newRow("missing folder") << "missing"
                                    << "Invalid filename";
    QTest::newRow("full disk") << "full"
                               << "Disk full";
    QTest::newRow("a folder of that name") << "folder"
                                           << "File access denied";
}

void TestCsvWriter::fileErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    ExportFixture fixture;
    // Each name has 54 bytes, so 3000 of them come to 162000 bytes before any other column, well
    // over the 64 KiB of the small disk.
    std::vector<QByteArray> many(3000, QByteArray("PROFESSOR COM UM NOME BEM COMPRIDO PARA ENCHER O DISCO"));
    fixture.addLessons(many);
    fixture.horarios().open();

    QTemporaryDir plain;
    // A real mount is used because permission bits do not hold back root, which mounting needs.
    // The cases of the missing folder and the folder in the file's place work in the plain folder
    // and run without it.
    SmallTmpfs tmpfs(kind == u"full"_s ? "64k" : "1m");
    QString folder = plain.path();
    if (kind == u"read-only"_s || kind == u"full"_s) {
        if (!tmpfs.mounted())
            QSKIP("mounting a small tmpfs is not permitted here (needs root and mount rights)");
        folder = tmpfs.path();
    }
    const QString earlier = QDir(folder).filePath(u"horarios.CSV"_s);
    // Written while the disk is still writable; the remount to read-only comes only after this.
    QFile f(earlier);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("earlier\r\n");
    f.close();
    QString target = earlier;
    if (kind == u"read-only"_s)
        QVERIFY(tmpfs.remountReadOnly());
    if (kind == u"missing"_s)
        target = QDir(folder).filePath(u"falta/horarios.CSV"_s);
    if (kind == u"folder"_s) {
        QVERIFY(QDir(folder).mkdir(u"pasta.CSV"_s));
        // The target's name already belongs to a folder, so no file can take its place.
        target = QDir(folder).filePath(u"pasta.CSV"_s);
    }
    // Listed after all preparations, so that "pasta.CSV" counts as having been there before.
    const QStringList before = folderEntries(folder);
    ProgressRecorder progress;
    try {
        CsvWriter(u";"_s).write(fixture.horarios(), chosen(fixture.horarios(), workedExample), target, progress);
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.text(), error);
    }
    // Checked for every kind, also for those whose target is a different path.
    QCOMPARE(fileBytes(earlier), QByteArray("earlier\r\n"));
    QCOMPARE(folderEntries(folder), before);
}

void TestCsvWriter::readBackByPython_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("more");  // a further name, in UTF-8
    // The first row's extra name is a no-break space, which Windows-1252 can hold. The second
    // mixes characters it cannot hold with a separator and quotes.
    QTest::newRow("Windows-1252") << false << QByteArray("\xC2\xA0");
    QTest::newRow("UTF-8") << true << QByteArray("\xC5\x81UKASZ \xF0\x9F\x8E\xB5; \xCE\xA9 \"x\"");
}

// An independent reader (Python's csv module) reads back what the dataset holds.
void TestCsvWriter::readBackByPython()
{
    QFETCH(bool, utf8);
    QFETCH(QByteArray, more);
    const QString python = u"/usr/bin/python3"_s;
    if (!QFileInfo::exists(python))
        QSKIP("/usr/bin/python3 is not installed");
    ExportFixture fixture;
    // Between them the names hold a separator with quotes, a line break within a value, a
    // character from the range 80 to 9F and an empty text.
    fixture.addLessons({QByteArray("D'\xC3\x81VILA; \"JUCA\""), QByteArray("LINHA 1\r\nLINHA 2"),
                        QByteArray("\xE2\x82\xAC 5"), QByteArray(""), more});
    Dataset& horarios = fixture.horarios();
    horarios.open();
    QStringList all;
    for (int i = 0; i < horarios.fieldCount(); ++i)
        all << horarios.field(i).fieldName();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"h.CSV"_s);
    ProgressRecorder progress;
    const auto encoding = utf8 ? CsvWriter::Encoding::Utf8 : CsvWriter::Encoding::Windows1252;
    CsvWriter(u";"_s, encoding).write(horarios, chosen(horarios, all), path, progress);

    // The mark is why Python is told "utf-8-sig", which drops it; with plain "utf-8" it would
    // stick to the first header name.
    QCOMPARE(fileBytes(path).startsWith("\xEF\xBB\xBF"), utf8);  // a byte-order mark for UTF-8 only
    const QJsonArray rows = pythonCsvRows(path, utf8 ? u"utf-8-sig"_s : u"cp1252"_s);
    // One header, two fixed lessons and the five added here. This also catches the empty array
    // that pythonCsvRows() returns when Python fails.
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows, datasetRows(horarios));
}

// In UTF-8 every character is written as it is, quoted as in Windows-1252; bytes that are not
// UTF-8 become U+FFFD.
void TestCsvWriter::utf8Values_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("PROFESSOR UM") << QByteArray("PROFESSOR UM");
    QTest::newRow("outside Windows-1252") << QByteArray("\xC5\x81 \xF0\x9F\x8E\xB5")
                                          << QByteArray("\xC5\x81 \xF0\x9F\x8E\xB5");
    QTest::newRow("quoted") << QByteArray("\xCE\xA9;\"") << QByteArray("\"\xCE\xA9;\"\"\"");
    // Each stray E9 becomes one U+FFFD of three bytes, and the "t" between them is kept.
    QTest::newRow("not UTF-8") << QByteArray("\xE9t\xE9") << QByteArray("\xEF\xBF\xBDt\xEF\xBF\xBD");
    QTest::newRow("not UTF-8, quoted") << QByteArray("\"\xFF\xFF\xFF")
                                       << QByteArray("\"\"\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
    QTest::newRow("U+FFFD itself") << QByteArray("\xEF\xBF\xBD") << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("cut short") << QByteArray("ab\xE2\x82") << QByteArray("ab\xEF\xBF\xBD");
    // A malformed sequence is one U+FFFD for its longest well-formed start; the byte that breaks
    // it is read again.
    const QByteArray fffd("\xEF\xBF\xBD");
    // E2 announces two more bytes, but 41 cannot be one of them: the E2 alone is replaced, and 41
    // is read again as "A".
    QTest::newRow("lead byte at the end, letter after") << QByteArray("\xE2\x41") << fffd + "A";
    QTest::newRow("lead byte, two letters after") << QByteArray("\xE2\x41\x42") << fffd + "AB";
    // E2 82 is a correct beginning of a three-byte character, so both bytes together give a single
    // U+FFFD.
    QTest::newRow("two of three bytes, letter after") << QByteArray("\xE2\x82\x41") << fffd + "A";
    QTest::newRow("three of four bytes, letter after") << QByteArray("\xF0\x9F\x98\x41") << fffd + "A";
    QTest::newRow("four-byte lead at the end") << QByteArray("a\xF4") << "a" + fffd;
    QTest::newRow("lead byte, then a character") << QByteArray("\xE2\xC3\xA9") << fffd + "\xC3\xA9";
    // The quote after the broken lead byte must not be swallowed: it is still doubled and still
    // puts the value in quotes.
    QTest::newRow("lead byte, then a quote") << QByteArray("\xC3\"") << "\"" + fffd + "\"\"\"";
    // After E0 only A0 to BF may follow, so 80 does not continue it, and each of the three bytes
    // is replaced by itself.
    QTest::newRow("overlong") << QByteArray("\xE0\x80\xAF") << fffd + fffd + fffd;
    // ED may be followed by 80 to 9F only, which shuts out the surrogates, so again no two bytes
    // belong together.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << fffd + fffd + fffd;
    // F4 may be followed by 80 to 8F only. With 90 the number would pass U+10FFFF, and the four
    // bytes give four replacements.
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << fffd + fffd + fffd + fffd;
    QTest::newRow("continuation alone") << QByteArray("\x80\x41") << fffd + "A";
    QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF") << QByteArray("\xF4\x8F\xBF\xBF");
}

void TestCsvWriter::utf8Values()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);
    const CsvWriter writer(u";"_s, CsvWriter::Encoding::Utf8);
    // A broken byte grows to three here, so room() has to allow for more than doubled quotes: the
    // quote followed by three FF bytes goes from 4 bytes to 13.
    std::string out(CsvWriter::room(std::size_t(value.size())), '\0');
    char32_t bad = 0;
    const char* end = writer.putValue(out.data(), std::string_view(value.constData(), std::size_t(value.size())), bad);
    QVERIFY(end);
    // putValue() writes the value alone; the byte-order mark belongs to the file and must not
    // appear here.
    QCOMPARE(QByteArray(out.data(), int(end - out.data())), written);
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csv_writer.moc"
