/*
 * Compares SQL text and parsed numbers with expected values, without a window or a database. A
 * timetable statement has 26 fixed lines, the campus line at index 26, one line for each filter
 * that is set, and the order line; the tests count and index lines on that layout. everyFilter
 * supplies the shared filter values, and firstDifference holds whole statements against golden
 * files. Lookup statements are compared as complete lists, and refused input by the exact text of
 * the error.
 */
#include "Error.h"
#include "IntegerText.h"
#include "LookupStatements.h"
#include "SplicedValue.h"
#include "TestSupport.h"
#include "TimetableStatement.h"

#include <QFile>
#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The campus line without its code; the tests append the code they set.
const QString campusLine = u"AND PROFESSORES.COD_INSTITUICAO = "_s;
const QString orderLine = u"ORDER BY PESSOAS.NOME_PESSOA"_s;

TimetableFilters everyFilter()
{
    // The values differ from one another, so a line built from the wrong field shows up. They
    // reappear in optionalLines_data, in everyFilterOn and in the golden file, and have to change
    // together there.
    TimetableFilters f;
    f.campus = u"3"_s;
    f.departments = u"12,15"_s;
    f.weekday = 2;
    f.teacher = u"77"_s;
    f.course = u"8"_s;
    f.discipline = u"-4"_s;
    f.classCode = u"345"_s;
    f.room = u"9"_s;
    f.shift = QLatin1Char('N');
    return f;
}

// The first line where a statement and its golden file in tests/window/golden differ (one
// line of the file a line of the statement; lines 10 and 25 end with a blank), quoted so that
// blanks show; empty when they agree.
QString firstDifference(const QStringList& lines, const QString& golden)
{
    // The build defines the directory as a string literal, which the compiler joins with the
    // slash. A file that cannot be read is returned as a difference, so the test fails with its
    // name and the reason.
    QFile file(QStringLiteral(VELUNDA_GOLDEN_DIR "/") + golden);
    if (!file.open(QIODevice::ReadOnly))
        return u"%1: %2"_s.arg(file.fileName(), file.errorString());
    // The newline that ends the file leaves an empty last element: "a\nb\n" splits into three
    // parts for two lines. One such element is dropped; a further blank line at the end still
    // counts as a line.
    QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    // An index past the end gives (none) without quotes, which no quoted line can equal. A missing
    // line thus differs from an empty one, which shows as ''.
    const auto quoted = [](const QStringList& list, qsizetype i) {
        return i < list.size() ? u"'"_s + list[i] + u"'"_s : u"(none)"_s;
    };
    // Runs to the longer of the two lists, so surplus lines on either side are found as well.
    for (qsizetype i = 0; i < std::max(lines.size(), expected.size()); ++i)
        if (quoted(lines, i) != quoted(expected, i))
            return u"%1, line %2:\n    built: %3\n   golden: %4"_s.arg(golden).arg(i + 1).arg(quoted(lines, i),
                                                                                              quoted(expected, i));
    return QString();
}

}  // namespace

// The functions ending in _data supply the rows for the test of the same name; Qt Test pairs them
// by that name.
class StatementsTest : public QObject {
    Q_OBJECT

private slots:
    void fixedLines();
    void optionalLines_data();
    void optionalLines();
    void everyFilterOn();
    void weekdays_data();
    void weekdays();
    void refusedValues_data();
    void refusedValues();
    void lookupStatements_data();
    void lookupStatements();
    void integerText_data();
    void integerText();
};

