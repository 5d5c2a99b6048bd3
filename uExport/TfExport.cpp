/*
 * Runs the export dialog: the user moves fields between a source and a destination list, picks a
 * file type and starts the export. Each entry carries its field's position in the dataset, so the
 * order of the destination list becomes the order of the exported columns. Each showing refills
 * the lists through FormActivate(). Every move ends in SetItem(), which restores a selection and
 * has VerBotoes() enable the buttons that make sense. OK goes through exportFile(), which hands
 * the chosen fields to the Excel, CSV or Word export.
 */
#include "TfExport.h"

#include "CsvWriter.h"
#include "Dataset.h"
#include "ErrorBox.h"
#include "ExportProgressBar.h"
#include "RadioGroup.h"
#include "Guard.h"
#include "SendToExcel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace {

// Per file type: the extension OK appends, the name label, the banner text.
struct TypeTexts {
    const char* extension;
    const char* nameLabel;
    const char* banner;
};
// Indexed by fileType(), so the rows must keep the order of the radio buttons and of the Excel,
// Csv and Word values.
const TypeTexts typeTexts[] = {
    {"XLS", "Nome do Arquivo:", "Microsoft Excel (Somente para computadores que possuem o Excel instalado)"},
    {"CSV", "Nome do Arquivo:", "Texto CSV (Pode ser aberto com brOffice.org Calc, bloco de notas, etc.)"},
    {"DOC", "Titulo:", "Microsoft Word (Somente para computadores que possuem o Word instalado)"},
};

// An entry of a field list: the display name, the field position attached.
void appendEntry(QListWidget* list, const QString& text, int position)
{
    auto* item = new QListWidgetItem(text);
    // The position travels with the entry through every move, since neither its row nor its text
    // has to identify the field.
    item->setData(Qt::UserRole, position);
    list->addItem(item);
}

void appendEntry(QListWidget* list, const QListWidgetItem* entry)
{
    appendEntry(list, entry->text(), entry->data(Qt::UserRole).toInt());
}

}  // namespace

