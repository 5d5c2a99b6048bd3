/*
 * Prepares values that are concatenated into SQL text. Numeric codes are checked character by
 * character and returned unchanged, while text keys become quoted literals. A failed check throws
 * an Error with the filter's name and the complete input.
 */
#include "SplicedValue.h"

#include "Error.h"

#include <QStringList>

namespace {

bool isDecimal(const QString& text)
{
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Refuses an empty text and a lone minus sign.
    if (text.size() <= start)
        return false;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

Error invalid(const QString& text, const QString& filter)
{
    return Error(QStringLiteral("Código inválido para %1: '%2'").arg(filter, text));
}

}  // namespace

namespace SplicedValue {

QString code(const QString& text, const QString& filter)
{
    if (!isDecimal(text))
        throw invalid(text, filter);
    return text;
}

QString codeList(const QString& text, const QString& filter)
{
    // split keeps empty items, so 1,,2 and a trailing comma throw, as does a blank after a comma.
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& item : items)
        if (!isDecimal(item))
            throw invalid(text, filter);
    return text;
}

QString quoted(const QString& text)
{
    QString doubled = text;
    // D'água becomes 'D''água'.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

}  // namespace SplicedValue
