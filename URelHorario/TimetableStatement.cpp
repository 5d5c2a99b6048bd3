/*
 * Builds the timetable query as a list of SQL lines and describes the fields of its rows. The
 * fixed select, joins and term condition come first, then one AND line for each filter that is
 * set, then the ordering. Year and semester stay parameters, while the filter values become part
 * of the text, so each passes through SplicedValue or a check made here before it is added. A bad
 * weekday or shift throws, and the caller then gets no list at all.
 */
#include "TimetableStatement.h"

#include "Error.h"
#include "SplicedValue.h"

QStringList buildTimetableStatement(const TimetableFilters& f)
{
    // Each table in the from list is tied in by an equality below; dropping one multiplies the
    // rows. The teacher rows need all three columns: without DIA_SEM, a class held at the same
    // hour on two days would give four rows instead of two. The last clause also admits period 1
    // for courses of type 1 whatever :SEMESTRE is, and its outer parentheses keep that OR from
    // loosening the other conditions.
    QStringList lines{
        QStringLiteral("select PESSOAS.NOME_PESSOA, PROFESSORES.ID_FUNCIONARIO MATR_SIAPE,"),
        QStringLiteral("CALENDARIOS.ANO_LET,CALENDARIOS.PERIODO_LET,"),
        QStringLiteral("DISCIPLINAS.DESC_DISCIPLINA,HORARIOS_PAUTAS.DIA_SEM,"),
        QStringLiteral("Convert(varchar(8), HORARIOS.HORARIO_INICIO,8) HORA_INICIO,"),
        QStringLiteral("Convert(varchar(8), HORARIOS.HORARIO_FINAL,8) HORA_FINAL,"),
        QStringLiteral("SALAS.SIGLA_SALA,TURMAS.SIGLA_TURMA,TURMAS.COD_TURNO,"),
        QStringLiteral("CALENDARIOS.COD_INSTITUICAO,SALAS.COD_SALA,"),
        QStringLiteral("HORARIOS_PROFESSORES.COD_CALENDARIO,HORARIOS_PROFESSORES.COD_PAUTA,"),
        QStringLiteral("HORARIOS.COD_HORARIO,HORARIOS_PROFESSORES.COD_PROFESSOR,"),
        QStringLiteral("DISCIPLINAS.COD_DISCIPLINA "),
        QStringLiteral("from HORARIOS_PAUTAS, HORARIOS, HORARIOS_PROFESSORES, PAUTAS, DISCIPLINAS,"),
        QStringLiteral("CALENDARIOS, SALAS, PROFESSORES, PESSOAS, TURMAS, CURSOS"),
        QStringLiteral("where HORARIOS_PAUTAS.COD_HORARIO = HORARIOS.COD_HORARIO"),
        QStringLiteral("and HORARIOS_PROFESSORES.COD_HORARIO = HORARIOS_PAUTAS.COD_HORARIO"),
        QStringLiteral("and HORARIOS_PROFESSORES.COD_PAUTA = HORARIOS_PAUTAS.COD_PAUTA"),
        QStringLiteral("and HORARIOS_PROFESSORES.DIA_SEM = HORARIOS_PAUTAS.DIA_SEM"),
        QStringLiteral("and HORARIOS_PROFESSORES.COD_PAUTA = PAUTAS.COD_PAUTA"),
        QStringLiteral("and PAUTAS.COD_DISCIPLINA= DISCIPLINAS.COD_DISCIPLINA"),
        QStringLiteral("and PAUTAS.COD_CALENDARIO = CALENDARIOS.COD_CALENDARIO"),
        QStringLiteral("and HORARIOS_PAUTAS.COD_SALA = SALAS.COD_SALA"),
        QStringLiteral("and HORARIOS_PROFESSORES.COD_PROFESSOR = PROFESSORES.COD_PROFESSOR"),
        QStringLiteral("and PROFESSORES.COD_PESSOA = PESSOAS.COD_PESSOA"),
        QStringLiteral("and PAUTAS.COD_TURMA = TURMAS.COD_TURMA"),
        QStringLiteral("and TURMAS.COD_CURSO = CURSOS.COD_CURSO"),
        QStringLiteral("AND CALENDARIOS.ANO_LET = :ANO "),
        QStringLiteral(
            "AND (CALENDARIOS.PERIODO_LET = :SEMESTRE OR (CALENDARIOS.PERIODO_LET = 1 AND CURSOS.COD_TIPO_CURSO = 1))"),
    };
    // The one filter that is not optional; it tests the teacher's institution, not the calendar's.
    lines << QStringLiteral("AND PROFESSORES.COD_INSTITUICAO = ") + SplicedValue::code(f.campus, QStringLiteral("CAMPUS"));
    // An absent filter adds no line, so it restricts nothing.
    if (f.departments)
        lines << QStringLiteral("AND PROFESSORES.COD_DEPARTAMENTO IN (")
                     + SplicedValue::codeList(*f.departments, QStringLiteral("DEPARTAMENTO")) + QLatin1Char(')');
    if (f.weekday) {
        // The number is spliced in bare: 1 gives "DIA_SEM = 1", while 0 or 8 throws.
        if (*f.weekday < 1 || *f.weekday > 7)
            throw Error(QStringLiteral("Dia da semana inválido: %1").arg(*f.weekday));
        lines << QStringLiteral("AND HORARIOS_PAUTAS.DIA_SEM = ") + QString::number(*f.weekday);
    }
    if (f.teacher)
        lines << QStringLiteral("AND PROFESSORES.COD_PROFESSOR = ")
                     + SplicedValue::code(*f.teacher, QStringLiteral("PROFESSOR"));
    if (f.course)
        lines << QStringLiteral("AND CURSOS.COD_CURSO = ") + SplicedValue::code(*f.course, QStringLiteral("CURSO"));
    if (f.discipline)
        lines << QStringLiteral("AND DISCIPLINAS.COD_DISCIPLINA = ")
                     + SplicedValue::code(*f.discipline, QStringLiteral("DISCIPLINA"));
    if (f.classCode)
        lines << QStringLiteral("AND TURMAS.COD_TURMA = ") + SplicedValue::quoted(*f.classCode);
    if (f.room)
        lines << QStringLiteral("AND HORARIOS_PAUTAS.COD_SALA = ") + SplicedValue::code(*f.room, QStringLiteral("SALA"));
    if (f.shift) {
        // The letter goes between quotes without escaping, so this check is what keeps the literal
        // closed. Case counts: 'm' is refused.
        if (*f.shift != QLatin1Char('M') && *f.shift != QLatin1Char('V') && *f.shift != QLatin1Char('N'))
            throw Error(QStringLiteral("Turno inválido: %1").arg(*f.shift));
        lines << QStringLiteral("AND TURMAS.COD_TURNO = '") + *f.shift + QLatin1Char('\'');
    }
    // Has to stay last, since SQL takes no further condition after it. Only the name is sorted, so
    // the order of one teacher's lessons is left to the server.
    lines << QStringLiteral("ORDER BY PESSOAS.NOME_PESSOA");
    return lines;
}

std::vector<FieldDef> timetableFields()
{
    // Names match the columns and aliases of the select, which also returns key codes not listed
    // here. Positions differ: SIGLA_SALA is last here but precedes SIGLA_TURMA there. The hours
    // are 8 wide, as the varchar(8) conversion yields text like "07:30:00".
    return {
        {QStringLiteral("NOME_PESSOA"), FieldType::String, 70},      {QStringLiteral("MATR_SIAPE"), FieldType::String, 20},
        {QStringLiteral("ANO_LET"), FieldType::SmallInt, 0},         {QStringLiteral("PERIODO_LET"), FieldType::Word, 0},
        {QStringLiteral("DESC_DISCIPLINA"), FieldType::String, 120}, {QStringLiteral("DIA_SEM"), FieldType::Word, 0},
        {QStringLiteral("HORA_INICIO"), FieldType::String, 8},       {QStringLiteral("HORA_FINAL"), FieldType::String, 8},
        {QStringLiteral("SIGLA_TURMA"), FieldType::String, 20},      {QStringLiteral("COD_TURNO"), FieldType::String, 5},
        {QStringLiteral("SIGLA_SALA"), FieldType::String, 10},
    };
}
