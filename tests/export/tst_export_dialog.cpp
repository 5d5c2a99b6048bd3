/*
 * Drives the export dialog as a user would and compares its controls, the files it writes and the
 * message boxes it raises with fixed expectations. The tests reach the controls by object name and
 * create a dialog of their own, mostly over a fixture dataset handed over with setTabela before
 * the first showing. Functions ending in _data supply the rows that Qt Test feeds to the function
 * of the same name. Around each row a fresh temporary folder becomes the current directory, so
 * relative file names land there and leave nothing behind. The last test exercises the progress
 * bar alone, without a dialog.
 */
#include "ExportFixture.h"
#include "ExportProgressBar.h"
#include "MessageBoxRecorder.h"
#include "TfExport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Looks through all descendants, not just direct children, and matches the type as well as the
// name. A missing name or a wrong T ends the whole run through qFatal, so callers use the result
// without a null check. The default T suits calls that need only what QWidget offers.
template <class T = QWidget>
T* control(const TfExport& dialog, const QString& name)
{
    T* w = dialog.findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// Entries from top to bottom, so a comparison with the result checks the order of the list too.
QStringList texts(const QListWidget* list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

// The result follows the order of the list, not the order in which the entries were selected.
QStringList selected(const QListWidget* list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            t << list->item(i)->text();
    return t;
}

// Replaces the old selection instead of adding to it. A name that is not in the list is skipped
// without a failure, so a misspelt name in a test row shows up only as a wrong result later on.
void select(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (names.contains(list->item(i)->text()))
            list->item(i)->setSelected(true);
}

// QAbstractButton covers push, tool, radio and check buttons at once. A widget of another kind,
// such as a list, gives an empty string, and mnemonic ampersands are kept in the result.
QString controlText(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

// Runs `act` on the modal window that a handler opens on top of the dialog; closes the
// window if `act` left it open, so that a failed check cannot hang the test.
void whenModalOpens(const TfExport& dialog, std::function<void(QWidget*)> act)
{
    // Must be called before the click that opens the window: that click does not return until the
    // window closes, and only this timer, firing in the window's own event loop, can act
    // meanwhile. The timer lives on the heap because the function returns long before it is
    // needed.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // The export dialog is modal itself and would otherwise be taken for the window that was
        // waited for.
        if (modal && modal != &dialog && modal->isVisible()) {
            // Stopped before `act` runs, so that an event loop started inside `act` cannot enter
            // this handler a second time. The deletion is deferred because the timer is still
            // delivering its signal and owns the lambda that holds `act`.
            timer->stop();
            timer->deleteLater();
            act(modal);
            if (modal->isVisible())
                modal->close();
        }
    });
    timer->start();
}

// A button's key pressed in the control that has the focus; the button's animated click
// is over when the function returns.
void pressKey(TfExport& dialog, QToolButton* button)
{
    // The key comes from the button itself, so the tests keep working when a shortcut changes. A
    // failed QVERIFY here leaves only this helper; the calling test goes on with the failure
    // recorded.
    const QKeySequence key = button->shortcut();
    QVERIFY(!key.isEmpty());
    QWidget* focus = QApplication::focusWidget();
    // Only the first key combination of the sequence is pressed. It is sent to the focused
    // control, as a real key would be, so a control that swallowed it would make the test fail.
    QTest::keyClick(focus ? focus : &dialog, key[0].key(), key[0].keyboardModifiers());
    // A shortcut presses the button down and Qt emits clicked only when the button comes up again
    // a moment later. Without the wait a test would read the lists before the move has happened.
    QTRY_VERIFY(!button->isDown());
}

// The dialog over a dataset of the fields A, B, C, D.
struct LettersDialog {
    // The order of these members matters: the dataset uses the fixture's connection and the dialog
    // holds on to the dataset. They are built in this order and destroyed in reverse, so the
    // dialog goes first.
    ExportFixture fixture;
    Dataset letters{u"ADOLetras"_s, &fixture.connection()};
    TfExport dialog;

    LettersDialog()
    {
        // The dataset is not opened; declared fields are enough to fill the source list. Each
        // field's position equals its index in "ABCD", which moves() relies on when it checks the
        // entries' data.
        letters.declareFields({{u"A"_s, FieldType::Integer, 0},
                               {u"B"_s, FieldType::Integer, 0},
                               {u"C"_s, FieldType::Integer, 0},
                               {u"D"_s, FieldType::Integer, 0}});
        dialog.setTabela(&letters);
    }
};

// Focus and shortcuts work only in the active window, so waiting for mere visibility would not do.
// As in pressKey, a failure is recorded but does not stop the calling test.
void showAndWait(TfExport& dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// The fixture dataset's fields in the order of their declaration. There are 11 of them, the count
// that browse() expects in an untouched source list and fileType() expects less one.
const QStringList timetableFields = {u"NOME_PESSOA"_s,     u"MATR_SIAPE"_s, u"ANO_LET"_s,     u"PERIODO_LET"_s,
                                     u"DESC_DISCIPLINA"_s, u"DIA_SEM"_s,    u"HORA_INICIO"_s, u"HORA_FINAL"_s,
                                     u"SIGLA_TURMA"_s,     u"COD_TURNO"_s,  u"SIGLA_SALA"_s};

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration, apart from init and cleanup, which it runs around each test, and the _data
// functions, which it calls to get the rows.
class TestExportDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstShowing();
    void layout_data();
    void layout();
    void accessibleNamesAndKeyboard();
    void moves_data();
    void moves();
    void listKeys_data();
    void listKeys();
    void noFields();
    void fileType_data();
    void fileType();
    void okWritesCsv_data();
    void okWritesCsv();
    void okOnFailingWriter_data();
    void okOnFailingWriter();
    void closing_data();
    void closing();
    void csvOutsideWindows1252_data();
    void csvOutsideWindows1252();
    void excelAsksBeforeReplacing_data();
    void excelAsksBeforeReplacing();
    void browse_data();
    void browse();
    void progressBar();

private:
    // The folder of the current test row; resetting the pointer deletes it with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
    // The current directory before the row, put back by cleanup().
    QString previousFolder_;
};

// Runs before each row, not once per function, so a file written by one row cannot influence the
// next.
void TestExportDialog::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    previousFolder_ = QDir::currentPath();
    // The dialog proposes a name in the current directory and the writers resolve relative names
    // against it, so this line is what keeps the tests' output inside the temporary folder.
    QDir::setCurrent(dir_->path());
}

