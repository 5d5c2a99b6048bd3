/*
 * Builds the SQL text of the filter lists as separate lines. Values enter either as :named
 * parameters, which the caller has to bind, or spliced into the text after SplicedValue has
 * checked them. Where a list is sorted, an optional restriction is appended before ORDER BY, so
 * the order of the appends is the order of the clauses.
 */
#include "LookupStatements.h"

#include "SplicedValue.h"

namespace {

// Turns the list 459,460 into AND column IN (459,460). An empty list makes codeList throw, so IN
// () is never produced.
QString departmentLine(const QString& column, const QString& departments)
{
    return QStringLiteral("AND ") + column + QStringLiteral(" IN (")
           + SplicedValue::codeList(departments, QStringLiteral("DEPARTAMENTO")) + QLatin1Char(')');
}

}  // namespace

namespace LookupStatements {

QStringList campusList()
{
    // The union adds a prompt row with code -1, which the sort by code puts ahead of non-negative
    // codes. The window selects this key at start-up.
    return {
        QStringLiteral("select -1 COD_INSTITUICAO, "),
        QStringLiteral("'SELECIONE O CAMPUS'  DESC_INSTITUICAO "),
        QStringLiteral("union"),
        QStringLiteral("select COD_INSTITUICAO, DESC_INSTITUICAO "),
        QStringLiteral("from instituicoes "),
        QStringLiteral("ORDER BY COD_INSTITUICAO"),
    };
}

QStringList departmentList(const QString& campusCode)
{
    QStringList lines{
        QStringLiteral("select COD_DEPARTAMENTO, DESC_DEPARTAMENTO from uo_departamentos"),
        QStringLiteral("WHERE COD_INSTITUICAO = :COD_INSTITUICAO"),
    };
    // Campus 1 is narrowed to four fixed departments. The comparison is numeric, so 01 counts as 1
    // too, and a code that is not decimal throws here although the campus itself is bound as a
    // parameter.
    if (SplicedValue::code(campusCode, QStringLiteral("CAMPUS")).toLongLong() == 1)
        lines << QStringLiteral("AND COD_DEPARTAMENTO IN (459,460,461,462)");
    lines << QStringLiteral("ORDER BY DESC_DEPARTAMENTO");
    return lines;
}

// Gives the department and its direct children by cod_pai, one level down. The two parameters have
// different names, so both need a value.
QStringList subDepartments()
{
    return {
        QStringLiteral("select cod_departamento from uo_departamentos"),
        QStringLiteral("where cod_departamento = :COD_DEPARTAMENTO1"),
        QStringLiteral("union"),
        QStringLiteral("select cod_departamento from uo_departamentos"),
        QStringLiteral("where cod_pai = :COD_DEPARTAMENTO2"),
    };
}

QStringList courseList(const std::optional<QString>& departments)
{
    QStringList lines{
        QStringLiteral("SELECT COD_CURSO, DESC_CURSO, DESC_HISTORICO FROM CURSOS"),
        QStringLiteral("WHERE COD_INSTITUICAO = :COD_INSTITUICAO"),
    };
    // Nullopt lists the courses of the whole campus; an empty string is a different case and
    // throws.
    if (departments)
        lines << departmentLine(QStringLiteral("COD_DEPARTAMENTO"), *departments);
    lines << QStringLiteral("ORDER BY DESC_CURSO");
    return lines;
}

// There is no campus clause, so without departments the result spans the teachers of every
// institution.
QStringList teacherList(const std::optional<QString>& departments)
{
    QStringList lines{
        QStringLiteral("select distinct PROFESSORES.COD_PROFESSOR,PROFESSORES.COD_INSTITUICAO,"),
        QStringLiteral("PESSOAS.NOME_PESSOA,PROFESSORES.ID_FUNCIONARIO MATR_SIAPE"),
        QStringLiteral("from PROFESSORES, PESSOAS"),
        QStringLiteral("where  PROFESSORES.COD_PESSOA = PESSOAS.COD_PESSOA"),
    };
    if (departments)
        lines << departmentLine(QStringLiteral("PROFESSORES.COD_DEPARTAMENTO"), *departments);
    lines << QStringLiteral("order by PESSOAS.NOME_PESSOA");
    return lines;
}

// Offers just the disciplines that have a PAUTAS row for the campus and year; DISTINCT folds
// repeated rows of one discipline together.
QStringList disciplineList()
{
    return {
        QStringLiteral("SELECT DISTINCT DISCIPLINAS.COD_DISCIPLINA,DISCIPLINAS.DESC_DISCIPLINA"),
        QStringLiteral("FROM PAUTAS, DISCIPLINAS"),
        QStringLiteral("WHERE PAUTAS.COD_INSTITUICAO = :COD_INSTITUICAO"),
        QStringLiteral("AND PAUTAS.ANO_LET = :ANO_LET"),
        QStringLiteral("AND PAUTAS.COD_DISCIPLINA= DISCIPLINAS.COD_DISCIPLINA"),
        QStringLiteral("ORDER BY DISCIPLINAS.DESC_DISCIPLINA"),
        QString(),
    };
}

// Year and semester are bound, campus and course are spliced. Without an ORDER BY the row order is
// left to the server.
QStringList classList(const QString& campusCode, const std::optional<QString>& courseCode)
{
    QStringList lines{
        QStringLiteral("select COD_TURMA, SIGLA_TURMA, ANO_LET, PERIODO_LET from TURMAS"),
        QStringLiteral("where ANO_LET = :ANO"),
        QStringLiteral("AND PERIODO_LET = :SEMESTRE"),
        QStringLiteral("AND COD_INSTITUICAO = ") + SplicedValue::code(campusCode, QStringLiteral("CAMPUS")),
    };
    if (courseCode)
        lines << QStringLiteral("AND COD_CURSO = ") + SplicedValue::code(*courseCode, QStringLiteral("CURSO"));
    return lines;
}

QStringList roomList()
{
    return {
        QStringLiteral("SELECT COD_SALA, SIGLA_SALA "),
        QStringLiteral("FROM SALAS"),
        QStringLiteral("WHERE COD_INSTITUICAO = :COD_INSTITUICAO"),
        QStringLiteral("ORDER BY SIGLA_SALA"),
    };
}

}  // namespace LookupStatements
