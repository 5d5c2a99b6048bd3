#pragma once

#include <QString>

// Reads typed text as a 32-bit integer the way the year and semester edits are read:
// leading blanks, an optional sign, then decimal digits or '$' and hex digits; no trailing blanks.
// Throws Error "'<text>' is not a valid integer value" otherwise.
int integerFromText(const QString& text);
