// The texts that become statement text or integer parameters: integerFromText (the year
// and semester edits) against a reference reading, and the checks of SplicedValue: a code
// or code list is passed only when it is decimal, and a quoted text reads back as itself
// and never shows a parameter to the scanner.
#include "Error.h"
#include "FuzzSupport.h"
#include "IntegerText.h"
#include "ParamScanner.h"
#include "SplicedValue.h"

#include <QStringList>
#include <cstdint>
#include <optional>

namespace {

int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 99;
}

// Leading blanks, a sign, then decimal digits in the 32-bit range, or '$' and at most
// eight significant hex digits taken as the 32-bit pattern.
std::optional<std::int32_t> referenceInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const bool hex = i < text.size() && text[i] == u'$';
    if (hex)
        ++i;
    const int base = hex ? 16 : 10;
    QString digits = text.mid(i);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits)
        if (digitValue(c.unicode()) >= base)
            return std::nullopt;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > (hex ? 8 : 10))
        return std::nullopt;
    bool ok = false;
    const long long magnitude = digits.toLongLong(&ok, base);
    FUZZ_CHECK(ok, digits);
    if (hex)
        return std::int32_t(std::uint32_t(negative ? -magnitude : magnitude));
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

bool isCode(const QString& text)
{
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    if (text.size() == start)
        return false;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i].unicode() < u'0' || text[i].unicode() > u'9')
            return false;
    return true;
}

// The text of a single-quoted SQL literal, or nothing when it is not exactly one.
std::optional<QString> unquoted(const QString& literal)
{
    if (literal.size() < 2 || !literal.startsWith(u'\'') || !literal.endsWith(u'\''))
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == u'\'') {
            if (literal[i + 1] != u'\'' || i + 2 == literal.size())
                return std::nullopt;
            ++i;
        }
        text += literal[i];
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t selector = input.byte();
    const QString text = input.text(selector, input.rest());

    std::optional<int> read;
    try {
        read = integerFromText(text);
    } catch (const Error& e) {
        FUZZ_CHECK(e.text().contains(text), text);
    }
    FUZZ_CHECK(read == referenceInteger(text), text);

    const QString filter = QStringLiteral("Departamento");
    try {
        FUZZ_CHECK(SplicedValue::code(text, filter) == text && isCode(text), text);
    } catch (const Error&) {
        FUZZ_CHECK(!isCode(text), text);
    }
    bool allCodes = true;
    for (const QString& item : text.split(u','))
        allCodes = allCodes && isCode(item);
    try {
        FUZZ_CHECK(SplicedValue::codeList(text, filter) == text && allCodes, text);
    } catch (const Error&) {
        FUZZ_CHECK(!allCodes, text);
    }

    const QString literal = SplicedValue::quoted(text);
    FUZZ_CHECK(unquoted(literal) == text, literal);
    const QString statement = QStringLiteral("SELECT * FROM TURMAS WHERE SIGLA_TURMA = ") + literal
                              + QStringLiteral(" AND ANO = :ANO");
    const QStringList names = paramNames(statement);
    FUZZ_CHECK(names == QStringList{QStringLiteral("ANO")}, statement);
    return 0;
}
