#include "Error.h"
#include "IntegerText.h"
#include "LookupStatements.h"
#include "SplicedValue.h"
#include "TestSupport.h"
#include "TimetableStatement.h"

#include <QtTest>

namespace {

const QString campusLine = QStringLiteral("AND PROFESSORES.COD_INSTITUICAO = ");
const QString orderLine = QStringLiteral("ORDER BY PESSOAS.NOME_PESSOA");

TimetableFilters everyFilter()
{
    TimetableFilters f;
    f.campus = QStringLiteral("3");
    f.departments = QStringLiteral("12,15");
    f.weekday = 2;
    f.teacher = QStringLiteral("77");
    f.course = QStringLiteral("8");
    f.discipline = QStringLiteral("-4");
    f.classCode = QStringLiteral("345");
    f.room = QStringLiteral("9");
    f.shift = QLatin1Char('N');
    return f;
}

}  // namespace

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
    TimetableFilters f;
    f.campus = QStringLiteral("-1");
    const QStringList lines = buildTimetableStatement(f);
    QCOMPARE(lines.size(), 28);
    QCOMPARE(lines[0], QStringLiteral("select PESSOAS.NOME_PESSOA, PROFESSORES.ID_FUNCIONARIO MATR_SIAPE,"));
    QCOMPARE(lines[3], QStringLiteral("Convert(varchar(8), HORARIOS.HORARIO_INICIO,8) HORA_INICIO,"));
    QCOMPARE(lines[9], QStringLiteral("DISCIPLINAS.COD_DISCIPLINA "));
    QCOMPARE(lines[17], QStringLiteral("and PAUTAS.COD_DISCIPLINA= DISCIPLINAS.COD_DISCIPLINA"));
    QCOMPARE(lines[24], QStringLiteral("AND CALENDARIOS.ANO_LET = :ANO "));
    QCOMPARE(lines[25], QStringLiteral("AND (CALENDARIOS.PERIODO_LET = :SEMESTRE OR (CALENDARIOS.PERIODO_LET = 1 "
                                       "AND CURSOS.COD_TIPO_CURSO = 1))"));
    QCOMPARE(lines[26], campusLine + QStringLiteral("-1"));
    QCOMPARE(lines[27], orderLine);
    // The whole fixed text, byte for byte, as a checksum of lines 1 to 26.
    const QByteArray fixed = lines.mid(0, 26).join(QStringLiteral("\r\n")).toUtf8();
    QCOMPARE(fixed.size(), 1477);
    QCOMPARE(QCryptographicHash::hash(fixed, QCryptographicHash::Sha1).toHex(),
             QByteArray("7dfbc5d2f8a334a77158c382413a5279a761a068"));
}

void StatementsTest::optionalLines_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("line");

    QTest::newRow("departments") << "departments" << "AND PROFESSORES.COD_DEPARTAMENTO IN (12,15)";
    QTest::newRow("weekday") << "weekday" << "AND HORARIOS_PAUTAS.DIA_SEM = 2";
    QTest::newRow("teacher") << "teacher" << "AND PROFESSORES.COD_PROFESSOR = 77";
    QTest::newRow("course") << "course" << "AND CURSOS.COD_CURSO = 8";
    QTest::newRow("discipline, negative") << "discipline" << "AND DISCIPLINAS.COD_DISCIPLINA = -4";
    QTest::newRow("class, quoted") << "classCode" << "AND TURMAS.COD_TURMA = '345'";
    QTest::newRow("class, quote doubled") << "classCode:A'1" << "AND TURMAS.COD_TURMA = 'A''1'";
    QTest::newRow("class, injection stays a literal")
        << "classCode:1' OR '1'='1" << "AND TURMAS.COD_TURMA = '1'' OR ''1''=''1'";
    QTest::newRow("room") << "room" << "AND HORARIOS_PAUTAS.COD_SALA = 9";
    QTest::newRow("shift N") << "shift" << "AND TURMAS.COD_TURNO = 'N'";
}

void StatementsTest::optionalLines()
{
    QFETCH(QString, filter);
    QFETCH(QString, line);
    TimetableFilters all = everyFilter();
    if (filter.startsWith(QLatin1String("classCode:"))) {
        all.classCode = filter.section(QLatin1Char(':'), 1);
        filter = QStringLiteral("classCode");
    }
    TimetableFilters f;
    f.campus = all.campus;
    if (filter == QLatin1String("departments")) f.departments = all.departments;
    if (filter == QLatin1String("weekday")) f.weekday = all.weekday;
    if (filter == QLatin1String("teacher")) f.teacher = all.teacher;
    if (filter == QLatin1String("course")) f.course = all.course;
    if (filter == QLatin1String("discipline")) f.discipline = all.discipline;
    if (filter == QLatin1String("classCode")) f.classCode = all.classCode;
    if (filter == QLatin1String("room")) f.room = all.room;
    if (filter == QLatin1String("shift")) f.shift = all.shift;
    const QStringList lines = buildTimetableStatement(f);
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines[26], campusLine + QStringLiteral("3"));
    QCOMPARE(lines[27], line);
    QCOMPARE(lines[28], orderLine);
}

