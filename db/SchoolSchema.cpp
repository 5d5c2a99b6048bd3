/*
 * Creates the tables and indexes of an SQLite database from a single schema text. statements
 * splits that text by line into a table script and an index script, and run executes a script and
 * turns a failure into Error. Tables have to exist before their indexes. No transaction is opened
 * here, so unless the caller holds one, the statements that succeeded before a failure stay in
 * effect.
 */
#include "SchoolSchema.h"

#include "Error.h"

#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace {

// An index must stay on one line that starts with "CREATE INDEX ", because statements sorts by
// that prefix; the second half of a split one would land in the table script. The two WITHOUT
// ROWID tables store their rows in primary key order, and since COD_PAUTA leads both keys, it
// needs no index of its own. NOCASE folds only ASCII letters, so "Á" and "á" still compare as
// different.
const char* const schoolSchema = R"sql(
CREATE TABLE instituicoes (
    COD_INSTITUICAO INTEGER PRIMARY KEY,
    DESC_INSTITUICAO VARCHAR(100) COLLATE NOCASE
);

CREATE TABLE uo_departamentos (
    COD_DEPARTAMENTO SMALLINT NOT NULL PRIMARY KEY,
    DESC_DEPARTAMENTO VARCHAR(100) COLLATE NOCASE,
    COD_INSTITUICAO INTEGER NOT NULL,
    cod_pai SMALLINT
);
CREATE INDEX uo_departamentos_instituicao ON uo_departamentos (COD_INSTITUICAO);
CREATE INDEX uo_departamentos_pai ON uo_departamentos (cod_pai);

CREATE TABLE CURSOS (
    COD_CURSO INTEGER PRIMARY KEY,
    DESC_CURSO VARCHAR(120) COLLATE NOCASE,
    DESC_HISTORICO VARCHAR(120) COLLATE NOCASE,
    COD_INSTITUICAO INTEGER NOT NULL,
    COD_DEPARTAMENTO SMALLINT,
    COD_TIPO_CURSO SMALLINT
);
CREATE INDEX cursos_instituicao ON CURSOS (COD_INSTITUICAO);
CREATE INDEX cursos_departamento ON CURSOS (COD_DEPARTAMENTO);

-- No index on the name: walking it would lure the planner into reading every
-- teacher's whole history in name order instead of sorting one term's rows.
CREATE TABLE PESSOAS (
    COD_PESSOA INTEGER PRIMARY KEY,
    NOME_PESSOA VARCHAR(70) COLLATE NOCASE
);

CREATE TABLE PROFESSORES (
    COD_PROFESSOR INTEGER PRIMARY KEY,
    COD_INSTITUICAO INTEGER NOT NULL,
    COD_PESSOA INTEGER NOT NULL,
    ID_FUNCIONARIO VARCHAR(20) COLLATE NOCASE,
    COD_DEPARTAMENTO SMALLINT
);
CREATE INDEX professores_instituicao ON PROFESSORES (COD_INSTITUICAO, COD_DEPARTAMENTO);
CREATE INDEX professores_pessoa ON PROFESSORES (COD_PESSOA);
CREATE INDEX professores_departamento ON PROFESSORES (COD_DEPARTAMENTO);

