/*
 * Parses a typed number in one pass: blanks, sign, base marker, then digits accumulated with a
 * range check. The digit helper reports a stray character as -1, and that, a missing digit or an
 * overflow ends in the same prepared Error.
 */
#include "IntegerText.h"

#include "Error.h"

#include <cstdint>

namespace {

int digitOf(QChar c, int base)
{
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= '0' && u <= '9')
        d = u - '0';
    else if (u >= 'a' && u <= 'f')
        d = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        d = u - 'A' + 10;
    // A letter in decimal text has become 10 to 15 here and fails the base test.
    return d < base ? d : -1;
}

}  // namespace

int integerFromText(const QString& text)
{
    const Error invalid(QStringLiteral("'%1' is not a valid integer value").arg(text));
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))  // leading blanks are skipped, trailing ones are not
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const bool hex = i < text.size() && text[i] == QLatin1Char('$');
    if (hex)
        ++i;
    if (i >= text.size())
        throw invalid;
    const int base = hex ? 16 : 10;
    // Hex text is the 32-bit pattern ($FFFFFFFF is -1); decimal text must fit the range.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitOf(text[i], base);
        if (digit < 0)
            throw invalid;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        // Checked after each digit, so value fits 32 bits before the next multiplication and the
        // 64-bit product cannot wrap.
        if (value > limit)
            throw invalid;
    }
    // The low 32 bits carry the sign: -5 gives 0 - 5, whose low half 0xFFFFFFFB reads back as -5.
    const auto bits = static_cast<std::uint32_t>(negative ? 0 - value : value);
    return static_cast<std::int32_t>(bits);
}