void TestExportDialog::cleanup()
{
    // The folder is left before it is deleted: some systems refuse to remove the current
    // directory, and others would leave the process in a directory that no longer exists.
    QDir::setCurrent(previousFolder_);
    dir_.reset();
}

// Lists filled from the dataset's declared fields even before any query has run. The
// file dialog and the buttons' icons are made at the first showing, not at start-up.
void TestExportDialog::firstShowing()
{
    ExportFixture fixture;
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    // Checked before the showing on purpose; the same lookups after it must give the opposite
    // result.
    QVERIFY(!dialog.findChild<QFileDialog*>());
    QVERIFY(control<QPushButton>(dialog, u"btOk"_s)->icon().isNull());
    showAndWait(dialog);
    QVERIFY(dialog.findChild<QFileDialog*>(u"sd1"_s));
    QVERIFY(!control<QPushButton>(dialog, u"btOk"_s)->icon().isNull());
    QVERIFY(!control<QPushButton>(dialog, u"btCancelar"_s)->icon().isNull());
    QCOMPARE(dialog.windowTitle(), u"Exportação de dados"_s);
    QCOMPARE(dialog.objectName(), u"fExport"_s);
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.size(), QSize(566, 425));
    QVERIFY(control<QRadioButton>(dialog, u"RadioGroup1_1"_s)->isChecked());
    // The proposed name is the current directory followed by the dataset's name, without an
    // extension.
    QCOMPARE(control<QLineEdit>(dialog, u"edNomDst"_s)->text(), dir_->path() + u"/ADOQryHorarios"_s);
    QCOMPARE(control<QLineEdit>(dialog, u"EditSeparador"_s)->text(), u";"_s);
    const auto* source = control<QListWidget>(dialog, u"lbOrigem"_s);
    QCOMPARE(texts(source), timetableFields);
    // Besides its text an entry carries the field's position in the dataset. Here the positions
    // simply count up, 0 for NOME_PESSOA to 10 for SIGLA_SALA; after moves they no longer match
    // the rows.
    for (int i = 0; i < source->count(); ++i)
        QCOMPARE(source->item(i)->data(Qt::UserRole).toInt(), i);
    QCOMPARE(control<QListWidget>(dialog, u"lbDestino"_s)->count(), 0);
    // The box starts checked although it is hidden for CSV, the type selected at the start.
    QVERIFY(control<QCheckBox>(dialog, u"ckNovoDst"_s)->isChecked());
    QCOMPARE(control<QProgressBar>(dialog, u"ProgressBar1"_s)->value(), 0);
}

void TestExportDialog::layout_data()
{
    // A row can leave checks out: a negative left skips the position, a negative width the size,
    // an empty text the caption and an invalid colour the palette. Boldness is compared in every
    // row.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");  // width -1: sized to its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");

    const QColor navy(0, 0, 128), black(0, 0, 0), red(255, 0, 0);
    // The first argument serves both as the row's tag in the test report and as the object name to
    // look up.
    auto row = [](const char* name, QRect r, const QString& text, QColor colour, bool bold) {
        QTest::newRow(name) << QString::fromLatin1(name) << r << text << colour << bold;
    };
    row("RadioGroup1", {0, 0, 566, 47}, u"Tipo de Arquivo destino:  "_s, navy, false);
    row("RadioGroup1_0", {-1, -1, -1, -1}, u"Microsoft &Excel"_s, navy, false);
    row("Bevel1", {0, 47, 566, 82}, u""_s, QColor(), false);
    row("lbObs", {3, 48, 561, 16}, u"Texto CSV (Pode ser aberto com brOffice.org Calc, bloco de notas, etc.)"_s, black,
        true);
    row("lblNomDst", {5, 72, -1, -1}, u"Nome do Arquivo:"_s, navy, true);
    row("edNomDst", {127, 68, 402, 24}, QString(), QColor(), false);
    row("BtnBuscaArquivo", {540, 69, 18, 22}, u"..."_s, QColor(), true);
    row("Label1", {203, 92, -1, -1}, u"não colocar a extensão do arquivo"_s, red, true);
    // The check box and the separator's label occupy nearly the same spot. They do not clash
    // because CSV shows the separator and hides the check box, while Excel and Word do the
    // reverse.
    row("ckNovoDst", {8, 100, 177, 17}, u"Nova pasta"_s, navy, false);
    row("LabelSeparador", {8, 102, -1, -1}, u"Separador de colunas:"_s, navy, false);
    row("EditSeparador", {137, 98, 17, 21}, u";"_s, QColor(), true);
    // The frames stack without gaps: the group ends at 47, where Bevel1 begins, and Bevel1 ends at
    // 47 + 82 = 129, where this one begins.
    row("Bevel2", {0, 129, 566, 243}, u""_s, QColor(), false);
    row("lblOrigem", {88, 136, -1, -1}, u"Campos da tabela:"_s, navy, false);
    row("lbOrigem", {88, 152, 144, 201}, u""_s, QColor(), false);
    row("btIncluir", {257, 161, 65, 28}, u">"_s, QColor(), true);
    row("btIncTudo", {257, 211, 65, 28}, u">>"_s, QColor(), true);
    row("btExcluir", {257, 261, 65, 28}, u"<"_s, QColor(), true);
    row("btExcTudo", {257, 311, 65, 28}, u"<<"_s, QColor(), true);
    row("lblDestino", {346, 136, -1, -1}, u"Campos a exportar:"_s, navy, false);
    row("lbDestino", {346, 152, 144, 201}, u""_s, QColor(), false);
    row("btOk", {137, 381, 75, 25}, u"&OK"_s, QColor(), false);
    row("btCancelar", {345, 381, 75, 25}, u"&Cancelar"_s, QColor(), false);
    // The bar sits on the bottom edge: 407 + 18 = 425, the height of the dialog that
    // firstShowing() expects.
    row("ProgressBar1", {0, 407, 566, 18}, u""_s, QColor(), false);
}

