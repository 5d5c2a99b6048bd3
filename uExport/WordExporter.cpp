#include "WordExporter.h"

#include "Dataset.h"
#include "Error.h"
#include "WordWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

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

// Writer empties a cell whose text holds a control character other than tab and line ends:
// each such character goes in as U+FFFD, so that the rest of the text arrives.
QString writerText(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = QChar(QChar::ReplacementCharacter);
    return text;
}

QStringList headerOf(const Dataset& tabela, const std::vector<int>& positions)
{
    QStringList names;
    for (int position : positions)
        names << writerText(tabela.field(position).displayName());
    return names;
}

// Every record from the first, each cell the field's text, a null empty.
WordWriter::Rows rowsOf(Dataset& tabela, const std::vector<int>& positions)
{
    tabela.first();
    WordWriter::Rows rows(size_t(tabela.rowCount()));
    for (int r = 0; r < tabela.rowCount(); ++r)
        for (int position : positions)
            rows[size_t(r)] << (tabela.isNull(r, position) ? QString() : writerText(tabela.text(r, position)));
    return rows;
}

// The writer module where the installation puts it, found from the program's own folder;
// else where this build made it (the program run from the build tree).
QString modulePath()
{
    const QString built = QStringLiteral(VELUNDA_WRITER_MODULE);
    if (built.isEmpty())
        return {};
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                              + QStringLiteral(VELUNDA_WRITER_MODULE_INSTALLED));
    return QFileInfo::exists(installed) ? installed : built;
}

}  // namespace

// The program's hold on the office: the loaded writer module and its writer, which keeps
// the connection to the office from one export to the next.
class WordExporter::WordApp {
public:
    // Throws Error naming what is missing when the module cannot be loaded.
    WordApp()
    {
        const QString path = modulePath();
        if (path.isEmpty())
            throw Error(
                QStringLiteral("A exportação para o Word não está disponível: este programa foi compilado "
                               "sem o SDK do LibreOffice (pacote libreoffice-dev)."));
        library_.setFileName(path);
        const auto make = reinterpret_cast<MakeWordWriter>(library_.resolve(VELUNDA_MAKE_WORD_WRITER));
        if (!make)
            throw Error(QStringLiteral("O LibreOffice não está instalado ou está incompleto: %1 (pacotes "
                                       "velunda-word e libreoffice-writer).")
                            .arg(library_.errorString()));
        writer_.reset(make());
    }

    WordWriter& writer() { return *writer_; }

private:
    QLibrary library_;  // outlives the writer: declared first
    std::unique_ptr<WordWriter> writer_;
};

WordExporter::WordExporter() = default;
WordExporter::~WordExporter() = default;

void WordExporter::paraWord(Dataset& tabela, const ChosenFields& fields, const QString& title, bool newDocument,
                            ExportProgress& progress)
{
    const std::vector<int> positions = positionsOf(tabela, fields);
    if (positions.empty())
        throw Error(QStringLiteral("Nenhum campo foi escolhido para a exportação."));
    if (!wordApp_)
        wordApp_ = std::make_unique<WordApp>();
    wordApp_->writer().write(
        title, headerOf(tabela, positions), newDocument, [&] { return rowsOf(tabela, positions); }, progress);
    tabela.last();
}
