/*
 * Installs the demo school from a database image built into the program as a Qt resource, so no
 * rows are generated at run time. ensureDemoSchool settles the path and calls installDemoSchool
 * when no file is there. That passes writeSchoolDatabase a callback, which copies the image page
 * by page into the new database and then moves the school years to the one asked for.
 */
#include "DemoSchoolTemplate.h"

#include "DemoSchool.h"
#include "Error.h"

#include <QDate>
#include <QFileInfo>
#include <QResource>
#include <QStandardPaths>
#include <sqlite3.h>

#include <string>

namespace {

// The database written by writeDemoSchool for demoTemplateYear when the program was built.
const QResource& demoTemplate()
{
    static const QResource resource(QStringLiteral(":/velunda/demo-template.sqlite"));
    // SQLite gets the resource's bytes as they lie, so a compressed resource is refused just like
    // a missing one.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        throw Error(QStringLiteral("A escola de demonstração não está no programa."));
    return resource;
}

// Copies the template's pages into db.
void copyTemplate(sqlite3* db)
{
    const QResource& resource = demoTemplate();
    sqlite3* source = nullptr;
    sqlite3_open_v2(":memory:", &source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite reads the image in place. READONLY keeps it from writing to the constant bytes behind
    // the const_cast, and ownership of the memory stays with the resource.
    const int loaded = sqlite3_deserialize(source, "main", const_cast<unsigned char*>(resource.data()), resource.size(),
                                           resource.size(), SQLITE_DESERIALIZE_READONLY);
    sqlite3_backup* backup = loaded == SQLITE_OK ? sqlite3_backup_init(db, "main", source, "main") : nullptr;
    // A step of -1 copies all pages in one call and ends in SQLITE_DONE, the one result accepted
    // below. If the backup could not start, its error code is held by the destination, db.
    const int copied = backup ? sqlite3_backup_step(backup, -1) : loaded != SQLITE_OK ? loaded : sqlite3_errcode(db);
    if (backup)
        sqlite3_backup_finish(backup);
    // The backup must be finished by now: SQLite refuses to close a connection that a backup still
    // uses.
    sqlite3_close(source);
    if (copied != SQLITE_DONE)
        throw Error(QStringLiteral("Não foi possível gravar a escola de demonstração: %1")
                        .arg(QString::fromUtf8(sqlite3_errstr(copied))));
}

}  // namespace

void installDemoSchool(const QString& path, int currentYear)
{
    writeSchoolDatabase(path, [currentYear](sqlite3* db) {
        copyTemplate(db);
        if (currentYear == demoTemplateYear)
            return;
        // The year 2024 gives "24" and 1998 gives "-2"; "ANO_LET + -2" is still valid SQL. The
        // three tables move by the same amount, so years that agreed before still agree.
        const std::string shift = std::to_string(currentYear - demoTemplateYear);
        const std::string sql = "BEGIN;"
                                "UPDATE CALENDARIOS SET ANO_LET = ANO_LET + " + shift + ";"
                                "UPDATE TURMAS SET ANO_LET = ANO_LET + " + shift + ";"
                                "UPDATE PAUTAS SET ANO_LET = ANO_LET + " + shift + ";"
                                "COMMIT";
        execWriting(db, sql.c_str());
    });
}

QString ensureDemoSchool()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        throw Error(QStringLiteral("Não há pasta de dados do usuário para a escola de demonstração."));
    const QString path = folder + QStringLiteral("/velunda/demo.sqlite");
    // An existing file is returned untouched, so it keeps the years it was installed with.
    if (!QFileInfo::exists(path))
        installDemoSchool(path, QDate::currentDate().year());
    return path;
}
