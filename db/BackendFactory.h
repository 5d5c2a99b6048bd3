#pragma once

#include "Backend.h"

#include <QString>
#include <memory>

// Opens the back end that an OLE DB style connection string names.
// Throws Error; no message ever holds the string's values.
std::unique_ptr<Backend> openBackend(const QString& connectionString);