TfExport::TfExport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fExport"));
    setWindowTitle(QStringLiteral("Exportação de dados"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(11);  // 8 points at 96 dots per inch
    setFont(f);
    setFixedSize(566, 425);
    buildControls();
    setKeyboardOrder();
}

TfExport::~TfExport() = default;

int TfExport::fileType() const
{
    return RadioGroup1->itemIndex();
}

ChosenFields TfExport::chosenFields() const
{
    ChosenFields fields;
    for (int i = 0; i < lbDestino->count(); ++i) {
        const QListWidgetItem* entry = lbDestino->item(i);
        fields.push_back({entry->text(), entry->data(Qt::UserRole).toInt()});
    }
    return fields;
}

// The dialog is activated by each showing; its own file dialog and message boxes
// hand the activation back without a new one.
void TfExport::showEvent(QShowEvent* event)
{
    buildForShowing();
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when the window is restored;
    // refilling the lists then would throw away the user's choice.
    if (!event->spontaneous())
        guarded(this, [this] { FormActivate(); });
}

bool TfExport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == lbOrigem || watched == lbDestino)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the numeric pad arrives with KeypadModifier set, so that modifier is
        // left out of the test; Ctrl, Shift or Alt still make the key pass on.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        QToolButton* move = watched == lbOrigem ? btIncluir : btExcluir;
        // Enter moves entries out of either list, Delete only out of the destination, and neither
        // acts while the matching button is disabled.
        if (plain && move->isEnabled() && (enter || (watched == lbDestino && key->key() == Qt::Key_Delete))) {
            move->click();
            // Swallowing the key keeps Enter from also reaching the dialog, where it could press
            // the default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfExport::FormActivate()
{
    RadioGroup1Click();
    lbOrigem->clear();
    lbDestino->clear();
    if (tabela_) {
        // Only an empty box gets a proposed name, so what the user typed or picked survives the
        // next showing.
        if (edNomDst->text().isEmpty()) {
            QString folder = QDir::toNativeSeparators(QDir::currentPath());
            // A root folder already ends with its separator; the others need one before the name.
            if (!folder.endsWith(QDir::separator()))
                folder += QDir::separator();
            edNomDst->setText(folder + tabela_->name());
        }
        for (int i = 0; i < tabela_->fieldCount(); ++i)
            appendEntry(lbOrigem, tabela_->field(i).displayName(), i);
    }
    VerBotoes();
}

void TfExport::RadioGroup1Click()
{
    const int type = fileType();
    const TypeTexts& texts = typeTexts[type];
    lblNomDst->setText(QString::fromUtf8(texts.nameLabel));
    lblNomDst->adjustSize();
    // A CSV file has no new document or workbook to choose, Word takes no file name to browse for,
    // and only CSV has a separator.
    ckNovoDst->setVisible(type != Csv);
    ckNovoDst->setText(type == Word ? QStringLiteral("Novo Documento") : QStringLiteral("Nova pasta"));
    BtnBuscaArquivo->setVisible(type != Word);
    LabelSeparador->setVisible(type == Csv);
    EditSeparador->setVisible(type == Csv);
    lbObs->setText(QString::fromUtf8(texts.banner));
}

void TfExport::btIncluirClick()
{
    // Noted before the move, which removes the selected rows. With rows 1 and 3 of five selected,
    // first is 1; three entries remain, and row 1 is then the one that was row 2.
    const int first = GetFirstSelection(lbOrigem);
    MoveSelected(lbOrigem, lbDestino);
    SetItem(lbOrigem, first);
}

void TfExport::btExcluirClick()
{
    const int first = GetFirstSelection(lbDestino);
    MoveSelected(lbDestino, lbOrigem);
    SetItem(lbDestino, first);
}

void TfExport::btIncTudoClick()
{
    // Copied from the top and cleared afterwards, so the entries keep their order behind those
    // already chosen.
    for (int i = 0; i < lbOrigem->count(); ++i)
        appendEntry(lbDestino, lbOrigem->item(i));
    lbOrigem->clear();
    SetItem(lbOrigem, 0);
}

void TfExport::btExcTudoClick()
{
    // Walks up from the last entry, so the order is reversed: A, B, C arrive in the source list as
    // C, B, A.
    for (int i = lbDestino->count() - 1; i >= 0; --i)
        appendEntry(lbOrigem, lbDestino->item(i));
    lbDestino->clear();
    SetItem(lbDestino, 0);
}

// Moves the selected entries to the end of the destination, walking up from the last:
// several arrive in reverse order of their places.
void TfExport::MoveSelected(QListWidget* list, QListWidget* destination)
{
    // Going upwards also keeps the indices valid: taking a row out shifts only the rows below it,
    // which have been visited already.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->item(i)->isSelected()) {
            appendEntry(destination, list->item(i));
            // takeItem() gives the item up to the caller, so it has to be deleted here; the
            // destination has its own copy.
            delete list->takeItem(i);
        }
    }
}

int TfExport::GetFirstSelection(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    // No selection; SetItem() turns -1 into the first row.
    return -1;
}

void TfExport::SetItem(QListWidget* list, int index)
{
    list->setFocus();
    // An index past the end falls back to the last row: after the last two of five entries have
    // moved, index 3 becomes 2. For an empty list last is -1, and the count check below keeps that
    // from being used as a row.
    const int last = list->count() - 1;
    if (index == -1)
        index = 0;
    else if (index > last)
        index = last;
    if (list->count() > 0)
        list->setCurrentRow(index, QItemSelectionModel::Select);
    VerBotoes();
}

