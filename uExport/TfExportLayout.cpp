// The export dialog's controls: where each sits, its caption, colours and accessible name,
// which handler each signal goes to, and the keyboard order. The behaviour lives in TfExport.cpp.
#include "TfExport.h"

#include "ExportProgressBar.h"
#include "Guard.h"
#include "KeyToolTip.h"
#include "RadioGroup.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

const QColor navy(0, 0, 128);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);
const QColor black(0, 0, 0);

// Labels draw with WindowText, buttons with ButtonText and edit fields with Text, so setting all
// three roles lets one helper serve any of these controls. No colour group is named, so the colour
// also applies while the control is disabled.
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

// adjustSize measures the text and font of this moment. A caller that later changes either must
// call it again, or the label may cut its text off.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

// Sibling widgets stack in order of creation, so a frame has to be made before the controls that
// lie on it; made later, it would cover them and take their mouse clicks.
QFrame* bevel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(geometry);
    return f;
}

// Sorting stays off because the order of the entries carries meaning: chosenFields reads the
// target list from top to bottom as the order of export.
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

// A button that takes no focus: its key, shown in its tooltip, presses it from any control.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& text, int top, const QString& accessibleName,
                         const QKeySequence& key)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    // Must follow setText, which replaces a button's shortcut with the mnemonic in its text, or
    // clears it where there is none, as with ">".
    b->setShortcut(key);
    b->setToolTip(keyToolTip(accessibleName, key));
    // The column spans x 257 to 322, between the source list, which ends at 232, and the target
    // list, which starts at 346.
    b->setGeometry(257, top, 65, 28);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setAccessibleName(accessibleName);
    setBold(b);
    return b;
}

}  // namespace