// The dialog is neither shown nor given a dataset, so positions, captions and colours have to be
// in place once it is constructed.
void TestExportDialog::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    TfExport dialog;
    const QWidget* w = control(dialog, name);
    // Positions are relative to the parent widget, not to the screen.
    if (geometry.left() >= 0)
        QCOMPARE(w->pos(), geometry.topLeft());
    if (geometry.width() >= 0)
        QCOMPARE(w->size(), geometry.size());
    if (!text.isEmpty())
        QCOMPARE(controlText(w), text);
    if (colour.isValid())
        QCOMPARE(w->palette().color(QPalette::WindowText), colour);
    QCOMPARE(w->font().bold(), bold);
    if (name == u"lbObs"_s) {
        // A label paints its Window colour only when it fills its background, so the yellow alone
        // would prove nothing about what the user sees.
        QVERIFY(w->autoFillBackground());
        QCOMPARE(w->palette().color(QPalette::Window), QColor(255, 255, 0));
    }
    if (name == u"BtnBuscaArquivo"_s)
        QCOMPARE(w->toolTip(), u"BUSCA ARQUIVO"_s);
}

void TestExportDialog::accessibleNamesAndKeyboard()
{
    ExportFixture fixture;
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QRadioButton>(dialog, u"RadioGroup1_0"_s)->click();  // the check box shows for Excel
    // The expected names carry no mnemonic ampersand: the caption "Microsoft &Excel" is announced
    // as "Microsoft Excel". The name box and the separator box go by the text of their labels,
    // colon included, while the two lists have names without the colon.
    const QList<QPair<QString, QString>> names = {
        {u"RadioGroup1"_s, u"Tipo de Arquivo destino:  "_s},
        {u"RadioGroup1_0"_s, u"Microsoft Excel"_s},
        {u"RadioGroup1_1"_s, u"Texto CSV"_s},
        {u"RadioGroup1_2"_s, u"Microsoft Word"_s},
        {u"edNomDst"_s, u"Nome do Arquivo:"_s},
        {u"BtnBuscaArquivo"_s, u"BUSCA ARQUIVO"_s},
        {u"ckNovoDst"_s, u"Nova pasta"_s},
        {u"EditSeparador"_s, u"Separador de colunas:"_s},
        {u"lbOrigem"_s, u"Campos da tabela"_s},
        {u"lbDestino"_s, u"Campos a exportar"_s},
        {u"btIncluir"_s, u"Incluir os campos selecionados"_s},
        {u"btIncTudo"_s, u"Incluir todos os campos"_s},
        {u"btExcluir"_s, u"Excluir os campos selecionados"_s},
        {u"btExcTudo"_s, u"Excluir todos os campos"_s},
        {u"btOk"_s, u"OK"_s},
        {u"btCancelar"_s, u"Cancelar"_s},
        {u"ProgressBar1"_s, u"Progresso da exportação"_s},
        {u"lbObs"_s, u"Microsoft Excel (Somente para computadores que possuem o Excel instalado)"_s},
        {u"Label1"_s, u"não colocar a extensão do arquivo"_s},
    };
    for (const auto& [name, accessible] : names) {
        // The interface can be null, hence the check before it is used; the message names the
        // control, as the loop position would not tell it.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control(dialog, name));
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(QAccessible::Name), accessible);
    }

    // Keyboard order; the speed buttons take no focus.
    const QStringList order = {u"edNomDst"_s,      u"ckNovoDst"_s,       u"lbOrigem"_s,      u"lbDestino"_s,
                               u"btOk"_s,          u"btCancelar"_s,      u"RadioGroup1_0"_s, u"RadioGroup1_1"_s,
                               u"RadioGroup1_2"_s, u"BtnBuscaArquivo"_s, u"EditSeparador"_s};
    // The focus chain is a ring that runs through all widgets of the window, including hidden ones
    // and those that take no focus. The walk therefore keeps only the names in `order` and ends
    // when it is back at the name box. That is why EditSeparador is found although it is hidden
    // for Excel.
    QStringList chain;
    QWidget* w = control(dialog, u"edNomDst"_s);
    do {
        if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != control(dialog, u"edNomDst"_s));
    QCOMPARE(chain, order);
    // A click on one of these buttons does not take the focus away from the control that has it.
    for (const QString& b : {u"btIncluir"_s, u"btIncTudo"_s, u"btExcluir"_s, u"btExcTudo"_s})
        QCOMPARE(control(dialog, b)->focusPolicy(), Qt::NoFocus);
    // Their keys instead, shown in their tooltips.
    const QList<QPair<QString, QString>> tips = {
        {u"btIncluir"_s, u"Incluir os campos selecionados (Alt+Right)"_s},
        {u"btIncTudo"_s, u"Incluir todos os campos (Alt+Shift+Right)"_s},
        {u"btExcluir"_s, u"Excluir os campos selecionados (Alt+Left)"_s},
        {u"btExcTudo"_s, u"Excluir todos os campos (Alt+Shift+Left)"_s},
    };
    for (const auto& [name, tip] : tips)
        QCOMPARE(control(dialog, name)->toolTip(), tip);
    // The focus is still where the showing put it, since click() called from code does not move
    // the focus to the radio button.
    QCOMPARE(QApplication::focusWidget(), control(dialog, u"edNomDst"_s));
}

