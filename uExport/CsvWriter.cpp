#include "CsvWriter.h"

#include "AtomicFile.h"
#include "Dataset.h"
#include "Error.h"
#include "ExportProgress.h"
#include "Windows1252.h"

#include <vector>

namespace {

QString described(char32_t c)
{
    return QStringLiteral("o caractere \"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1), QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

[[noreturn]] void unencodable(const QString& where, char32_t c)
{
    throw Error(QStringLiteral("%1 contém %2, que a codificação Windows-1252 não comporta. Nada foi gravado.")
                    .arg(where, described(c)));
}

}  // namespace

CsvWriter::CsvWriter(const QString& separator) : separatorUtf8_(separator.toStdString())
{
    if (const std::optional<char32_t> c = Windows1252::append(separator_, separatorUtf8_))
        unencodable(QStringLiteral("O separador de colunas"), *c);
}

bool CsvWriter::needsQuotes(std::string_view utf8) const
{
    for (const char ch : utf8)
        if (ch == '"' || ch == '\r' || ch == '\n')
            return true;
    return !separatorUtf8_.empty() && utf8.find(separatorUtf8_) != std::string_view::npos;
}

std::optional<char32_t> CsvWriter::appendValue(std::string& line, std::string_view utf8) const
{
    if (!needsQuotes(utf8))
        return Windows1252::append(line, utf8);
    scratch_.clear();
    if (const std::optional<char32_t> c = Windows1252::append(scratch_, utf8))
        return c;
    line.push_back('"');
    for (const char ch : scratch_) {
        if (ch == '"')
            line.push_back('"');
        line.push_back(ch);
    }
    line.push_back('"');
    return std::nullopt;
}

void CsvWriter::write(Dataset& tabela, const ChosenFields& fields, const QString& fileName,
                      ExportProgress& progress) const
{
    AtomicFile file(fileName);
    int counter = 1;
    progress.setMaximum(tabela.recordCount());
    tabela.first();

    std::vector<QByteArray> names;
    for (const ChosenField& f : fields)
        names.push_back(tabela.field(f.position).displayName().toUtf8());
    std::string line;
    if (const auto bad = appendLine(line, fields.size(), [&](std::size_t i) {
            return std::string_view(names[i].constData(), std::size_t(names[i].size()));
        }))
        unencodable(QStringLiteral("O nome do campo %1").arg(QString::fromUtf8(names[bad->value])), bad->character);
    file.write(line);

    while (!tabela.eof()) {
        progress.setPosition(++counter);
        const int row = tabela.recNo();
        line.clear();
        if (const auto bad = appendLine(line, fields.size(),
                                        [&](std::size_t i) { return tabela.utf8(row, fields[i].position); }))
            unencodable(QStringLiteral("O campo %1 do registro %2")
                            .arg(tabela.field(fields[bad->value].position).displayName())
                            .arg(row + 1),
                        bad->character);
        file.write(line);
        tabela.next();
    }
    file.commit();
}