// The controls are children of the dialog, which deletes them, so the members are plain pointers
// that hold nothing usable until they are assigned here. Positions are fixed pixels in bands from
// top to bottom: file type 0 to 47, file options 47 to 129, lists 129 to 372, buttons 381 to 406,
// progress 407 to 425. Making one band taller means moving those below it.
void TfExport::buildControls()
{
    // The captions must stay in the order of FileType, because its values serve as item indexes
    // here and in setKeyboardOrder: Excel 0, Csv 1, Word 2.
    RadioGroup1 = new RadioGroup(
        QStringLiteral("Tipo de Arquivo destino:  "),
        {QStringLiteral("Microsoft &Excel"), QStringLiteral("&Texto CSV"), QStringLiteral("Microsoft &Word")}, 3, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(0, 0, 566, 47);
    RadioGroup1->layout()->setContentsMargins(8, 2, 8, 2);
    setTextColour(RadioGroup1, navy);
    // Chosen before the signal is connected, since the handler must not run while the controls
    // made further down are still unset; it is called directly at the end instead.
    RadioGroup1->setItemIndex(Csv);
    connectGuarded(RadioGroup1, &RadioGroup::itemChosen, this, &TfExport::RadioGroup1Click);

    Bevel1 = bevel(this, "Bevel1", QRect(0, 47, 566, 82));

    lbObs = new QLabel(this);
    lbObs->setObjectName(QStringLiteral("lbObs"));
    lbObs->setGeometry(3, 48, 561, 16);
    // A label leaves its background unpainted by default; without this the yellow Window colour
    // below would not show.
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
    // Push buttons in a dialog are auto-default, so Enter on this one would press it. With that
    // off, Enter goes to the default button, OK, and does nothing while OK is disabled.
    BtnBuscaArquivo->setAutoDefault(false);
    setBold(BtnBuscaArquivo);
    connectGuarded(BtnBuscaArquivo, &QPushButton::clicked, this, &TfExport::BtnBuscaArquivoClick);

    Label1 = label(this, "Label1", QStringLiteral("não colocar a extensão do arquivo"), 203, 92);
    setBold(Label1);
    // label() measured the text in the normal font; bold is wider, so the size is taken again.
    Label1->adjustSize();
    setTextColour(Label1, red);

    ckNovoDst = new QCheckBox(this);
    ckNovoDst->setObjectName(QStringLiteral("ckNovoDst"));
    // The check box occupies the same spot as LabelSeparador and EditSeparador, so it must not be
    // visible together with them.
    ckNovoDst->setGeometry(8, 100, 177, 17);
    ckNovoDst->setChecked(true);
    setTextColour(ckNovoDst, navy);

    LabelSeparador = label(this, "LabelSeparador", QStringLiteral("Separador de colunas:"), 8, 102);
    setTextColour(LabelSeparador, navy);
    EditSeparador = new QLineEdit(QStringLiteral(";"), this);
    EditSeparador->setObjectName(QStringLiteral("EditSeparador"));
    EditSeparador->setGeometry(137, 98, 17, 21);
    // The box is 17 pixels wide, but that does not limit the text: a separator may have several
    // characters, and code that reads it must not assume one.
    EditSeparador->setMaxLength(32767);
    setBold(EditSeparador);
    LabelSeparador->setBuddy(EditSeparador);

    Bevel2 = bevel(this, "Bevel2", QRect(0, 129, 566, 243));

    lblOrigem = label(this, "lblOrigem", QStringLiteral("Campos da tabela:"), 88, 136);
    setTextColour(lblOrigem, navy);
    lbOrigem = fieldList(this, "lbOrigem", QRect(88, 152, 144, 201), QStringLiteral("Campos da tabela"));
    lblOrigem->setBuddy(lbOrigem);

    // The arrow key points the way the fields move, and Shift extends the move to all of them. The
    // four keys must differ: Qt treats a shared shortcut as ambiguous and presses neither button.
    btIncluir = speedButton(this, "btIncluir", QStringLiteral(">"), 161, QStringLiteral("Incluir os campos selecionados"),
                            QKeySequence(Qt::ALT | Qt::Key_Right));
    btIncTudo = speedButton(this, "btIncTudo", QStringLiteral(">>"), 211, QStringLiteral("Incluir todos os campos"),
                            QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right));
    btExcluir = speedButton(this, "btExcluir", QStringLiteral("<"), 261, QStringLiteral("Excluir os campos selecionados"),
                            QKeySequence(Qt::ALT | Qt::Key_Left));
    btExcTudo = speedButton(this, "btExcTudo", QStringLiteral("<<"), 311, QStringLiteral("Excluir todos os campos"),
                            QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left));
    // The target list starts empty, so there is nothing to take out yet. Disabling a button also
    // turns off its shortcut.
    btExcluir->setEnabled(false);
    btExcTudo->setEnabled(false);
    connectGuarded(btIncluir, &QToolButton::clicked, this, &TfExport::btIncluirClick);
    connectGuarded(btIncTudo, &QToolButton::clicked, this, &TfExport::btIncTudoClick);
    connectGuarded(btExcluir, &QToolButton::clicked, this, &TfExport::btExcluirClick);
    connectGuarded(btExcTudo, &QToolButton::clicked, this, &TfExport::btExcTudoClick);

    // Enter and a double-click on a source entry do what ">" does; Enter and Delete on a
    // target entry what "<" does (TfExport::eventFilter).
    lbOrigem->installEventFilter(this);
    // Goes through the button rather than straight to the handler: click() does nothing while the
    // button is disabled, and otherwise btIncluirClick runs through the guarded connection made
    // above.
    connect(lbOrigem, &QListWidget::itemDoubleClicked, btIncluir, &QToolButton::click);

    lblDestino = label(this, "lblDestino", QStringLiteral("Campos a exportar:"), 346, 136);
    setTextColour(lblDestino, navy);
    lbDestino = fieldList(this, "lbDestino", QRect(346, 152, 144, 201), QStringLiteral("Campos a exportar"));
    lblDestino->setBuddy(lbDestino);
    lbDestino->installEventFilter(this);

    btOk = new QPushButton(QStringLiteral("&OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setGeometry(137, 381, 75, 25);
    btOk->setDefault(true);
    btOk->setEnabled(false);
    connect(btOk, &QPushButton::clicked, this, &TfExport::btOkClick);

    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setGeometry(345, 381, 75, 25);
    btCancelar->setAutoDefault(false);
    connectGuarded(btCancelar, &QPushButton::clicked, this, &TfExport::btCancelarClick);

    ProgressBar1 = new ExportProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 407, 566, 18);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("Progresso da exportação"));

    // Has to stay last, as every control must exist by now. It brings the dialog into line with
    // the type chosen above, for which no signal reached the handler.
    RadioGroup1Click();
}

// What only a shown dialog needs, made at its first showing: start-up does not wait for it.
void TfExport::buildForShowing()
{
    // sd1 starts as null and doubles as the mark that this work is done, so later showings return
    // here without making a second file dialog.
    if (sd1)
        return;
    btOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    btCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    sd1 = new QFileDialog(this);
    sd1->setObjectName(QStringLiteral("sd1"));
    sd1->setAcceptMode(QFileDialog::AcceptSave);
    sd1->setFileMode(QFileDialog::AnyFile);
    // The file dialog accepts an existing file without a question, so asking before a file is
    // replaced is left to the dialog's own code.
    sd1->setOption(QFileDialog::DontConfirmOverwrite);
}

// Needs buildControls to have run. Each call places one control after its predecessor, so the
// pairs must be linked from first to last: eleven controls, ten calls. The arrow buttons are left
// out because they take no focus.
void TfExport::setKeyboardOrder()
{
    const QList<QWidget*> order = {edNomDst,
                                   ckNovoDst,
                                   lbOrigem,
                                   lbDestino,
                                   btOk,
                                   btCancelar,
                                   RadioGroup1->button(Excel),
                                   RadioGroup1->button(Csv),
                                   RadioGroup1->button(Word),
                                   BtnBuscaArquivo,
                                   EditSeparador};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