void TfExport::VerBotoes()
{
    const bool source = lbOrigem->count() > 0;
    const bool target = lbDestino->count() > 0;
    btIncluir->setEnabled(source);
    btIncTudo->setEnabled(source);
    btExcluir->setEnabled(target);
    btExcTudo->setEnabled(target);
    // OK asks for at least one chosen field, so an export started by the button has a column to
    // write.
    btOk->setEnabled(target);
}

// The folder of the name box's text where it exists, else the current directory.
QString TfExport::browseFolder() const
{
    const QString text = edNomDst->text();
    if (!text.isEmpty()) {
        const QFileInfo name(QDir::fromNativeSeparators(text));
        // A folder in the box is taken itself, anything else gives the folder it lies in; a
        // relative text is resolved against the current directory.
        const QString folder = name.isDir() ? name.absoluteFilePath() : name.absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::currentPath();
}

void TfExport::BtnBuscaArquivoClick()
{
    const QString extension = QString::fromLatin1(typeTexts[fileType()].extension);
    sd1->setDefaultSuffix(extension);
    sd1->setNameFilter(QStringLiteral("%1 (*.%1 *.%2)").arg(extension, extension.toLower()));
    sd1->setDirectory(browseFolder());
    sd1->selectFile(QString());
    if (sd1->exec() != QDialog::Accepted || sd1->selectedFiles().isEmpty())
        return;
    QString name = QDir::toNativeSeparators(sd1->selectedFiles().constFirst());
    // exportFile() appends the extension again, so it is taken off here in whatever case it was
    // written: "dados.xls" loses its last 4 characters and is later written as "dados.XLS".
    if (name.endsWith(u'.' + extension, Qt::CaseInsensitive))
        name.chop(extension.size() + 1);
    edNomDst->setText(name);
}

void TfExport::btOkClick()
{
    setResult(QDialog::Accepted);
    guarded(this, [this] { exportFile(); });
    // Reached also when the export returned early, for instance because the user declined to
    // replace the file.
    accept();
}

void TfExport::exportFile()
{
    if (!tabela_)
        return;
    const int type = fileType();
    // The extension is appended for each type, so the Word export too receives the box's text with
    // ".DOC" behind it.
    const QString name = edNomDst->text() + u'.' + QString::fromLatin1(typeTexts[type].extension);
    const ChosenFields fields = chosenFields();
    switch (type) {
    case Excel:
        sendToExcel(*tabela_, fields, name, *ProgressBar1, [this](const QString& f) { return askReplace(f); });
        break;
    case Csv:
        ParaTexto(fields, name);
        break;
    case Word:
        wordExporter_.paraWord(*tabela_, fields, name, ckNovoDst->isChecked(), *ProgressBar1);
        break;
    }
}

// CSV in Windows-1252; a text outside it is refused, and the user may have the whole
// file written in UTF-8 instead. Não writes nothing.
void TfExport::ParaTexto(const ChosenFields& fields, const QString& fileName)
{
    const QString separator = EditSeparador->text();
    try {
        CsvWriter(separator).write(*tabela_, fields, fileName, *ProgressBar1);
    } catch (const CsvWriter::Unencodable& refusal) {
        if (!askQuestion(this, refusal.text() + QStringLiteral(" Gravar o arquivo em UTF-8?")))
            return;
        // The second run starts from the first record again, with UTF-8 for the whole file rather
        // than for the refused text alone.
        CsvWriter(separator, CsvWriter::Encoding::Utf8).write(*tabela_, fields, fileName, *ProgressBar1);
    }
    showNotice(this, QStringLiteral("O ARQUIVO: ") + fileName + QStringLiteral(" FOI CRIADO COM SUCESSO."));
}

bool TfExport::askReplace(const QString& fileName)
{
    return askQuestion(this, QStringLiteral("O ARQUIVO: ") + fileName + QStringLiteral(" JÁ EXISTE. DESEJA SUBSTITUÍ-LO?"));
}

void TfExport::btCancelarClick()
{
    reject();
}
