#pragma once

#include "Backend.h"

#include <QString>
#include <memory>

// The window's login. A database file opens at once. A login to a server runs on a worker
// thread while a ConnectingWindow says so, the event loop answering in the meantime; the back
// end then comes back to the calling thread, where every statement runs. A failed login to a
// server says which server and where the setting was read (settingPlace), then the
// provider's text. Throws Error.
std::unique_ptr<Backend> loginToServer(const QString& connectionString, const QString& settingPlace);