void StatementsTest::everyFilterOn()
{
    const QStringList lines = buildTimetableStatement(everyFilter());
    QCOMPARE(lines.size(), 36);
    const QStringList tail = lines.mid(26);
    QCOMPARE(tail, (QStringList{
                       campusLine + QStringLiteral("3"),
                       QStringLiteral("AND PROFESSORES.COD_DEPARTAMENTO IN (12,15)"),
                       QStringLiteral("AND HORARIOS_PAUTAS.DIA_SEM = 2"),
                       QStringLiteral("AND PROFESSORES.COD_PROFESSOR = 77"),
                       QStringLiteral("AND CURSOS.COD_CURSO = 8"),
                       QStringLiteral("AND DISCIPLINAS.COD_DISCIPLINA = -4"),
                       QStringLiteral("AND TURMAS.COD_TURMA = '345'"),
                       QStringLiteral("AND HORARIOS_PAUTAS.COD_SALA = 9"),
                       QStringLiteral("AND TURMAS.COD_TURNO = 'N'"),
                       orderLine,
                   }));
    QCOMPARE(buildTimetableStatement(everyFilter()), lines);
}

void StatementsTest::weekdays_data()
{
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QChar>("shift");
    for (int day = 1; day <= 7; ++day)
        for (QChar shift : {QChar(), QChar('M'), QChar('V'), QChar('N')})
            QTest::addRow("day %d shift %s", day, shift.isNull() ? "TODOS" : qPrintable(QString(shift)))
                << day << shift;
}

void StatementsTest::weekdays()
{
    QFETCH(int, weekday);
    QFETCH(QChar, shift);
    TimetableFilters f;
    f.campus = QStringLiteral("2");
    f.weekday = weekday;
    if (!shift.isNull())
        f.shift = shift;
    const QStringList lines = buildTimetableStatement(f);
    QCOMPARE(lines[27], QStringLiteral("AND HORARIOS_PAUTAS.DIA_SEM = %1").arg(weekday));
    if (shift.isNull()) {
        QCOMPARE(lines.size(), 29);
    } else {
        QCOMPARE(lines.size(), 30);
        QCOMPARE(lines[28], QStringLiteral("AND TURMAS.COD_TURNO = '%1'").arg(shift));
    }
    QCOMPARE(lines.last(), orderLine);
}

void StatementsTest::refusedValues_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");

    QTest::newRow("campus empty") << "campus" << "" << "Código inválido para CAMPUS: ''";
    QTest::newRow("teacher injected") << "teacher" << "1 OR 1=1" << "Código inválido para PROFESSOR: '1 OR 1=1'";
    QTest::newRow("course blank") << "course" << " 8" << "Código inválido para CURSO: ' 8'";
    QTest::newRow("discipline minus only") << "discipline" << "-" << "Código inválido para DISCIPLINA: '-'";
    QTest::newRow("room decimal point") << "room" << "9.5" << "Código inválido para SALA: '9.5'";
    QTest::newRow("room plus sign") << "room" << "+9" << "Código inválido para SALA: '+9'";
    QTest::newRow("departments empty") << "departments" << "" << "Código inválido para DEPARTAMENTO: ''";
    QTest::newRow("departments trailing comma") << "departments" << "12,"
                                                << "Código inválido para DEPARTAMENTO: '12,'";
    QTest::newRow("departments subquery") << "departments" << "12) OR (1=1"
                                          << "Código inválido para DEPARTAMENTO: '12) OR (1=1'";
}

void StatementsTest::refusedValues()
{
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(QString, error);
    TimetableFilters f;
    f.campus = QStringLiteral("1");
    if (filter == QLatin1String("campus")) f.campus = value;
    if (filter == QLatin1String("teacher")) f.teacher = value;
    if (filter == QLatin1String("course")) f.course = value;
    if (filter == QLatin1String("discipline")) f.discipline = value;
    if (filter == QLatin1String("room")) f.room = value;
    if (filter == QLatin1String("departments")) f.departments = value;
    QCOMPARE(errorOf([&] { buildTimetableStatement(f); }), error);
}