void StatementsTest::fixedLines()
{
    // The campus is the one filter that must be set, as an empty code is refused. -1 is the code
    // of the "SELECIONE O CAMPUS" entry and passes as an integer. 26 fixed lines, the campus and
    // the order make 28.
    TimetableFilters f;
    f.campus = u"-1"_s;
    const QStringList lines = buildTimetableStatement(f);
    QCOMPARE(lines.size(), 28);
    QCOMPARE(lines[0], u"select PESSOAS.NOME_PESSOA, PROFESSORES.ID_FUNCIONARIO MATR_SIAPE,"_s);
    QCOMPARE(lines[3], u"Convert(varchar(8), HORARIOS.HORARIO_INICIO,8) HORA_INICIO,"_s);
    QCOMPARE(lines[9], u"DISCIPLINAS.COD_DISCIPLINA "_s);
    QCOMPARE(lines[17], u"and PAUTAS.COD_DISCIPLINA= DISCIPLINAS.COD_DISCIPLINA"_s);
    QCOMPARE(lines[24], u"AND CALENDARIOS.ANO_LET = :ANO "_s);
    QCOMPARE(lines[25], QStringLiteral("AND (CALENDARIOS.PERIODO_LET = :SEMESTRE OR (CALENDARIOS.PERIODO_LET = 1 "
                                       "AND CURSOS.COD_TIPO_CURSO = 1))"));
    QCOMPARE(lines[26], campusLine + u"-1"_s);
    QCOMPARE(lines[27], orderLine);
    // The whole text, character for character.
    const QString difference = firstDifference(lines, u"timetable_no_filter.txt"_s);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void StatementsTest::optionalLines_data()
{
    // The first column names the field to set from everyFilter. A colon after classCode brings a
    // value of its own for that row.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("line");

    QTest::newRow("departments") << "departments"
                                 << "AND PROFESSORES.COD_DEPARTAMENTO IN (12,15)";
    QTest::newRow("weekday") << "weekday"
                             << "AND HORARIOS_PAUTAS.DIA_SEM = 2";
    QTest::newRow("teacher") << "teacher"
                             << "AND PROFESSORES.COD_PROFESSOR = 77";
    QTest::newRow("course") << "course"
                            << "AND CURSOS.COD_CURSO = 8";
    QTest::newRow("discipline, negative") << "discipline"
                                          << "AND DISCIPLINAS.COD_DISCIPLINA = -4";
    QTest::newRow("class, quoted") << "classCode"
                                   << "AND TURMAS.COD_TURMA = '345'";
    // A class code is text and goes between quotes. A quote inside it is doubled, as SQL writes
    // one within a literal: A'1 becomes 'A''1'.
    QTest::newRow("class, quote doubled") << "classCode:A'1"
                                          << "AND TURMAS.COD_TURMA = 'A''1'";
    // All four quotes in the value are doubled, so the literal ends only at the closing quote and
    // the OR stays part of the class code.
    QTest::newRow("class, injection stays a literal") << "classCode:1' OR '1'='1"
                                                      << "AND TURMAS.COD_TURMA = '1'' OR ''1''=''1'";
    QTest::newRow("room") << "room"
                          << "AND HORARIOS_PAUTAS.COD_SALA = 9";
    QTest::newRow("shift N") << "shift"
                             << "AND TURMAS.COD_TURNO = 'N'";
}

void StatementsTest::optionalLines()
{
    QFETCH(QString, filter);
    QFETCH(QString, line);
    TimetableFilters all = everyFilter();
    // section from index 1 takes everything after the first colon, so "classCode:A'1" gives A'1.
    // The name is then cut back to classCode for the comparisons below.
    if (filter.startsWith(QLatin1String("classCode:"))) {
        all.classCode = filter.section(QLatin1Char(':'), 1);
        filter = u"classCode"_s;
    }
    TimetableFilters f;
    // Only the campus and the filter under test are copied, so the statement grows by exactly one
    // line, from 28 to 29, and that line stands between campus and order. A row naming an unknown
    // filter would leave 28 lines and fail the size check.
    f.campus = all.campus;
    if (filter == QLatin1String("departments"))
        f.departments = all.departments;
    if (filter == QLatin1String("weekday"))
        f.weekday = all.weekday;
    if (filter == QLatin1String("teacher"))
        f.teacher = all.teacher;
    if (filter == QLatin1String("course"))
        f.course = all.course;
    if (filter == QLatin1String("discipline"))
        f.discipline = all.discipline;
    if (filter == QLatin1String("classCode"))
        f.classCode = all.classCode;
    if (filter == QLatin1String("room"))
        f.room = all.room;
    if (filter == QLatin1String("shift"))
        f.shift = all.shift;
    const QStringList lines = buildTimetableStatement(f);
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines[26], campusLine + u"3"_s);
    QCOMPARE(lines[27], line);
    QCOMPARE(lines[28], orderLine);
}

