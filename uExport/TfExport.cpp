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
#include <QFrame>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

namespace {

const QColor navy(0, 0, 128);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);
const QColor black(0, 0, 0);

// Per file type: the extension OK appends, the name label, the banner text.
struct TypeTexts {
    const char* extension;
    const char* nameLabel;
    const char* banner;
};
const TypeTexts typeTexts[] = {
    {"XLS", "Nome do Arquivo:", "Microsoft Excel (Somente para computadores que possuem o Excel instalado)"},
    {"CSV", "Nome do Arquivo:", "Texto CSV (Pode ser aberto com brOffice.org Calc, bloco de notas, etc.)"},
    {"DOC", "Titulo:", "Microsoft Word (Somente para computadores que possuem o Word instalado)"},
};

void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

void setBold(QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

QFrame* bevel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(geometry);
    return f;
}

QListWidget* fieldList(QWidget* parent, const char* name, const QRect& geometry, const QString& accessibleName)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setSortingEnabled(false);
    l->setGeometry(geometry);
    l->setAccessibleName(accessibleName);
    return l;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& text, int top,
                         const QString& accessibleName)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setGeometry(257, top, 65, 28);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setAccessibleName(accessibleName);
    setBold(b);
    return b;
}

// An entry of a field list: the display name, the field position attached.
void appendEntry(QListWidget* list, const QString& text, int position)
{
    auto* item = new QListWidgetItem(text);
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
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(11);  // 8 points at 96 dots per inch
    setFont(f);
    setFixedSize(566, 425);
    buildControls();
    setKeyboardOrder();
}

TfExport::~TfExport() = default;

void TfExport::buildControls()
{
    RadioGroup1 = new RadioGroup(QStringLiteral("Tipo de Arquivo destino:  "),
                                 {QStringLiteral("Microsoft &Excel"), QStringLiteral("&Texto CSV"),
                                  QStringLiteral("Microsoft &Word")},
                                 3, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(0, 0, 566, 47);
    RadioGroup1->layout()->setContentsMargins(8, 2, 8, 2);
    setTextColour(RadioGroup1, navy);
    RadioGroup1->setItemIndex(Csv);
    connect(RadioGroup1, &RadioGroup::itemChosen, this, [this] { guarded(this, [this] { RadioGroup1Click(); }); });

    Bevel1 = bevel(this, "Bevel1", QRect(0, 47, 566, 82));

    lbObs = new QLabel(this);
    lbObs->setObjectName(QStringLiteral("lbObs"));
    lbObs->setGeometry(3, 48, 561, 16);
    lbObs->setAutoFillBackground(true);
    {
        QPalette p = lbObs->palette();
        p.setColor(QPalette::Window, yellow);
        p.setColor(QPalette::WindowText, black);
        lbObs->setPalette(p);
    }
    setBold(lbObs);

    lblNomDst = label(this, "lblNomDst", QString(), 5, 72);
    setBold(lblNomDst);
    setTextColour(lblNomDst, navy);

    edNomDst = new QLineEdit(this);
    edNomDst->setObjectName(QStringLiteral("edNomDst"));
    edNomDst->setGeometry(127, 68, 402, 24);
    lblNomDst->setBuddy(edNomDst);

    BtnBuscaArquivo = new QPushButton(QStringLiteral("..."), this);
    BtnBuscaArquivo->setObjectName(QStringLiteral("BtnBuscaArquivo"));
    BtnBuscaArquivo->setGeometry(540, 69, 18, 22);
    BtnBuscaArquivo->setToolTip(QStringLiteral("BUSCA ARQUIVO"));
    BtnBuscaArquivo->setAccessibleName(QStringLiteral("BUSCA ARQUIVO"));
    BtnBuscaArquivo->setAutoDefault(false);
    setBold(BtnBuscaArquivo);
    connect(BtnBuscaArquivo, &QPushButton::clicked, this, [this] { guarded(this, [this] { BtnBuscaArquivoClick(); }); });

    Label1 = label(this, "Label1", QStringLiteral("não colocar a extensão do arquivo"), 203, 92);
    setBold(Label1);
    Label1->adjustSize();
    setTextColour(Label1, red);

    ckNovoDst = new QCheckBox(this);
    ckNovoDst->setObjectName(QStringLiteral("ckNovoDst"));
    ckNovoDst->setGeometry(8, 100, 177, 17);
    ckNovoDst->setChecked(true);
    setTextColour(ckNovoDst, navy);

    LabelSeparador = label(this, "LabelSeparador", QStringLiteral("Separador de colunas:"), 8, 102);
    setTextColour(LabelSeparador, navy);
    EditSeparador = new QLineEdit(QStringLiteral(";"), this);
    EditSeparador->setObjectName(QStringLiteral("EditSeparador"));
    EditSeparador->setGeometry(137, 98, 17, 21);
    EditSeparador->setMaxLength(32767);
    setBold(EditSeparador);
    LabelSeparador->setBuddy(EditSeparador);

    Bevel2 = bevel(this, "Bevel2", QRect(0, 129, 566, 243));

    lblOrigem = label(this, "lblOrigem", QStringLiteral("Campos da tabela:"), 88, 136);
    setTextColour(lblOrigem, navy);
    lbOrigem = fieldList(this, "lbOrigem", QRect(88, 152, 144, 201), QStringLiteral("Campos da tabela"));
    lblOrigem->setBuddy(lbOrigem);

    btIncluir = speedButton(this, "btIncluir", QStringLiteral(">"), 161, QStringLiteral("Incluir os campos selecionados"));
    btIncTudo = speedButton(this, "btIncTudo", QStringLiteral(">>"), 211, QStringLiteral("Incluir todos os campos"));
    btExcluir = speedButton(this, "btExcluir", QStringLiteral("<"), 261, QStringLiteral("Excluir os campos selecionados"));
    btExcTudo = speedButton(this, "btExcTudo", QStringLiteral("<<"), 311, QStringLiteral("Excluir todos os campos"));
    btExcluir->setEnabled(false);
    btExcTudo->setEnabled(false);
    connect(btIncluir, &QToolButton::clicked, this, [this] { guarded(this, [this] { btIncluirClick(); }); });
    connect(btIncTudo, &QToolButton::clicked, this, [this] { guarded(this, [this] { btIncTudoClick(); }); });
    connect(btExcluir, &QToolButton::clicked, this, [this] { guarded(this, [this] { btExcluirClick(); }); });
    connect(btExcTudo, &QToolButton::clicked, this, [this] { guarded(this, [this] { btExcTudoClick(); }); });

    lblDestino = label(this, "lblDestino", QStringLiteral("Campos a exportar:"), 346, 136);
    setTextColour(lblDestino, navy);
    lbDestino = fieldList(this, "lbDestino", QRect(346, 152, 144, 201), QStringLiteral("Campos a exportar"));
    lblDestino->setBuddy(lbDestino);

    btOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setGeometry(137, 381, 75, 25);
    btOk->setDefault(true);
    btOk->setEnabled(false);
    connect(btOk, &QPushButton::clicked, this, &TfExport::btOkClick);

    btCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setGeometry(345, 381, 75, 25);
    btCancelar->setAutoDefault(false);
    connect(btCancelar, &QPushButton::clicked, this, [this] { guarded(this, [this] { btCancelarClick(); }); });

    ProgressBar1 = new ExportProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 407, 566, 18);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("Progresso da exportação"));

    sd1 = new QFileDialog(this);
    sd1->setObjectName(QStringLiteral("sd1"));
    sd1->setAcceptMode(QFileDialog::AcceptSave);
    sd1->setFileMode(QFileDialog::AnyFile);
    sd1->setOption(QFileDialog::DontConfirmOverwrite);

    RadioGroup1Click();
}

