#include "Connection.h"
#include "Dataset.h"
#include "Error.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

// Opens the connection string in VELUNDA_TEST_CONNECTION, runs the statement given and prints its
// rows (cells joined by "|"), or "ERROR: " and the error's text. For tests that need the
// connection in a process of its own (a private mount namespace, say).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: VELUNDA_TEST_CONNECTION=... tds_client STATEMENT\n");
        return 2;
    }
    try {
        Connection connection;
        connection.open(qEnvironmentVariable("VELUNDA_TEST_CONNECTION"));
        Dataset ds(QStringLiteral("ADOQuery"), &connection);
        ds.setSql({QString::fromLocal8Bit(argv[1])});
        ds.open();
        for (int r = 0; r < ds.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds.fieldCount(); ++c)
                cells << ds.text(r, c);
            std::printf("%s\n", cells.join(u'|').toUtf8().constData());
        }
        return 0;
    } catch (const Error& e) {
        std::printf("ERROR: %s\n", e.what());
        return 1;
    }
}
