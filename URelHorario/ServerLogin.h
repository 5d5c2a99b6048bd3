#pragma once

#include "Backend.h"

#include <QString>
#include <memory>

class ConnectionString;

// The window's login. A database file opens at once. A login to a server runs on a worker
// thread while a ConnectingWindow says so, the event loop answering in the meantime; the back
// end then comes back to the calling thread, where every statement runs. A failed login to a
// server says which server and where the setting was read, then the provider's text.
// Throws Error.
std::unique_ptr<Backend> loginToServer(const QString& connectionString);

// The server a connection string names, as written: the last "Data Source" or one of its other
// names, else the DSN; empty when it names none.
QString serverShown(const ConnectionString& parsed);