void StatementsTest::everyFilterOn()
{
    const QStringList lines = buildTimetableStatement(everyFilter());
    // 26 fixed lines, the campus, eight filters and the order.
    QCOMPARE(lines.size(), 36);
    const QStringList tail = lines.mid(26);
    // The order of the filter lines is fixed as well: lists compare position by position, so two
    // lines changing places would fail.
    QCOMPARE(tail, (QStringList{
                       campusLine + u"3"_s,
                       u"AND PROFESSORES.COD_DEPARTAMENTO IN (12,15)"_s,
                       u"AND HORARIOS_PAUTAS.DIA_SEM = 2"_s,
                       u"AND PROFESSORES.COD_PROFESSOR = 77"_s,
                       u"AND CURSOS.COD_CURSO = 8"_s,
                       u"AND DISCIPLINAS.COD_DISCIPLINA = -4"_s,
                       u"AND TURMAS.COD_TURMA = '345'"_s,
                       u"AND HORARIOS_PAUTAS.COD_SALA = 9"_s,
                       u"AND TURMAS.COD_TURNO = 'N'"_s,
                       orderLine,
                   }));
    // A second call with equal filters must give the same text, so nothing may carry over from one
    // call to the next.
    QCOMPARE(buildTimetableStatement(everyFilter()), lines);
    const QString difference = firstDifference(lines, u"timetable_every_filter.txt"_s);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void StatementsTest::weekdays_data()
{
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QChar>("shift");
    for (int day = 1; day <= 7; ++day)
        for (QChar shift : {QChar(), QChar(u'M'), QChar(u'V'), QChar(u'N')})
            QTest::addRow("day %d shift %s", day, shift.isNull() ? "TODOS" : qPrintable(QString(shift))) << day << shift;
}

void StatementsTest::weekdays()
{
    QFETCH(int, weekday);
    QFETCH(QChar, shift);
    TimetableFilters f;
    f.campus = u"2"_s;
    f.weekday = weekday;
    if (!shift.isNull())
        f.shift = shift;
    const QStringList lines = buildTimetableStatement(f);
    QCOMPARE(lines[27], u"AND HORARIOS_PAUTAS.DIA_SEM = %1"_s.arg(weekday));
    if (shift.isNull()) {
        QCOMPARE(lines.size(), 29);
    } else {
        QCOMPARE(lines.size(), 30);
        QCOMPARE(lines[28], u"AND TURMAS.COD_TURNO = '%1'"_s.arg(shift));
    }
    QCOMPARE(lines.last(), orderLine);
}

void StatementsTest::refusedValues_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");

    // A code is digits with at most a leading minus, and departments are such codes with commas
    // between them. This is stricter than integerFromText, which takes a plus sign and leading
    // blanks. The error repeats the value as it was given, so the blank in ' 8' stays visible.
    QTest::newRow("campus empty") << "campus"
                                  << ""
                                  << "Código inválido para CAMPUS: ''";
    QTest::newRow("teacher injected") << "teacher"
                                      << "1 OR 1=1"
                                      << "Código inválido para PROFESSOR: '1 OR 1=1'";
    QTest::newRow("course blank") << "course"
                                  << " 8"
                                  << "Código inválido para CURSO: ' 8'";
    QTest::newRow("discipline minus only") << "discipline"
                                           << "-"
                                           << "Código inválido para DISCIPLINA: '-'";
    QTest::newRow("room decimal point") << "room"
                                        << "9.5"
                                        << "Código inválido para SALA: '9.5'";
    QTest::newRow("room plus sign") << "room"
                                    << "+9"
                                    << "Código inválido para SALA: '+9'";
    QTest::newRow("departments empty") << "departments"
                                       << ""
                                       << "Código inválido para DEPARTAMENTO: ''";
    QTest::newRow("departments trailing comma") << "departments"
                                                << "12,"
                                                << "Código inválido para DEPARTAMENTO: '12,'";
    QTest::newRow("departments subquery") << "departments"
                                          << "12) OR (1=1"
                                          << "Código inválido para DEPARTAMENTO: '12) OR (1=1'";
}