// Scripts on a dataset of the fields A, B, C, D: "src=B,D" selects source entries,
// "dst=A" target entries, ">", ">>", "<", "<<" press the buttons: clicked, or by their keys
// pressed in the control that has the focus.
void TestExportDialog::moves_data()
{
    // `sourceSelection` is what remains selected in the source list after the script. `enabled`
    // lists the captions of the enabled buttons, separated by spaces, and `focus` names the
    // focused control, or is empty where it is not checked.
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("sourceSelection");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("focus");

    // Every script runs twice, once by clicks and once by keys, with the same expectations. The
    // suffix keeps the two tags apart.
    for (const bool keys : {false, true}) {
        // Returns the row with its first column already filled, so the caller streams only the
        // remaining six.
        const auto row = [keys](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(name) + (keys ? u" (keys)"_s : u" (clicks)"_s))) << keys;
        };

        // While the target list is empty, "<", "<<" and OK are disabled.
        row("first showing") << "" << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << QStringList{} << QStringList{} << "> >>"
                             << "";
        // Nothing moves, but the press is not without effect: the first entry becomes selected and
        // the source list gets the focus.
        row("> with nothing selected") << ">" << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << QStringList{}
                                       << QStringList{u"A"_s} << "> >>"
                                       << "lbOrigem";
        // Selected entries travel from the bottom up, so D is appended before B. Afterwards the
        // selection falls on the row where the topmost moved entry stood: B was in row 1, and row
        // 1 of the remaining A, C is C.
        row("B and D arrive as D, B") << "src=B,D >" << QStringList{u"A"_s, u"C"_s} << QStringList{u"D"_s, u"B"_s}
                                      << QStringList{u"C"_s} << "> >> < << OK"
                                      << "lbOrigem";
        // D stood in row 3, which no longer exists with three entries left, so the selection falls
        // back to the last one, C.
        row("last entry: the new last selected") << "src=D >" << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList{u"D"_s}
                                                 << QStringList{u"C"_s} << "> >> < << OK"
                                                 << "lbOrigem";
        // B returns to the end of the source list, not to its old place after A. The selection on
        // C stems from the first move and survives the second.
        row("< empties the target") << "src=B > dst=B <" << QStringList{u"A"_s, u"C"_s, u"D"_s, u"B"_s} << QStringList{}
                                    << QStringList{u"C"_s} << "> >>"
                                    << "lbDestino";
        // Again from the bottom up: C goes back first, then A. The source list was empty before,
        // and the returned entries are not selected.
        row("< several reversed") << ">> dst=A,C <" << QStringList{u"C"_s, u"A"_s} << QStringList{u"B"_s, u"D"_s}
                                  << QStringList{} << "> >> < << OK"
                                  << "lbDestino";
        // Moving everything into the target ignores the selection and, unlike ">", does not
        // reverse the entries.
        row(">> keeps the order") << "src=C >>" << QStringList{} << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}
                                  << QStringList{} << "< << OK"
                                  << "lbOrigem";
        // The two buttons are not mirror images: ">>" keeps the order and "<<" reverses it, so the
        // pair turns A, B, C, D into D, C, B, A.
        row(">> then << reverses") << ">> <<" << QStringList{u"D"_s, u"C"_s, u"B"_s, u"A"_s} << QStringList{}
                                   << QStringList{} << "> >>"
                                   << "lbDestino";
        // After both moves the source is B, D and the target C, A. Taking C back appends it after
        // D, while the selection stays on B, which took row 0 when A left.
        row("appended at the end") << "src=C > src=A > dst=C <" << QStringList{u"B"_s, u"D"_s, u"C"_s} << QStringList{u"A"_s}
                                   << QStringList{u"B"_s} << "> >> < << OK"
                                   << "lbDestino";
    }
}

void TestExportDialog::moves()
{
    QFETCH(bool, byKeys);
    QFETCH(QString, script);
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    QFETCH(QStringList, sourceSelection);
    QFETCH(QString, enabled);
    QFETCH(QString, focus);
    LettersDialog letters;
    TfExport& dialog = letters.dialog;
    showAndWait(dialog);
    auto* lbOrigem = control<QListWidget>(dialog, u"lbOrigem"_s);
    auto* lbDestino = control<QListWidget>(dialog, u"lbDestino"_s);
    const QHash<QString, QString> buttons = {
        {u">"_s, u"btIncluir"_s}, {u">>"_s, u"btIncTudo"_s}, {u"<"_s, u"btExcluir"_s}, {u"<<"_s, u"btExcTudo"_s}};
    // Steps are separated by spaces and names by commas, so field names in a script can contain
    // neither. The first four characters of a selection step are its "src=" or "dst=" prefix.
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step.startsWith(u"src="_s))
            select(lbOrigem, step.mid(4).split(u','));
        else if (step.startsWith(u"dst="_s))
            select(lbDestino, step.mid(4).split(u','));
        else if (!byKeys)
            control<QToolButton>(dialog, buttons.value(step))->click();
        else
            pressKey(dialog, control<QToolButton>(dialog, buttons.value(step)));
    }
    QCOMPARE(texts(lbOrigem), source);
    QCOMPARE(texts(lbDestino), target);
    QCOMPARE(selected(lbOrigem), sourceSelection);
    // An entry keeps its field position wherever it goes: D still carries 3 after it has become
    // the first entry of the target list.
    for (const QListWidget* list : {lbOrigem, lbDestino})
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->data(Qt::UserRole).toInt(), int(u"ABCD"_s.indexOf(list->item(i)->text())));
    // The fields handed to the writers follow the target list from top to bottom. The sizes are
    // compared first, and a mismatch ends the test before the loop could index past the end of
    // `target`.
    const ChosenFields chosen = dialog.chosenFields();
    QCOMPARE(int(chosen.size()), target.size());
    for (std::size_t i = 0; i < chosen.size(); ++i)
        QCOMPARE(chosen[i].text, target[int(i)]);
    // The buttons are asked in a fixed order, so the joined text can be compared as a whole; "&OK"
    // counts as "OK".
    QStringList on;
    for (const QString& b : {u"btIncluir"_s, u"btIncTudo"_s, u"btExcluir"_s, u"btExcTudo"_s, u"btOk"_s})
        if (control(dialog, b)->isEnabled())
            on << controlText(control(dialog, b)).remove(u'&');
    QCOMPARE(on.join(u' '), enabled);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget(), control(dialog, focus));
}

