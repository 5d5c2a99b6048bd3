/*
 * Builds a command's tooltip, without empty parentheses when there is no key.
 */
#include "KeyToolTip.h"

QString keyToolTip(const QString& text, const QKeySequence& key)
{
    // The two-argument arg() fills both places in one pass, so a %2 inside the text stays as it
    // is.
    return key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText));
}