void StatementsTest::lookupStatements_data()
{
    using namespace LookupStatements;
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("campus list") << campusList()
                                 << QStringList{"select -1 COD_INSTITUICAO, ", "'SELECIONE O CAMPUS'  DESC_INSTITUICAO ",
                                                "union", "select COD_INSTITUICAO, DESC_INSTITUICAO ",
                                                "from instituicoes ", "ORDER BY COD_INSTITUICAO"};
    const QString deptHead = "select COD_DEPARTAMENTO, DESC_DEPARTAMENTO from uo_departamentos";
    const QString deptWhere = "WHERE COD_INSTITUICAO = :COD_INSTITUICAO";
    QTest::newRow("departments, campus 1")
        << departmentList("1")
        << QStringList{deptHead, deptWhere, "AND COD_DEPARTAMENTO IN (459,460,461,462)", "ORDER BY DESC_DEPARTAMENTO"};
    QTest::newRow("departments, campus 2") << departmentList("2")
                                           << QStringList{deptHead, deptWhere, "ORDER BY DESC_DEPARTAMENTO"};
    QTest::newRow("departments, placeholder") << departmentList("-1")
                                              << QStringList{deptHead, deptWhere, "ORDER BY DESC_DEPARTAMENTO"};
    QTest::newRow("sub-departments")
        << subDepartments()
        << QStringList{"select cod_departamento from uo_departamentos", "where cod_departamento = :COD_DEPARTAMENTO1",
                       "union", "select cod_departamento from uo_departamentos",
                       "where cod_pai = :COD_DEPARTAMENTO2"};
    const QString courseHead = "SELECT COD_CURSO, DESC_CURSO, DESC_HISTORICO FROM CURSOS";
    QTest::newRow("courses") << courseList(std::nullopt)
                             << QStringList{courseHead, "WHERE COD_INSTITUICAO = :COD_INSTITUICAO",
                                            "ORDER BY DESC_CURSO"};
    QTest::newRow("courses, departments")
        << courseList(QString("12,40,41"))
        << QStringList{courseHead, "WHERE COD_INSTITUICAO = :COD_INSTITUICAO",
                       "AND COD_DEPARTAMENTO IN (12,40,41)", "ORDER BY DESC_CURSO"};
    const QStringList teacherHead{"select distinct PROFESSORES.COD_PROFESSOR,PROFESSORES.COD_INSTITUICAO,",
                                  "PESSOAS.NOME_PESSOA,PROFESSORES.ID_FUNCIONARIO MATR_SIAPE",
                                  "from PROFESSORES, PESSOAS", "where  PROFESSORES.COD_PESSOA = PESSOAS.COD_PESSOA"};
    QTest::newRow("teachers") << teacherList(std::nullopt) << teacherHead + QStringList{"order by PESSOAS.NOME_PESSOA"};
    QTest::newRow("teachers, departments")
        << teacherList(QString("7"))
        << teacherHead + QStringList{"AND PROFESSORES.COD_DEPARTAMENTO IN (7)", "order by PESSOAS.NOME_PESSOA"};
    QTest::newRow("disciplines")
        << disciplineList()
        << QStringList{"SELECT DISTINCT DISCIPLINAS.COD_DISCIPLINA,DISCIPLINAS.DESC_DISCIPLINA",
                       "FROM PAUTAS, DISCIPLINAS",
                       "WHERE PAUTAS.COD_INSTITUICAO = :COD_INSTITUICAO",
                       "AND PAUTAS.ANO_LET = :ANO_LET",
                       "AND PAUTAS.COD_DISCIPLINA= DISCIPLINAS.COD_DISCIPLINA",
                       "ORDER BY DISCIPLINAS.DESC_DISCIPLINA",
                       ""};
    const QStringList classHead{"select COD_TURMA, SIGLA_TURMA, ANO_LET, PERIODO_LET from TURMAS",
                                "where ANO_LET = :ANO", "AND PERIODO_LET = :SEMESTRE"};
    QTest::newRow("classes") << classList("-1", std::nullopt) << classHead + QStringList{"AND COD_INSTITUICAO = -1"};
    QTest::newRow("classes, course")
        << classList("2", QString("31")) << classHead + QStringList{"AND COD_INSTITUICAO = 2", "AND COD_CURSO = 31"};
    QTest::newRow("rooms") << roomList()
                           << QStringList{"SELECT COD_SALA, SIGLA_SALA ", "FROM SALAS",
                                          "WHERE COD_INSTITUICAO = :COD_INSTITUICAO", "ORDER BY SIGLA_SALA"};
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

    QTest::newRow("year") << "2026" << true << 2026;
    QTest::newRow("plus sign") << "+2" << true << 2;
    QTest::newRow("minus sign") << "-7" << true << -7;
    QTest::newRow("leading zeros") << "0002" << true << 2;
    QTest::newRow("hex") << "$7E9" << true << 2025;
    QTest::newRow("hex lower, signed") << "-$ff" << true << -255;
    QTest::newRow("hex pattern") << "$FFFFFFFF" << true << -1;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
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
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << false << 0;
}

void StatementsTest::integerText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid)
        QCOMPARE(integerFromText(text), value);
    else
        QCOMPARE(errorOf([&] { integerFromText(text); }), QStringLiteral("'%1' is not a valid integer value").arg(text));
}

QTEST_GUILESS_MAIN(StatementsTest)
#include "tst_statements.moc"
