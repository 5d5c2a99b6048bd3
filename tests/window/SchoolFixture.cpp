/*
 * Builds the SQLite database the window tests run on and supplies the lists expected from it.
 * write() starts from an empty file, creates the tables, then runs one block of INSERT statements
 * over them, aborting the test program on a failure it detects. addCampusListRows() repeats names
 * from those rows by hand, so a change to the departments, rooms or classes there must be carried
 * over to it.
 */
#include "SchoolFixture.h"

#include "Error.h"
#include "SchoolSchema.h"
#include "TdsServer.h"

#include <QFile>
#include <QtTest>
#include <sqlite3.h>

namespace {

// The INSERTs name no columns, so each tuple follows the schema's column order and count. The
// tables link by number: lesson (800, 700, 2, 1001, 10) puts teacher 1001, person 2, on weekday 2
// at 07:30 for PAUTAS row 700, which joins discipline 300 to class 500.
const char* const rows = R"sql(
INSERT INTO instituicoes VALUES (1, 'Campus Central'), (2, 'Campus Norte'), (3, 'Campus Vazio');

INSERT INTO uo_departamentos VALUES
  (459, 'Letras', 1, NULL), (460, 'Matemática', 1, NULL), (461, 'Biologia', 1, NULL), (462, 'Administração', 1, NULL),
  (470, 'Fora da Lista', 1, NULL),
  (12, 'Ciências Exatas', 2, NULL), (40, 'Física', 2, 12), (41, 'Química', 2, 12), (50, 'Óptica', 2, 40),
  (60, 'Artes', 2, NULL);

INSERT INTO CURSOS VALUES
  (100, 'Bacharelado em Física', 'Física', 2, 40, 2),
  (101, 'Licenciatura em Química', 'Química', 2, 41, 1),
  (102, 'Artes Visuais', 'Artes', 2, 60, 2),
  (200, 'Letras', 'Letras', 1, 459, 2);

INSERT INTO PESSOAS VALUES (1, 'Ana Souza'), (2, 'Bruno Lima'), (3, 'Carla Dias'), (4, 'Davi Rocha'), (5, 'Eva Nunes');
INSERT INTO PROFESSORES VALUES
  (1000, 2, 1, 'S1000', 12), (1001, 2, 2, 'S1001', 40), (1002, 2, 3, 'S1002', 41), (1003, 2, 4, 'S1003', 60),
  (1004, 1, 5, 'S1004', 459);

INSERT INTO DISCIPLINAS VALUES (300, 'Cálculo I'), (301, 'Química Geral'), (302, 'Desenho'), (303, 'Gramática');

INSERT INTO CALENDARIOS VALUES (10, 2025, 1, 2), (11, 2025, 2, 2), (12, 2025, 1, 1), (13, 2024, 1, 2);

INSERT INTO TURMAS VALUES
  (500, 'FIS-1M', 2025, 1, 'M', 100, 2),
  (501, 'QUI-2V', 2025, 2, 'V', 101, 2),
  (502, 'ART-1N', 2025, 1, 'N', 102, 2),
  (503, 'LET-1M', 2025, 1, 'M', 200, 1),
  (504, 'QUI-1M', 2025, 1, 'M', 101, 2),
  (505, 'FIS-0M', 2024, 1, 'M', 100, 2);

INSERT INTO SALAS VALUES (600, 'S-101', 2), (601, 'LAB-2', 2), (602, 'S-A', 1);

INSERT INTO PAUTAS VALUES
  (700, 300, 10, 500, 2, 2025),
  (701, 301, 11, 501, 2, 2025),
  (702, 302, 10, 502, 2, 2025),
  (703, 303, 12, 503, 1, 2025),
  (704, 301, 10, 504, 2, 2025),
  (705, 300, 13, 505, 2, 2024);

INSERT INTO HORARIOS VALUES
  (800, '1899-12-30 07:30:00', '1899-12-30 08:20:00'),
  (801, '1899-12-30 08:20:00', '1899-12-30 09:10:00'),
  (802, '1899-12-30 19:00:00', '1899-12-30 19:50:00');

INSERT INTO HORARIOS_PAUTAS VALUES
  (800, 700, 2, 600), (801, 700, 4, 600), (800, 701, 3, 601), (802, 702, 1, 601), (800, 703, 2, 602),
  (801, 704, 7, 601), (800, 705, 2, 600);

INSERT INTO HORARIOS_PROFESSORES VALUES
  (800, 700, 2, 1001, 10), (801, 700, 4, 1001, 10), (800, 700, 2, 1000, 10), (800, 701, 3, 1002, 11),
  (802, 702, 1, 1003, 10), (800, 703, 2, 1004, 12), (801, 704, 7, 1000, 10), (800, 705, 2, 1001, 13);
)sql";

}  // namespace

namespace SchoolFixture {

QString write(const QString& path)
{
    // SQLite would open an existing file as it is, with the tables and rows of an earlier run
    // still in it.
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot create %s", qPrintable(path));
    try {
        createSchoolSchema(db);
    } catch (const Error& e) {
        qFatal("schema: %s", e.what());
    }
    char* message = nullptr;
    // sqlite3_exec runs the statements in turn and stops at the first that fails.
    if (sqlite3_exec(db, rows, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("fixture rows: %s", message);
    sqlite3_close(db);
    return fixtureConnectionString(path);
}

void addCampusListRows()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QString>("campus");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QStringList>("classes");

    // Department 470 also belongs to campus 1 but is not expected.
    QTest::newRow("campus 1: only 459..462")
        << "1" << QStringList{u"Administração"_s, u"Biologia"_s, u"Letras"_s, u"Matemática"_s} << QStringList{u"S-A"_s}
        << QStringList{u"LET-1M"_s};
    // Óptica comes last because its first letter sorts after Q by code point. The classes stand in
    // code order, 500, 502, 504; 501 is missing as semester 2 and 505 as year 2024.
    QTest::newRow("campus 2: all its departments")
        << "2" << QStringList{u"Artes"_s, u"Ciências Exatas"_s, u"Física"_s, u"Química"_s, u"Óptica"_s}
        << QStringList{u"LAB-2"_s, u"S-101"_s} << QStringList{u"FIS-1M"_s, u"ART-1N"_s, u"QUI-1M"_s};
    QTest::newRow("campus without departments") << "3" << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("placeholder") << "-1" << QStringList{} << QStringList{} << QStringList{};
}

}  // namespace SchoolFixture