// Enter (and a double-click) on source entries moves them as ">" does; Enter or Delete on
// target entries moves them back as "<" does. Enter never reaches OK meanwhile.
void TestExportDialog::listKeys_data()
{
    // `list` is the object name of the list that gets the key, `chosen` the entries selected in it
    // beforehand, and `press` the key or the double-click.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("target");

    // The untouched source list, expected where the key must have no effect.
    const QStringList all = {u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    QTest::newRow("Enter on source") << "lbOrigem" << QStringList{u"B"_s, u"D"_s} << "Return" << QStringList{u"A"_s, u"C"_s}
                                     << QStringList{u"D"_s, u"B"_s};
    // The keypad's Enter has a key code of its own, so handling Return alone would miss it.
    QTest::newRow("keypad Enter on source")
        << "lbOrigem" << QStringList{u"C"_s} << "Enter" << QStringList{u"A"_s, u"B"_s, u"D"_s} << QStringList{u"C"_s};
    QTest::newRow("double-click on source")
        << "lbOrigem" << QStringList{u"B"_s} << "double-click" << QStringList{u"A"_s, u"C"_s, u"D"_s} << QStringList{u"B"_s};
    QTest::newRow("Delete on source moves nothing") << "lbOrigem" << QStringList{u"B"_s} << "Delete" << all << QStringList{};
    // Rows for the target list start with all four fields in it and an empty source list. A and C
    // then come back as C, A, in the same reversed order as with "<".
    QTest::newRow("Enter on target") << "lbDestino" << QStringList{u"A"_s, u"C"_s} << "Return" << QStringList{u"C"_s, u"A"_s}
                                     << QStringList{u"B"_s, u"D"_s};
    QTest::newRow("Delete on target") << "lbDestino" << QStringList{u"D"_s} << "Delete" << QStringList{u"D"_s}
                                      << QStringList{u"A"_s, u"B"_s, u"C"_s};
}

void TestExportDialog::listKeys()
{
    QFETCH(QString, list);
    QFETCH(QStringList, chosen);
    QFETCH(QString, press);
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    LettersDialog letters;
    TfExport& dialog = letters.dialog;
    showAndWait(dialog);
    auto* lbOrigem = control<QListWidget>(dialog, u"lbOrigem"_s);
    auto* lbDestino = control<QListWidget>(dialog, u"lbDestino"_s);
    // The target list starts out empty, so it is filled first for the rows that act on it.
    if (list == u"lbDestino"_s)
        pressKey(dialog, control<QToolButton>(dialog, u"btIncTudo"_s));
    auto* on = control<QListWidget>(dialog, list);
    on->setFocus();
    select(on, chosen);
    // Records the message boxes of the rest of the test. Had Enter reached OK, a box would have
    // been raised and the dialog closed; the last three checks look for exactly that.
    MessageBoxRecorder boxes;
    if (press == u"double-click"_s) {
        QWidget* viewport = on->viewport();
        // The item's rectangle is in coordinates of the viewport, which is also the widget that
        // receives a list's mouse events, so the point needs no conversion.
        const QPoint at = on->visualItemRect(on->findItems(chosen.first(), Qt::MatchExactly).first()).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    } else {
        const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {u"Return"_s, {Qt::Key_Return, Qt::NoModifier}},
            {u"Enter"_s, {Qt::Key_Enter, Qt::KeypadModifier}},
            {u"Delete"_s, {Qt::Key_Delete, Qt::NoModifier}},
        };
        QTest::keyClick(on, keys.value(press).first, keys.value(press).second);
    }
    QCOMPARE(texts(lbOrigem), source);
    QCOMPARE(texts(lbDestino), target);
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that has not been closed yet, so here it means that
    // nothing has accepted it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(boxes.texts(), QStringList());
}

// With no fields even ">" and ">>" are disabled, unlike in a filled list where nothing is
// selected. The dialog stays usable otherwise and can still be cancelled.
void TestExportDialog::noFields()
{
    ExportFixture fixture;
    Dataset bare(u"ADONada"_s, &fixture.connection());
    TfExport dialog;
    dialog.setTabela(&bare);
    showAndWait(dialog);
    QCOMPARE(control<QListWidget>(dialog, u"lbOrigem"_s)->count(), 0);
    for (const QString& b : {u"btIncluir"_s, u"btIncTudo"_s, u"btExcluir"_s, u"btExcTudo"_s, u"btOk"_s})
        QVERIFY(!control(dialog, b)->isEnabled());
    for (const QString& w : {u"btCancelar"_s, u"BtnBuscaArquivo"_s, u"RadioGroup1"_s, u"edNomDst"_s, u"EditSeparador"_s})
        QVERIFY(control(dialog, w)->isEnabled());
}

void TestExportDialog::fileType_data()
{
    // `item` is the number at the end of the radio button's object name: 0 for Excel, 1 for CSV, 2
    // for Word.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("nameLabel");
    QTest::addColumn<QString>("checkBox");  // empty: hidden
    QTest::addColumn<bool>("browse");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("banner");

    QTest::newRow("Excel") << 0 << "Nome do Arquivo:"
                           << "Nova pasta" << true << false
                           << "Microsoft Excel (Somente para computadores que possuem o Excel instalado)";
    QTest::newRow("CSV") << 1 << "Nome do Arquivo:"
                         << "" << true << true << "Texto CSV (Pode ser aberto com brOffice.org Calc, bloco de notas, etc.)";
    // Word takes a title in place of a file name, so there is no file to browse for, and the check
    // box changes its caption.
    QTest::newRow("Word") << 2 << "Titulo:"
                          << "Novo Documento" << false << false
                          << "Microsoft Word (Somente para computadores que possuem o Word instalado)";
}

// The controls of the chosen type; the lists, the name, the separator and the check stay.
void TestExportDialog::fileType()
{
    QFETCH(int, item);
    QFETCH(QString, nameLabel);
    QFETCH(QString, checkBox);
    QFETCH(bool, browse);
    QFETCH(bool, separator);
    QFETCH(QString, banner);
    ExportFixture fixture;
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    // One field is moved and the name, the separator and the check box get values other than their
    // initial ones. A change of type that reset any of them would thus be noticed at the end.
    select(control<QListWidget>(dialog, u"lbOrigem"_s), {u"DIA_SEM"_s});
    control<QToolButton>(dialog, u"btIncluir"_s)->click();
    control<QLineEdit>(dialog, u"edNomDst"_s)->setText(u"nome"_s);
    control<QLineEdit>(dialog, u"EditSeparador"_s)->setText(u"|"_s);
    control<QCheckBox>(dialog, u"ckNovoDst"_s)->setChecked(false);
    // Goes through another type first, so that the click on the wanted one is a real change. CSV
    // is checked from the start, and clicking it at once would switch nothing; its row goes from
    // CSV to Word and back to CSV.
    control<QRadioButton>(dialog, item == 2 ? u"RadioGroup1_0"_s : u"RadioGroup1_2"_s)->click();
    control<QRadioButton>(dialog, u"RadioGroup1_%1"_s.arg(item))->click();

    QCOMPARE(control<QLabel>(dialog, u"lblNomDst"_s)->text(), nameLabel);
    const auto* check = control<QCheckBox>(dialog, u"ckNovoDst"_s);
    // isVisible is true only when the window is shown as well, so these checks depend on the
    // showing above.
    QCOMPARE(check->isVisible(), !checkBox.isEmpty());
    if (!checkBox.isEmpty())
        QCOMPARE(check->text(), checkBox);
    QCOMPARE(control(dialog, u"BtnBuscaArquivo"_s)->isVisible(), browse);
    QCOMPARE(control(dialog, u"LabelSeparador"_s)->isVisible(), separator);
    QCOMPARE(control(dialog, u"EditSeparador"_s)->isVisible(), separator);
    QCOMPARE(control<QLabel>(dialog, u"lbObs"_s)->text(), banner);
    QVERIFY(control(dialog, u"Label1"_s)->isVisible());

    QCOMPARE(texts(control<QListWidget>(dialog, u"lbDestino"_s)), QStringList{u"DIA_SEM"_s});
    // One of the 11 fields has moved to the target list.
    QCOMPARE(control<QListWidget>(dialog, u"lbOrigem"_s)->count(), 10);
    QCOMPARE(control<QLineEdit>(dialog, u"edNomDst"_s)->text(), u"nome"_s);
    QCOMPARE(control<QLineEdit>(dialog, u"EditSeparador"_s)->text(), u"|"_s);
    QVERIFY(!check->isChecked());
}

