// The parameter scanner over any statement text: every occurrence it reports is a colon
// followed by a whole name, in order, not overlapping, its name upper-cased; the list of
// names holds each once. Text added after it changes nothing found before, and the text
// as a quoted literal holds no parameter.
#include "FuzzSupport.h"
#include "ParamScanner.h"

#include <QStringList>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t selector = input.byte();
    const QString sql = input.text(selector, input.rest());

    const std::vector<ParamOccurrence> found = scanParams(sql);
    int end = 0;
    QStringList order;
    for (const ParamOccurrence& p : found) {
        FUZZ_CHECK(p.offset >= end && p.length >= 2 && p.offset + p.length <= sql.size(), sql);
        FUZZ_CHECK(sql[p.offset] == u':' && (p.offset == 0 || !isNameChar(sql[p.offset - 1])), sql);
        for (int i = p.offset + 1; i < p.offset + p.length; ++i)
            FUZZ_CHECK(isNameChar(sql[i]), sql);
        FUZZ_CHECK(p.offset + p.length == sql.size() || !isNameChar(sql[p.offset + p.length]), sql);
        FUZZ_CHECK(p.name == sql.mid(p.offset + 1, p.length - 1).toUpper(), sql);
        end = p.offset + p.length;
        if (!order.contains(p.name))
            order << p.name;
    }
    FUZZ_CHECK(paramNames(sql) == order, sql);

    // Text appended after the statement changes nothing found before it.
    for (const QString& tail : {QStringLiteral("\n'x :HIDDEN'"), QStringLiteral("\n/* :HIDDEN */")}) {
        const std::vector<ParamOccurrence> more = scanParams(sql + tail);
        FUZZ_CHECK(more.size() >= found.size(), sql);
        for (std::size_t i = 0; i < found.size(); ++i)
            FUZZ_CHECK(more[i].offset == found[i].offset && more[i].name == found[i].name, sql);
    }
    const QString literal = QStringLiteral("'") + QString(sql).replace(u'\'', QStringLiteral("''")) + u'\'';
    FUZZ_CHECK(scanParams(literal).empty(), sql);
    return 0;
}