CREATE TABLE DISCIPLINAS (
    COD_DISCIPLINA INTEGER PRIMARY KEY,
    DESC_DISCIPLINA VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE CALENDARIOS (
    COD_CALENDARIO INTEGER PRIMARY KEY,
    ANO_LET SMALLINT NOT NULL,
    PERIODO_LET TINYINT NOT NULL,
    COD_INSTITUICAO INTEGER NOT NULL
);
CREATE INDEX calendarios_ano ON CALENDARIOS (ANO_LET, PERIODO_LET);
CREATE INDEX calendarios_instituicao ON CALENDARIOS (COD_INSTITUICAO, ANO_LET, PERIODO_LET);

CREATE TABLE TURMAS (
    COD_TURMA INTEGER PRIMARY KEY,
    SIGLA_TURMA VARCHAR(20) COLLATE NOCASE,
    ANO_LET SMALLINT NOT NULL,
    PERIODO_LET TINYINT NOT NULL,
    COD_TURNO VARCHAR(5) COLLATE NOCASE,
    COD_CURSO INTEGER NOT NULL,
    COD_INSTITUICAO INTEGER NOT NULL
);
CREATE INDEX turmas_curso ON TURMAS (COD_CURSO);
CREATE INDEX turmas_ano ON TURMAS (ANO_LET, PERIODO_LET);
CREATE INDEX turmas_instituicao ON TURMAS (COD_INSTITUICAO, ANO_LET, PERIODO_LET);

CREATE TABLE PAUTAS (
    COD_PAUTA INTEGER PRIMARY KEY,
    COD_DISCIPLINA INTEGER NOT NULL,
    COD_CALENDARIO INTEGER NOT NULL,
    COD_TURMA INTEGER NOT NULL,
    COD_INSTITUICAO INTEGER NOT NULL,
    ANO_LET SMALLINT NOT NULL
);
CREATE INDEX pautas_disciplina ON PAUTAS (COD_DISCIPLINA);
CREATE INDEX pautas_calendario ON PAUTAS (COD_CALENDARIO);
CREATE INDEX pautas_turma ON PAUTAS (COD_TURMA);
CREATE INDEX pautas_instituicao ON PAUTAS (COD_INSTITUICAO, ANO_LET);

CREATE TABLE HORARIOS (
    COD_HORARIO INTEGER PRIMARY KEY,
    HORARIO_INICIO DATETIME NOT NULL,
    HORARIO_FINAL DATETIME NOT NULL
);

CREATE TABLE SALAS (
    COD_SALA INTEGER PRIMARY KEY,
    SIGLA_SALA VARCHAR(30) COLLATE NOCASE,
    COD_INSTITUICAO INTEGER NOT NULL
);
CREATE INDEX salas_instituicao ON SALAS (COD_INSTITUICAO);

CREATE TABLE HORARIOS_PAUTAS (
    COD_HORARIO INTEGER NOT NULL,
    COD_PAUTA INTEGER NOT NULL,
    DIA_SEM TINYINT NOT NULL,
    COD_SALA INTEGER,
    PRIMARY KEY (COD_PAUTA, DIA_SEM, COD_HORARIO)
) WITHOUT ROWID;
CREATE INDEX horarios_pautas_horario ON HORARIOS_PAUTAS (COD_HORARIO);
CREATE INDEX horarios_pautas_sala ON HORARIOS_PAUTAS (COD_SALA);
CREATE INDEX horarios_pautas_dia ON HORARIOS_PAUTAS (DIA_SEM);

CREATE TABLE HORARIOS_PROFESSORES (
    COD_HORARIO INTEGER NOT NULL,
    COD_PAUTA INTEGER NOT NULL,
    DIA_SEM TINYINT NOT NULL,
    COD_PROFESSOR INTEGER NOT NULL,
    COD_CALENDARIO INTEGER NOT NULL,
    PRIMARY KEY (COD_PAUTA, DIA_SEM, COD_HORARIO, COD_PROFESSOR)
) WITHOUT ROWID;
CREATE INDEX horarios_professores_professor ON HORARIOS_PROFESSORES (COD_PROFESSOR, COD_CALENDARIO);
CREATE INDEX horarios_professores_calendario ON HORARIOS_PROFESSORES (COD_CALENDARIO);
)sql";

// The schema's index statements (one line each), or every other line.
std::string statements(bool indexes)
{
    std::string out;
    std::string_view rest(schoolSchema);
    while (!rest.empty()) {
        // find gives npos when no newline is left, and the minimum then makes the line run to the
        // end of the text.
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        // The prefix is 13 characters long, space included. A shorter line just yields a shorter
        // piece and counts as not an index, so blank lines and SQL comments go to the table
        // script. The newline is put back because a "--" comment would otherwise swallow the
        // statement after it.
        if ((line.substr(0, 13) == "CREATE INDEX ") == indexes)
            out.append(line).append(1, '\n');
        // Drops the line and its newline. On a last line without one, end + 1 would pass the end
        // of the view, which remove_prefix does not allow.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return out;
}

void run(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first that fails.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite may have had no memory for a message, in which case the connection's own error
        // text serves. The text is copied into the QString before the message is freed, and
        // sqlite3_free accepts null.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw Error(text);
    }
}

}  // namespace

void createSchoolSchema(sqlite3* db)
{
    createSchoolTables(db);
    createSchoolIndexes(db);
}

void createSchoolTables(sqlite3* db)
{
    // The statements have no IF NOT EXISTS, so a second call on the same database throws.
    run(db, statements(false));
}

void createSchoolIndexes(sqlite3* db)
{
    run(db, statements(true));
}