void TfExport::setKeyboardOrder()
{
    const QList<QWidget*> order = {edNomDst, ckNovoDst, lbOrigem, lbDestino, btOk, btCancelar,
                                   RadioGroup1->button(Excel), RadioGroup1->button(Csv), RadioGroup1->button(Word),
                                   BtnBuscaArquivo, EditSeparador};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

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
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded(this, [this] { FormActivate(); });
}

void TfExport::FormActivate()
{
    RadioGroup1Click();
    lbOrigem->clear();
    lbDestino->clear();
    if (tabela_) {
        if (edNomDst->text().isEmpty()) {
            QString folder = QDir::toNativeSeparators(QDir::currentPath());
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
    ckNovoDst->setVisible(type != Csv);
    ckNovoDst->setText(type == Word ? QStringLiteral("Novo Documento") : QStringLiteral("Nova pasta"));
    BtnBuscaArquivo->setVisible(type != Word);
    LabelSeparador->setVisible(type == Csv);
    EditSeparador->setVisible(type == Csv);
    lbObs->setText(QString::fromUtf8(texts.banner));
}

void TfExport::btIncluirClick()
{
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
    for (int i = 0; i < lbOrigem->count(); ++i)
        appendEntry(lbDestino, lbOrigem->item(i));
    lbOrigem->clear();
    SetItem(lbOrigem, 0);
}

void TfExport::btExcTudoClick()
{
    for (int i = lbDestino->count() - 1; i >= 0; --i)
        appendEntry(lbOrigem, lbDestino->item(i));
    lbDestino->clear();
    SetItem(lbDestino, 0);
}

// Moves the selected entries to the end of the destination, walking up from the last:
// several arrive in reverse order of their places.
void TfExport::MoveSelected(QListWidget* list, QListWidget* destination)
{
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->item(i)->isSelected()) {
            appendEntry(destination, list->item(i));
            delete list->takeItem(i);
        }
    }
}

int TfExport::GetFirstSelection(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    return -1;
}

void TfExport::SetItem(QListWidget* list, int index)
{
    list->setFocus();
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
    btOk->setEnabled(target);
}

// The folder of the name box's text where it exists, else the current directory.
QString TfExport::browseFolder() const
{
    const QString text = edNomDst->text();
    if (!text.isEmpty()) {
        const QFileInfo name(QDir::fromNativeSeparators(text));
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
    if (name.endsWith(u'.' + extension, Qt::CaseInsensitive))
        name.chop(extension.size() + 1);
    edNomDst->setText(name);
}

void TfExport::btOkClick()
{
    setResult(QDialog::Accepted);
    guarded(this, [this] { exportFile(); });
    accept();
}

void TfExport::exportFile()
{
    if (!tabela_)
        return;
    const int type = fileType();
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