void TestExportDialog::okWritesCsv_data()
{
    // In `name`, %1 stands for the temporary folder. The extension is appended to whatever was
    // typed, so an empty name gives a file called just ".CSV" and "x.csv" gives "x.csv.CSV".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");  // in the current directory
    QTest::newRow("full path") << "%1/horarios"
                               << "horarios.CSV";
    QTest::newRow("relative") << "relativo"
                              << "relativo.CSV";
    QTest::newRow("empty name box") << ""
                                    << ".CSV";
    QTest::newRow("typed extension") << "x.csv"
                                     << "x.csv.CSV";
}

// OK writes the file, tells so, leaves the dataset on its last record and closes.
void TestExportDialog::okWritesCsv()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    // Only the full path has a placeholder; arg() on a text without one would print a warning.
    if (name.contains(u"%1"_s))
        name = name.arg(dir_->path());
    ExportFixture fixture;
    // Showing the dialog does not need an open dataset, but writing does: okOnFailingWriter()
    // shows the error that a closed one gives.
    fixture.horarios().open();
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    auto* source = control<QListWidget>(dialog, u"lbOrigem"_s);
    // The room is moved before the name, against the order of the dataset, so the columns of the
    // file prove that the target list decides.
    select(source, {u"SIGLA_SALA"_s});
    control<QToolButton>(dialog, u"btIncluir"_s)->click();
    select(source, {u"NOME_PESSOA"_s});
    control<QToolButton>(dialog, u"btIncluir"_s)->click();
    control<QLineEdit>(dialog, u"edNomDst"_s)->setText(name);
    MessageBoxRecorder boxes;
    control<QPushButton>(dialog, u"btOk"_s)->click();

    // The box repeats the name as it was typed, not the resolved path: "relativo" is reported as
    // "relativo.CSV".
    QCOMPARE(boxes.texts(), QStringList{u"O ARQUIVO: "_s + name + u".CSV FOI CRIADO COM SUCESSO."_s});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::NoIcon);
    // The header comes first, lines end in CR LF, and an empty field leaves nothing between the
    // separators, so the second record begins with a semicolon.
    QCOMPARE(fileBytes(QDir(dir_->path()).filePath(file)),
             QByteArray("SIGLA_SALA;NOME_PESSOA\r\nB-12;PROFESSOR UM\r\n;PROFESSOR DOIS\r\n"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Records are counted from 0, so 1 is the last of two.
    QCOMPARE(fixture.horarios().recNo(), 1);
    const auto* bar = control<ExportProgressBar>(dialog, u"ProgressBar1"_s);
    // The position ends one above the maximum, 3 for two records; the bar limits what it shows and
    // ends up full.
    QCOMPARE(bar->exportMaximum(), 2);
    QCOMPARE(bar->position(), 3);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestExportDialog::okOnFailingWriter_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // The folder "falta" does not exist in the temporary folder, so the file cannot be created. In
    // the other row the name is good and it is the dataset that fails.
    QTest::newRow("missing folder") << true << "falta/horarios"
                                    << "Invalid filename.";
    QTest::newRow("closed dataset") << false << "horarios"
                                    << "ADOQryHorarios: Cannot perform this operation on a closed dataset.";
}

// The error box, the dialog closed all the same, and the next showing rebuilt.
void TestExportDialog::okOnFailingWriter()
{
    QFETCH(bool, open);
    QFETCH(QString, name);
    QFETCH(QString, error);
    ExportFixture fixture;
    if (open)
        fixture.horarios().open();
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QToolButton>(dialog, u"btIncTudo"_s)->click();
    control<QLineEdit>(dialog, u"edNomDst"_s)->setText(name);
    MessageBoxRecorder boxes;
    control<QPushButton>(dialog, u"btOk"_s)->click();
    QCOMPARE(boxes.texts(), QStringList{error});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(!dialog.isVisible());
    // The result is Accepted after a failed export too, so a caller cannot learn from it whether a
    // file was written.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Hidden files are included, so a leftover partial or temporary file would be noticed as well.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});

    // The second showing puts all fields back into the source list and empties the target list,
    // which disables OK again, but the typed name stays.
    showAndWait(dialog);
    QCOMPARE(texts(control<QListWidget>(dialog, u"lbOrigem"_s)), timetableFields);
    QCOMPARE(control<QListWidget>(dialog, u"lbDestino"_s)->count(), 0);
    QVERIFY(!control(dialog, u"btOk"_s)->isEnabled());
    QCOMPARE(control<QLineEdit>(dialog, u"edNomDst"_s)->text(), name);
}

void TestExportDialog::closing_data()
{
    // `written` stands for both the file and the box that reports it.
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("written");
    QTest::newRow("Cancelar") << "Cancelar" << int(QDialog::Rejected) << false;
    QTest::newRow("Esc") << "Esc" << int(QDialog::Rejected) << false;
    QTest::newRow("close box") << "close" << int(QDialog::Rejected) << false;
    QTest::newRow("Enter: OK") << "Enter" << int(QDialog::Accepted) << true;
}

void TestExportDialog::closing()
{
    QFETCH(QString, way);
    QFETCH(int, result);
    QFETCH(bool, written);
    ExportFixture fixture;
    fixture.horarios().open();
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QToolButton>(dialog, u"btIncTudo"_s)->click();
    // The focus decides what Enter does: in the name box it acts as OK, in one of the lists it
    // would move fields.
    control<QLineEdit>(dialog, u"edNomDst"_s)->setFocus();
    MessageBoxRecorder boxes;
    if (way == u"Cancelar"_s)
        control<QPushButton>(dialog, u"btCancelar"_s)->click();
    else if (way == u"Esc"_s)
        QTest::keyClick(control(dialog, u"edNomDst"_s), Qt::Key_Escape);
    else if (way == u"Enter"_s)
        QTest::keyClick(control(dialog, u"edNomDst"_s), Qt::Key_Return);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    // The name box was not edited, so the file has the proposed name, the dataset's own, in the
    // current directory.
    QCOMPARE(QFileInfo::exists(dir_->filePath(u"ADOQryHorarios.CSV"_s)), written);
    QCOMPARE(boxes.boxes().size(), written ? 1 : 0);
}

void TestExportDialog::csvOutsideWindows1252_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("refusal");
    // The message counts records from 1, so the first lesson added after the fixture's two is
    // number 3. It names just the first unsuitable character, although the emoji in the same field
    // does not fit either.
    QTest::newRow("Sim") << true << ";"
                         << "O campo NOME_PESSOA do registro 3 contém o caractere \"Ł\" (U+0141), que a codificação "
                            "Windows-1252 não comporta. Nada foi gravado.";
    QTest::newRow("Não") << false << ";"
                         << "O campo NOME_PESSOA do registro 3 contém o caractere \"Ł\" (U+0141), que a codificação "
                            "Windows-1252 não comporta. Nada foi gravado.";
    // The same field text is present in this row too, yet the separator is what the message
    // reports.
    QTest::newRow("separator, Sim") << true << "→"
                                    << "O separador de colunas contém o caractere \"→\" (U+2192), que a codificação "
                                       "Windows-1252 não comporta. Nada foi gravado.";
}

