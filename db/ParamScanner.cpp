/*
 * Walks a statement once from left to right, jumping over quoted text, bracketed names and
 * comments, and records each :NAME found in between.
 */
#include "ParamScanner.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

std::vector<ParamOccurrence> scanParams(const QString& sql)
{
    std::vector<ParamOccurrence> found;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n && sql[i] != close)
                ++i;
            // Steps past the closing mark. A doubled quote, as in 'it''s', reads as two literals
            // side by side, so its content is still skipped.
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1]) && (i == 0 || !isNameChar(sql[i - 1]))) {
            // A colon right after a name character, as in 12:30, does not get here.
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // In "x = :id" this records offset 4, length 3 and the name ID.
            found.push_back({i, j - i, sql.mid(i + 1, j - i - 1).toUpper()});
            i = j;
        } else {
            ++i;
        }
    }
    return found;
}

QStringList paramNames(const QString& sql)
{
    QStringList names;
    for (const ParamOccurrence& p : scanParams(sql))
        if (!names.contains(p.name))
            names << p.name;
    return names;
}