void StatementsTest::refusedValues()
{
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(QString, error);
    TimetableFilters f;
    // A valid campus keeps the campus from being the cause of the error; only the row that tests
    // the campus replaces it.
    f.campus = u"1"_s;
    if (filter == QLatin1String("campus"))
        f.campus = value;
    if (filter == QLatin1String("teacher"))
        f.teacher = value;
    if (filter == QLatin1String("course"))
        f.course = value;
    if (filter == QLatin1String("discipline"))
        f.discipline = value;
    if (filter == QLatin1String("room"))
        f.room = value;
    if (filter == QLatin1String("departments"))
        f.departments = value;
    // The statement itself is discarded, since only the message of the error matters. The whole
    // text is compared, so the field's name and the quoted value count too.
    QCOMPARE(errorOf([&] { buildTimetableStatement(f); }), error);
}

void StatementsTest::lookupStatements_data()
{
    using namespace LookupStatements;
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<QStringList>("expected");

    // The statements are built here, while the rows are being added, and the test only compares
    // the finished lists. The union adds an entry with code -1, which the order by code puts ahead
    // of positive codes.
    QTest::newRow("campus list") << campusList()
                                 << QStringList{u"select -1 COD_INSTITUICAO, "_s,
                                                u"'SELECIONE O CAMPUS'  DESC_INSTITUICAO "_s,
                                                u"union"_s,
                                                u"select COD_INSTITUICAO, DESC_INSTITUICAO "_s,
                                                u"from instituicoes "_s,
                                                u"ORDER BY COD_INSTITUICAO"_s};
    const QString deptHead = u"select COD_DEPARTAMENTO, DESC_DEPARTAMENTO from uo_departamentos"_s;
    const QString deptWhere = u"WHERE COD_INSTITUICAO = :COD_INSTITUICAO"_s;
    // Campus 1 alone has its departments narrowed to a fixed list. The next two rows show that
    // another campus and the placeholder -1 get no such line.
    QTest::newRow("departments, campus 1")
        << departmentList(u"1"_s)
        << QStringList{deptHead, deptWhere, u"AND COD_DEPARTAMENTO IN (459,460,461,462)"_s, u"ORDER BY DESC_DEPARTAMENTO"_s};
    QTest::newRow("departments, campus 2")
        << departmentList(u"2"_s) << QStringList{deptHead, deptWhere, u"ORDER BY DESC_DEPARTAMENTO"_s};
    QTest::newRow("departments, placeholder")
        << departmentList(u"-1"_s) << QStringList{deptHead, deptWhere, u"ORDER BY DESC_DEPARTAMENTO"_s};
    // Gives the department itself and those whose cod_pai names it, so one level down and no
    // further. Each half of the union has its own parameter name.
    QTest::newRow("sub-departments") << subDepartments()
                                     << QStringList{u"select cod_departamento from uo_departamentos"_s,
                                                    u"where cod_departamento = :COD_DEPARTAMENTO1"_s, u"union"_s,
                                                    u"select cod_departamento from uo_departamentos"_s,
                                                    u"where cod_pai = :COD_DEPARTAMENTO2"_s};
    const QString courseHead = u"SELECT COD_CURSO, DESC_CURSO, DESC_HISTORICO FROM CURSOS"_s;
    // Without a department list the IN line is left out altogether; the next row shows its place
    // between the campus and the order.
    QTest::newRow("courses") << courseList(
        std::nullopt) << QStringList{courseHead, u"WHERE COD_INSTITUICAO = :COD_INSTITUICAO"_s, u"ORDER BY DESC_CURSO"_s};
    QTest::newRow("courses, departments") << courseList(u"12,40,41"_s)
                                          << QStringList{courseHead, u"WHERE COD_INSTITUICAO = :COD_INSTITUICAO"_s,
                                                         u"AND COD_DEPARTAMENTO IN (12,40,41)"_s, u"ORDER BY DESC_CURSO"_s};
    // The two blanks after where are expected text, and so is the missing one after the comma; the
    // comparison is exact.
    const QStringList teacherHead{u"select distinct PROFESSORES.COD_PROFESSOR,PROFESSORES.COD_INSTITUICAO,"_s,
                                  u"PESSOAS.NOME_PESSOA,PROFESSORES.ID_FUNCIONARIO MATR_SIAPE"_s,
                                  u"from PROFESSORES, PESSOAS"_s, u"where  PROFESSORES.COD_PESSOA = PESSOAS.COD_PESSOA"_s};
    QTest::newRow("teachers") << teacherList(std::nullopt) << teacherHead + QStringList{u"order by PESSOAS.NOME_PESSOA"_s};
    QTest::newRow("teachers, departments")
        << teacherList(u"7"_s)
        << teacherHead + QStringList{u"AND PROFESSORES.COD_DEPARTAMENTO IN (7)"_s, u"order by PESSOAS.NOME_PESSOA"_s};
    // The list ends with an empty line, which counts as an element: without it the lists would
    // differ in size.
    QTest::newRow("disciplines") << disciplineList()
                                 << QStringList{u"SELECT DISTINCT DISCIPLINAS.COD_DISCIPLINA,DISCIPLINAS.DESC_DISCIPLINA"_s,
                                                u"FROM PAUTAS, DISCIPLINAS"_s,
                                                u"WHERE PAUTAS.COD_INSTITUICAO = :COD_INSTITUICAO"_s,
                                                u"AND PAUTAS.ANO_LET = :ANO_LET"_s,
                                                u"AND PAUTAS.COD_DISCIPLINA= DISCIPLINAS.COD_DISCIPLINA"_s,
                                                u"ORDER BY DISCIPLINAS.DESC_DISCIPLINA"_s,
                                                u""_s};
    const QStringList classHead{u"select COD_TURMA, SIGLA_TURMA, ANO_LET, PERIODO_LET from TURMAS"_s,
                                u"where ANO_LET = :ANO"_s, u"AND PERIODO_LET = :SEMESTRE"_s};
    // The campus and course codes are written into the text here, while year and semester stay
    // parameters. The course line appears only when a course is given.
    QTest::newRow("classes") << classList(u"-1"_s, std::nullopt) << classHead + QStringList{u"AND COD_INSTITUICAO = -1"_s};
    QTest::newRow("classes, course") << classList(u"2"_s, u"31"_s)
                                     << classHead + QStringList{u"AND COD_INSTITUICAO = 2"_s, u"AND COD_CURSO = 31"_s};
    QTest::newRow("rooms") << roomList()
                           << QStringList{u"SELECT COD_SALA, SIGLA_SALA "_s, u"FROM SALAS"_s,
                                          u"WHERE COD_INSTITUICAO = :COD_INSTITUICAO"_s, u"ORDER BY SIGLA_SALA"_s};
}