// A text outside Windows-1252 is refused, and the user is asked whether to write UTF-8 instead:
// Sim writes the whole file in UTF-8 with a byte-order mark, Não writes nothing.
void TestExportDialog::csvOutsideWindows1252()
{
    QFETCH(bool, yes);
    QFETCH(QString, separator);
    QFETCH(QString, refusal);
    // The written file is read back by Python's CSV reader, which shares no code with the writer;
    // without it every row is skipped.
    if (!QFileInfo::exists(u"/usr/bin/python3"_s))
        QSKIP("/usr/bin/python3 is not installed");
    ExportFixture fixture;
    // The names are given as UTF-8 bytes: Ł takes two of them and the emoji four, so characters
    // inside and outside the 16-bit range are both covered.
    fixture.addLessons({QByteArray("\xC5\x81UKASZ \xF0\x9F\x8E\xB5"), QByteArray("ZECA")});
    Dataset& horarios = fixture.horarios();
    horarios.open();
    const QString path = dir_->filePath(u"horarios.CSV"_s);
    // A file of that name is there beforehand, so a refusal can be shown to leave the old content
    // alone, not merely to create no file.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    TfExport dialog;
    dialog.setTabela(&horarios);
    showAndWait(dialog);
    control<QToolButton>(dialog, u"btIncTudo"_s)->click();
    control<QLineEdit>(dialog, u"edNomDst"_s)->setText(dir_->filePath(u"horarios"_s));
    control<QLineEdit>(dialog, u"EditSeparador"_s)->setText(separator);
    MessageBoxRecorder boxes;
    // The answer has to be set before the click, because the question is asked and answered while
    // click() is running.
    boxes.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    control<QPushButton>(dialog, u"btOk"_s)->click();

    // On Sim the success message follows the question, and nothing is asked about replacing the
    // earlier file. On Não the question is the only box.
    QStringList shown{refusal + u" Gravar o arquivo em UTF-8?"_s};
    if (yes)
        shown << u"O ARQUIVO: "_s + path + u" FOI CRIADO COM SUCESSO."_s;
    QCOMPARE(boxes.texts(), shown);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Question);
    QCOMPARE(boxes.boxes().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!dialog.isVisible());
    // The exact listing also rules out temporary files, whichever answer was given.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"horarios.CSV"_s});
    if (!yes) {
        QCOMPARE(fileBytes(path), QByteArray("earlier"));
        return;
    }
    const QByteArray bytes = fileBytes(path);
    // The file starts with the three bytes of the UTF-8 byte-order mark, directly followed by the
    // header. The separator is converted to UTF-8 too, so the arrow is accepted here.
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBF"
                         "NOME_PESSOA"
                         + separator.toUtf8() + "MATR_SIAPE"));
    QVERIFY(bytes.contains("\xC5\x81UKASZ \xF0\x9F\x8E\xB5"));
    QCOMPARE(horarios.recNo(), horarios.rowCount() - 1);
    // pythonCsvRows is not told the separator, so the row with the arrow is left out. The codec
    // "utf-8-sig" removes the byte-order mark, which would otherwise stick to the first column's
    // name.
    if (separator == u";"_s)
        QCOMPARE(pythonCsvRows(path, u"utf-8-sig"_s), datasetRows(horarios));
}

void TestExportDialog::excelAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Sim") << true;
    QTest::newRow("Não") << false;
}

// The Excel writer asks through the dialog's Sim/Não box before replacing a file.
void TestExportDialog::excelAsksBeforeReplacing()
{
    QFETCH(bool, yes);
    ExportFixture fixture;
    fixture.horarios().open();
    const QString path = dir_->filePath(u"planilha.XLS"_s);
    // The file must exist before OK is pressed, since its presence is what leads to the question.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QRadioButton>(dialog, u"RadioGroup1_0"_s)->click();
    control<QToolButton>(dialog, u"btIncTudo"_s)->click();
    control<QLineEdit>(dialog, u"edNomDst"_s)->setText(dir_->filePath(u"planilha"_s));
    MessageBoxRecorder boxes;
    boxes.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    control<QPushButton>(dialog, u"btOk"_s)->click();
    // The list holds the question alone, so for Excel no success message follows, not even after
    // Sim.
    QCOMPARE(boxes.texts(), QStringList{u"O ARQUIVO: "_s + path + u" JÁ EXISTE. DESEJA SUBSTITUÍ-LO?"_s});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Question);
    QCOMPARE(boxes.boxes().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!dialog.isVisible());
    const QByteArray now = fileBytes(path);
    // These are the first bytes of an OLE compound file, the container of the .xls format; they
    // show that the placeholder text was replaced by a real workbook file.
    if (yes)
        QVERIFY(now.startsWith("\xD0\xCF\x11\xE0"));
    else
        QCOMPARE(now, QByteArray("earlier"));
}

