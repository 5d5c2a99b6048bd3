#include "WordExporter.h"

#include "Dataset.h"
#include "Error.h"
#include "OfficeConnection.h"
#include "OfficeProcess.h"
#include "WriterDocument.h"
#include "WriterTable.h"
#include "UnoText.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>

#include <QDeadlineTimer>
#include <QThread>

using namespace css;

namespace {

constexpr int kStartSeconds = 30;  // the longest wait for a starting office
constexpr int kMaxStarts = 4;      // a fresh profile ends the first start and asks for another

// The chosen fields' positions, checked against the dataset's field list.
std::vector<int> positionsOf(const Dataset& tabela, const ChosenFields& fields)
{
    std::vector<int> positions;
    positions.reserve(fields.size());
    for (const ChosenField& chosen : fields) {
        if (chosen.position < 0 || chosen.position >= tabela.fieldCount())
            throw Error(QStringLiteral("List index out of bounds (%1)").arg(chosen.position));
        positions.push_back(chosen.position);
    }
    return positions;
}

uno::Sequence<uno::Any> headerOf(const Dataset& tabela, const std::vector<int>& positions)
{
    uno::Sequence<uno::Any> names(sal_Int32(positions.size()));
    uno::Any* name = names.getArray();
    for (int position : positions)
        *name++ <<= toOUString(tabela.field(position).displayName());
    return names;
}

// Every record from the first, each cell the field's text, a null empty.
WriterTable::Rows rowsOf(const Dataset& tabela, const std::vector<int>& positions)
{
    WriterTable::Rows rows(tabela.rowCount());
    uno::Sequence<uno::Any>* row = rows.getArray();
    for (int r = 0; r < tabela.rowCount(); ++r, ++row) {
        row->realloc(sal_Int32(positions.size()));
        uno::Any* cell = row->getArray();
        for (int position : positions)
            *cell++ <<= tabela.isNull(r, position) ? rtl::OUString() : toOUString(tabela.text(r, position));
    }
    return rows;
}

} // namespace

// The program's connection to the office it started (or found accepting on its pipe).
class WordExporter::WordApp {
public:
    // Connects to the office on the pipe, starting it when nothing accepts there.
    // Throws Error when the office is missing, cannot start or does not answer in time.
    static std::unique_ptr<WordApp> open()
    {
        OfficeProcess process;
        process.checkInstalled();
        const rtl::OUString pipe = toOUString(process.pipeName());
        const rtl::OUString folder = toOUString(process.programFolder());
        if (auto connection = OfficeConnection::tryConnect(pipe, folder))
            return std::unique_ptr<WordApp>(new WordApp(std::move(connection)));
        process.start();
        int starts = 1;
        const QDeadlineTimer deadline(kStartSeconds * 1000);
        for (;;) {
            QThread::msleep(100);
            if (auto connection = OfficeConnection::tryConnect(pipe, folder))
                return std::unique_ptr<WordApp>(new WordApp(std::move(connection)));
            if (deadline.hasExpired())
                throw Error(QStringLiteral("O LibreOffice (%1) não respondeu em %2 segundos.")
                                .arg(process.program())
                                .arg(kStartSeconds));
            if (process.hasEnded()) {
                if (starts == kMaxStarts)
                    throw Error(QStringLiteral("O LibreOffice (%1) terminou logo ao ser iniciado.")
                                    .arg(process.program()));
                process.start();
                ++starts;
            }
        }
    }

    // False once the office has been closed or has died.
    bool answers() const { return connection_->answers(); }

    const uno::Reference<frame::XDesktop2>& desktop() const { return connection_->desktop(); }

private:
    explicit WordApp(std::unique_ptr<OfficeConnection> connection) : connection_(std::move(connection)) {}

    std::unique_ptr<OfficeConnection> connection_;
};

WordExporter::WordExporter() = default;
WordExporter::~WordExporter() = default;

void WordExporter::paraWord(Dataset& tabela, const ChosenFields& fields, const QString& title, bool newDocument)
{
    const std::vector<int> positions = positionsOf(tabela, fields);
    if (positions.empty())
        throw Error(QStringLiteral("Nenhum campo foi escolhido para a exportação."));
    const auto columns = sal_Int32(positions.size());
    try {
        if (wordApp_ && !wordApp_->answers())
            wordApp_.reset();
        if (!wordApp_)
            wordApp_ = WordApp::open();
        WriterDocument document = WriterDocument::take(wordApp_->desktop(), newDocument);
        document.show();
        document.hideSpellingMarks();
        const WriterDocument::ControllersLock lock(document);
        WriterTable table(document.insertTitleAndTable(toOUString(title), columns), columns);
        table.setHeader(headerOf(tabela, positions));
        tabela.first();
        table.appendRows(rowsOf(tabela, positions));
        tabela.last();
    } catch (const lang::DisposedException&) {
        throw Error(QStringLiteral("A conexão com o LibreOffice foi perdida durante a exportação."));
    } catch (const uno::Exception& e) {
        throw Error(QStringLiteral("O LibreOffice Writer recusou a exportação: %1").arg(toQString(e.Message)));
    }
}
