/*
 * Turns the chosen fields of a dataset into a workbook with one sheet, a bold header row and one
 * row per record. sendToExcel() checks the limits and asks about an existing file before it builds
 * anything. The cells then pass from the workbook writer into a compound file held in memory, and
 * only the finished bytes go to the target, with the commit last.
 */
#include "SendToExcel.h"

#include "AtomicFile.h"
#include "CompoundFile.h"
#include "Dataset.h"
#include "DatasetWalk.h"
#include "Error.h"
#include "ExportProgress.h"
#include "TypedNumber.h"
#include "XlsWorkbookWriter.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <vector>

namespace {

constexpr int maxRecords = XlsWorkbookWriter::maxRows - 1;  // below the header row
constexpr std::size_t fileChunk = 1 << 16;

QString count(qlonglong n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

void checkFits(int records, std::size_t columns)
{
    // Exactly maxRecords records still fit; the header row is already taken off that limit.
    if (records > maxRecords)
        throw Error(QStringLiteral("A tabela tem %1 registros, mais do que uma planilha do Excel comporta "
                                   "(%2 abaixo da linha de títulos). Nada foi gravado. "
                                   "Use a exportação para Texto CSV.")
                        .arg(count(records), count(maxRecords)));
    if (columns > std::size_t(XlsWorkbookWriter::maxColumns))
        throw Error(QStringLiteral("Foram escolhidos %1 campos, mais do que uma planilha do Excel comporta "
                                   "(%2 colunas). Nada foi gravado. Use a exportação para Texto CSV.")
                        .arg(count(qlonglong(columns)), count(XlsWorkbookWriter::maxColumns)));
}

// A sheet column: the dataset field it shows and whether that field is numeric.
struct Column {
    // Index for reading the field from a record; the sheet column is instead the entry's place in
    // the vector.
    int field;
    bool numeric;
};

void addRecord(XlsWorkbookWriter& book, const Dataset& dataset, const std::vector<Column>& columns, int sheetRow)
{
    const Dataset::Row record = dataset.rowAt(dataset.recNo());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int field = columns[c].field;
        // Null and empty values leave the cell out altogether; the later columns keep their places
        // because the column number comes from c.
        if (record.isNull(field))
            continue;
        const std::string_view text = record.utf8(field);
        if (text.empty())
            continue;
        const int column = int(c);
        if (columns[c].numeric) {
            // A numeric field whose text typedNumber() does not accept falls through and is
            // written as text, so its content is not lost.
            if (const std::optional<double> number = typedNumber(text)) {
                book.addNumber(sheetRow, column, *number);
                continue;
            }
        }
        book.addText(sheetRow, column, text);
    }
}

// The header row, then one row per record, walking the dataset.
void fill(XlsWorkbookWriter& book, Dataset& tabela, const ChosenFields& fields, ExportProgress& progress)
{
    // One more row than records, for the header: 100 records of 5 fields reserve 505 cells.
    // checkFits() has bounded the record count, so adding 1 cannot overflow.
    book.reserveCells(std::size_t(tabela.recordCount() + 1) * fields.size());
    std::vector<Column> columns;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const Field& field = tabela.field(fields[c].position);
        columns.push_back({field.index(), isNumeric(field.dataType())});
        const QByteArray name = field.displayName().toUtf8();
        if (!name.isEmpty())
            book.addText(0, int(c), std::string_view(name.constData(), std::size_t(name.size())),
                         XlsWorkbookWriter::Style::Bold);
    }
    {
        // The walk moves the dataset's current record, so it is confined to this block and ends
        // before the progress bar is reset.
        const DatasetWalk walk(tabela, DatasetWalk::End::BackToNotedRecord);
        progress.setMaximum(tabela.recordCount());
        tabela.first();
        progress.setPosition(0);
        // Sheet row 0 holds the header, so the first record lands on row 1 and sheetRow is also
        // the number of records written.
        for (int sheetRow = 1; !tabela.eof(); ++sheetRow) {
            addRecord(book, tabela, columns, sheetRow);
            tabela.next();
            progress.setPosition(sheetRow);
        }
    }
    progress.setPosition(0);
}

}  // namespace

void sendToExcel(Dataset& tabela, const ChosenFields& fields, const QString& fileName, ExportProgress& progress,
                 const ReplaceQuestion& replace)
{
    checkFits(tabela.recordCount(), fields.size());
    if (QFileInfo::exists(fileName) && !replace(fileName))
        return;
    XlsWorkbookWriter book("Plan1");
    fill(book, tabela, fields, progress);
    CompoundFile compound("Workbook");
    book.writeStream([&compound](std::string_view part) { compound.write(part); });
    const std::string_view file = compound.finish();
    AtomicFile out(fileName);
    // file is only a view, so compound has to stay alive until the loop ends. With chunks of 65536
    // bytes, 150000 bytes go out as 65536, 65536 and 18928.
    for (std::size_t done = 0; done < file.size(); done += fileChunk)
        out.write(file.data() + done, std::min(fileChunk, file.size() - done));
    out.commit();
}
