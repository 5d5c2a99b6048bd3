#pragma once

#include <QString>

// Where a SQL Server is and how its link is protected, as the connection string gives them.
struct SqlServerAddress {
    QString host;
    int port = 0;  // 0: none given
    QString instance;  // a named instance; its port is asked of the SQL Server Browser when none is given
    bool encryptionRequired = false;  // else encryption is offered and the server decides
    bool trustServerCertificate = false;
    QString caFile;  // CA certificates trusted instead of the system's store
};