void StatementsTest::lookupStatements()
{
    QFETCH(QStringList, built);
    QFETCH(QStringList, expected);
    QCOMPARE(built, expected);
}

void StatementsTest::integerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    // The accepted form is optional leading blanks, an optional sign, then decimal digits or a
    // dollar with hexadecimal ones. Rows marked false carry 0 only to fill the column; the test
    // does not read it.
    QTest::newRow("year") << "2026" << true << 2026;
    QTest::newRow("plus sign") << "+2" << true << 2;
    QTest::newRow("minus sign") << "-7" << true << -7;
    QTest::newRow("leading zeros") << "0002" << true << 2;
    // 7E9 is 7 x 256 + 14 x 16 + 9 = 2025.
    QTest::newRow("hex") << "$7E9" << true << 2025;
    QTest::newRow("hex lower, signed") << "-$ff" << true << -255;
    // Hexadecimal digits may fill all 32 bits and are read as the bit pattern of a signed int, so
    // eight F give -1. A decimal number has no such room: 2147483648, one above the maximum, is
    // refused.
    QTest::newRow("hex pattern") << "$FFFFFFFF" << true << -1;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
    // applied only afterwards.
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("abc") << "abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("dollar only") << "$" << false << 0;
    QTest::newRow("leading blanks") << "  1" << true << 1;
    QTest::newRow("trailing blank") << "1 " << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("hex digit in decimal") << "1a" << false << 0;
    QTest::newRow("0x form") << "0x10" << false << 0;
    // Unicode counts this character as a digit, so a parser relying on QChar's digit test would
    // let it through; only 0 to 9 are accepted.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << false << 0;
}

void StatementsTest::integerText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    // For refused text the message must quote the input unchanged, blanks included, as in '1 ' for
    // the row with the trailing blank.
    if (valid)
        QCOMPARE(integerFromText(text), value);
    else
        QCOMPARE(errorOf([&] { integerFromText(text); }), u"'%1' is not a valid integer value"_s.arg(text));
}

// Creates a QCoreApplication only, so these tests run without a display.
QTEST_GUILESS_MAIN(StatementsTest)
#include "tst_statements.moc"