void TestExportDialog::browse_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("before");  // %1: the test folder
    QTest::addColumn<QString>("picked");  // in the start folder; empty: cancelled
    QTest::addColumn<QString>("start");  // the folder sd1 starts in
    QTest::addColumn<QString>("after");

    // The extension of the chosen type is dropped from the picked name, since the writer appends
    // it again: "a.CSV" becomes "a". Keeping it would give "a.CSV.CSV".
    QTest::newRow("CSV, its extension dropped") << 1 << "%1/sub/nome"
                                                << "a.CSV"
                                                << "%1/sub"
                                                << "%1/sub/a";
    QTest::newRow("lower case dropped") << 1 << "%1/sub/nome"
                                        << "b.csv"
                                        << "%1/sub"
                                        << "%1/sub/b";
    QTest::newRow("default extension dropped") << 1 << "%1/sub/nome"
                                               << "c"
                                               << "%1/sub"
                                               << "%1/sub/c";
    // Only the extension of the chosen type is dropped; to the CSV type ".XLS" is just part of the
    // name.
    QTest::newRow("other extension kept") << 1 << "%1/sub/nome"
                                          << "d.XLS"
                                          << "%1/sub"
                                          << "%1/sub/d.XLS";
    QTest::newRow("Excel") << 0 << "%1/sub/nome"
                           << "e.xls"
                           << "%1/sub"
                           << "%1/sub/e";
    QTest::newRow("cancelled keeps the text") << 1 << "%1/sub/nome"
                                              << ""
                                              << "%1/sub"
                                              << "%1/sub/nome";
    // The file dialog falls back to the current directory when the typed folder does not exist,
    // and cancelling still leaves the typed text as it was.
    QTest::newRow("missing folder: current directory") << 1 << "%1/falta/nome"
                                                       << ""
                                                       << "%1"
                                                       << "%1/falta/nome";
    // A picked file comes back with its full path, even though the box held a bare name before.
    QTest::newRow("bare name: current directory") << 1 << "nome"
                                                  << "f.CSV"
                                                  << "%1"
                                                  << "%1/f";
}

void TestExportDialog::browse()
{
    QFETCH(int, item);
    QFETCH(QString, before);
    QFETCH(QString, picked);
    QFETCH(QString, start);
    QFETCH(QString, after);
    // The temporary folder may be reached through a symbolic link. With the link resolved, the
    // expected paths can be compared as plain text with those that the dialogs report.
    const QString folder = QDir(dir_->path()).canonicalPath();
    QVERIFY(QDir(folder).mkdir(u"sub"_s));
    ExportFixture fixture;
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QRadioButton>(dialog, u"RadioGroup1_%1"_s.arg(item))->click();
    auto* name = control<QLineEdit>(dialog, u"edNomDst"_s);
    name->setText(before.arg(folder));
    // Stays in place if no file dialog opens, so the failed comparison says what went wrong
    // instead of showing an empty path.
    QString startedIn = u"(no file dialog)"_s;
    QString typed;
    // The captured variables outlive the call because the click on the browse button returns only
    // when the file dialog has closed.
    whenModalOpens(dialog, [&](QWidget* modal) {
        // The name box is found by the object name that it has in Qt's own file dialog; a native
        // one has no such child. If either lookup fails, the lambda returns and whenModalOpens
        // closes the window.
        auto* sd1 = qobject_cast<QFileDialog*>(modal);
        auto* edit = sd1 ? sd1->findChild<QLineEdit*>(u"fileNameEdit"_s) : nullptr;
        if (!edit)
            return;
        startedIn = sd1->directory().absolutePath();
        typed = edit->text();
        if (picked.isEmpty()) {
            sd1->reject();
        } else {
            edit->setText(picked);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs, with its check of the typed name.
            static_cast<QDialog*>(sd1)->accept();
        }
    });
    control<QPushButton>(dialog, u"BtnBuscaArquivo"_s)->click();
    QCOMPARE(startedIn, start.arg(folder));
    // The file dialog opens with an empty name box; only the folder is taken over from the
    // dialog's text.
    QCOMPARE(typed, QString());
    QCOMPARE(name->text(), after.arg(folder));
    QVERIFY(dialog.isVisible());
    QCOMPARE(control<QListWidget>(dialog, u"lbOrigem"_s)->count(), 11);
}

// The bar as the writers drive it: a position above the maximum shows full, a maximum of 0
// an empty bar (not the busy indicator), a long walk repaints it a thousand times at most,
// and a slow one moves it as it goes.
void TestExportDialog::progressBar()
{
    ExportProgressBar bar;
    // Counts changes of the shown value, each of which can cause a repaint, not calls of
    // setPosition.
    int changes = 0;
    connect(&bar, &QProgressBar::valueChanged, [&changes] { ++changes; });
    bar.setMaximum(100000);
    // The positions run from 2 to one above the maximum, so the last ones also cover the limit:
    // 100001 is kept as the position and shown as 100000.
    for (int p = 2; p <= 100001; ++p)
        bar.setPosition(p);
    QCOMPARE(bar.position(), 100001);
    QCOMPARE(bar.exportMaximum(), 100000);
    QCOMPARE(bar.value(), 100000);
    // The loop sets 100000 positions, so at most about one in a hundred may change the shown
    // value.
    QVERIFY2(changes <= 1001, qPrintable(QString::number(changes)));
    // A slow walk moves it as it goes: a step of half a percent once a repaint is due.
    bar.setPosition(1000);
    // The pause makes the next repaint due. The step that follows, from 1000 to 2000, is one
    // percent of the maximum and so large enough to be shown at once.
    QThread::msleep(40);
    bar.setPosition(2000);
    QCOMPARE(bar.value(), 2000);
    // Going back to 0 takes effect without any pause, so a reset is visible immediately.
    bar.setPosition(0);
    QCOMPARE(bar.value(), 0);
    bar.setMaximum(0);
    QCOMPARE(bar.exportMaximum(), 0);
    // QProgressBar turns into a busy indicator when its minimum and maximum are both 0. The bar
    // therefore keeps a non-empty range for Qt and reports the requested 0 through
    // exportMaximum().
    QVERIFY(bar.maximum() > bar.minimum());
    QCOMPARE(bar.value(), 0);
    // The same numbers as in an export of two records: the position stays 3 and the bar shows its
    // maximum, 2.
    bar.setMaximum(2);
    bar.setPosition(3);
    QCOMPARE(bar.value(), 2);
    QCOMPARE(bar.position(), 3);
}

// Supplies main() with the QApplication that widgets need. The class is declared in a .cpp file,
// so the code that moc generates for it has to be included below.
QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
