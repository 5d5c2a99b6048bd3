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

namespace {

template <class T = QWidget>
T* control(const TfExport& dialog, const QString& name)
{
    T* w = dialog.findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

QStringList texts(const QListWidget* list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

QStringList selected(const QListWidget* list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            t << list->item(i)->text();
    return t;
}

void select(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (names.contains(list->item(i)->text()))
            list->item(i)->setSelected(true);
}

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
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != &dialog && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
            if (modal->isVisible())
                modal->close();
        }
    });
    timer->start();
}

void showAndWait(TfExport& dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

const QStringList timetableFields = {"NOME_PESSOA", "MATR_SIAPE", "ANO_LET", "PERIODO_LET", "DESC_DISCIPLINA", "DIA_SEM",
                                     "HORA_INICIO", "HORA_FINAL", "SIGLA_TURMA", "COD_TURNO", "SIGLA_SALA"};

}  // namespace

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
    std::unique_ptr<QTemporaryDir> dir_;
    QString previousFolder_;
};

void TestExportDialog::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(dir_->path());
}

void TestExportDialog::cleanup()
{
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
    QVERIFY(!dialog.findChild<QFileDialog*>());
    QVERIFY(control<QPushButton>(dialog, "btOk")->icon().isNull());
    showAndWait(dialog);
    QVERIFY(dialog.findChild<QFileDialog*>(QStringLiteral("sd1")));
    QVERIFY(!control<QPushButton>(dialog, "btOk")->icon().isNull());
    QVERIFY(!control<QPushButton>(dialog, "btCancelar")->icon().isNull());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Exportação de dados"));
    QCOMPARE(dialog.objectName(), QStringLiteral("fExport"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.size(), QSize(566, 425));
    QVERIFY(control<QRadioButton>(dialog, "RadioGroup1_1")->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, "edNomDst")->text(), dir_->path() + "/ADOQryHorarios");
    QCOMPARE(control<QLineEdit>(dialog, "EditSeparador")->text(), QStringLiteral(";"));
    const auto* source = control<QListWidget>(dialog, "lbOrigem");
    QCOMPARE(texts(source), timetableFields);
    for (int i = 0; i < source->count(); ++i)
        QCOMPARE(source->item(i)->data(Qt::UserRole).toInt(), i);
    QCOMPARE(control<QListWidget>(dialog, "lbDestino")->count(), 0);
    QVERIFY(control<QCheckBox>(dialog, "ckNovoDst")->isChecked());
    QCOMPARE(control<QProgressBar>(dialog, "ProgressBar1")->value(), 0);
}

void TestExportDialog::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");  // width -1: sized to its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");

    const QColor navy(0, 0, 128), black(0, 0, 0), red(255, 0, 0);
    auto row = [](const char* name, QRect r, const QString& text, QColor colour, bool bold) {
        QTest::newRow(name) << QString::fromLatin1(name) << r << text << colour << bold;
    };
    row("RadioGroup1", {0, 0, 566, 47}, "Tipo de Arquivo destino:  ", navy, false);
    row("RadioGroup1_0", {-1, -1, -1, -1}, "Microsoft &Excel", navy, false);
    row("Bevel1", {0, 47, 566, 82}, "", QColor(), false);
    row("lbObs", {3, 48, 561, 16}, "Texto CSV (Pode ser aberto com brOffice.org Calc, bloco de notas, etc.)", black, true);
    row("lblNomDst", {5, 72, -1, -1}, "Nome do Arquivo:", navy, true);
    row("edNomDst", {127, 68, 402, 24}, QString(), QColor(), false);
    row("BtnBuscaArquivo", {540, 69, 18, 22}, "...", QColor(), true);
    row("Label1", {203, 92, -1, -1}, "não colocar a extensão do arquivo", red, true);
    row("ckNovoDst", {8, 100, 177, 17}, "Nova pasta", navy, false);
    row("LabelSeparador", {8, 102, -1, -1}, "Separador de colunas:", navy, false);
    row("EditSeparador", {137, 98, 17, 21}, ";", QColor(), true);
    row("Bevel2", {0, 129, 566, 243}, "", QColor(), false);
    row("lblOrigem", {88, 136, -1, -1}, "Campos da tabela:", navy, false);
    row("lbOrigem", {88, 152, 144, 201}, "", QColor(), false);
    row("btIncluir", {257, 161, 65, 28}, ">", QColor(), true);
    row("btIncTudo", {257, 211, 65, 28}, ">>", QColor(), true);
    row("btExcluir", {257, 261, 65, 28}, "<", QColor(), true);
    row("btExcTudo", {257, 311, 65, 28}, "<<", QColor(), true);
    row("lblDestino", {346, 136, -1, -1}, "Campos a exportar:", navy, false);
    row("lbDestino", {346, 152, 144, 201}, "", QColor(), false);
    row("btOk", {137, 381, 75, 25}, "&OK", QColor(), false);
    row("btCancelar", {345, 381, 75, 25}, "&Cancelar", QColor(), false);
    row("ProgressBar1", {0, 407, 566, 18}, "", QColor(), false);
}

void TestExportDialog::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    TfExport dialog;
    const QWidget* w = control(dialog, name);
    if (geometry.left() >= 0)
        QCOMPARE(w->pos(), geometry.topLeft());
    if (geometry.width() >= 0)
        QCOMPARE(w->size(), geometry.size());
    if (!text.isEmpty())
        QCOMPARE(controlText(w), text);
    if (colour.isValid())
        QCOMPARE(w->palette().color(QPalette::WindowText), colour);
    QCOMPARE(w->font().bold(), bold);
    if (name == "lbObs") {
        QVERIFY(w->autoFillBackground());
        QCOMPARE(w->palette().color(QPalette::Window), QColor(255, 255, 0));
    }
    if (name == "BtnBuscaArquivo")
        QCOMPARE(w->toolTip(), QStringLiteral("BUSCA ARQUIVO"));
}

void TestExportDialog::accessibleNamesAndKeyboard()
{
    ExportFixture fixture;
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QRadioButton>(dialog, "RadioGroup1_0")->click();  // the check box shows for Excel
    const QList<QPair<QString, QString>> names = {
        {"RadioGroup1", "Tipo de Arquivo destino:  "},
        {"RadioGroup1_0", "Microsoft Excel"},
        {"RadioGroup1_1", "Texto CSV"},
        {"RadioGroup1_2", "Microsoft Word"},
        {"edNomDst", "Nome do Arquivo:"},
        {"BtnBuscaArquivo", "BUSCA ARQUIVO"},
        {"ckNovoDst", "Nova pasta"},
        {"EditSeparador", "Separador de colunas:"},
        {"lbOrigem", "Campos da tabela"},
        {"lbDestino", "Campos a exportar"},
        {"btIncluir", "Incluir os campos selecionados"},
        {"btIncTudo", "Incluir todos os campos"},
        {"btExcluir", "Excluir os campos selecionados"},
        {"btExcTudo", "Excluir todos os campos"},
        {"btOk", "OK"},
        {"btCancelar", "Cancelar"},
        {"ProgressBar1", "Progresso da exportação"},
        {"lbObs", "Microsoft Excel (Somente para computadores que possuem o Excel instalado)"},
        {"Label1", "não colocar a extensão do arquivo"},
    };
    for (const auto& [name, accessible] : names) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control(dialog, name));
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(QAccessible::Name), accessible);
    }

    // Keyboard order; the speed buttons take no focus.
    const QStringList order = {"edNomDst", "ckNovoDst", "lbOrigem", "lbDestino", "btOk", "btCancelar",
                               "RadioGroup1_0", "RadioGroup1_1", "RadioGroup1_2", "BtnBuscaArquivo", "EditSeparador"};
    QStringList chain;
    QWidget* w = control(dialog, "edNomDst");
    do {
        if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != control(dialog, "edNomDst"));
    QCOMPARE(chain, order);
    for (const char* b : {"btIncluir", "btIncTudo", "btExcluir", "btExcTudo"})
        QCOMPARE(control(dialog, b)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(QApplication::focusWidget(), control(dialog, "edNomDst"));
}

// Scripts of clicks on a dataset of the fields A, B, C, D: "src=B,D" selects source entries,
// "dst=A" target entries, ">", ">>", "<", "<<" press the buttons.
void TestExportDialog::moves_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("sourceSelection");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("focus");

    QTest::newRow("first showing") << "" << QStringList{"A", "B", "C", "D"} << QStringList{} << QStringList{}
                                   << "> >>" << "";
    QTest::newRow("> with nothing selected") << ">" << QStringList{"A", "B", "C", "D"} << QStringList{}
                                             << QStringList{"A"} << "> >>" << "lbOrigem";
    QTest::newRow("B and D arrive as D, B") << "src=B,D >" << QStringList{"A", "C"} << QStringList{"D", "B"}
                                            << QStringList{"C"} << "> >> < << OK" << "lbOrigem";
    QTest::newRow("last entry: the new last selected") << "src=D >" << QStringList{"A", "B", "C"} << QStringList{"D"}
                                                       << QStringList{"C"} << "> >> < << OK" << "lbOrigem";
    QTest::newRow("< empties the target") << "src=B > dst=B <" << QStringList{"A", "C", "D", "B"} << QStringList{}
                                          << QStringList{"C"} << "> >>" << "lbDestino";
    QTest::newRow("< several reversed") << ">> dst=A,C <" << QStringList{"C", "A"} << QStringList{"B", "D"}
                                        << QStringList{} << "> >> < << OK" << "lbDestino";
    QTest::newRow(">> keeps the order") << "src=C >>" << QStringList{} << QStringList{"A", "B", "C", "D"}
                                        << QStringList{} << "< << OK" << "lbOrigem";
    QTest::newRow(">> then << reverses") << ">> <<" << QStringList{"D", "C", "B", "A"} << QStringList{}
                                         << QStringList{} << "> >>" << "lbDestino";
    QTest::newRow("appended at the end") << "src=C > src=A > dst=C <" << QStringList{"B", "D", "C"}
                                         << QStringList{"A"} << QStringList{"B"} << "> >> < << OK" << "lbDestino";
}

void TestExportDialog::moves()
{
    QFETCH(QString, script);
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    QFETCH(QStringList, sourceSelection);
    QFETCH(QString, enabled);
    QFETCH(QString, focus);
    ExportFixture fixture;
    Dataset letters(QStringLiteral("ADOLetras"), &fixture.connection());
    letters.declareFields({{"A", FieldType::Integer, 0}, {"B", FieldType::Integer, 0},
                           {"C", FieldType::Integer, 0}, {"D", FieldType::Integer, 0}});
    TfExport dialog;
    dialog.setTabela(&letters);
    showAndWait(dialog);
    auto* lbOrigem = control<QListWidget>(dialog, "lbOrigem");
    auto* lbDestino = control<QListWidget>(dialog, "lbDestino");
    const QHash<QString, QString> buttons = {{">", "btIncluir"}, {">>", "btIncTudo"}, {"<", "btExcluir"}, {"<<", "btExcTudo"}};
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step.startsWith("src="))
            select(lbOrigem, step.mid(4).split(u','));
        else if (step.startsWith("dst="))
            select(lbDestino, step.mid(4).split(u','));
        else
            control<QToolButton>(dialog, buttons.value(step))->click();
    }
    QCOMPARE(texts(lbOrigem), source);
    QCOMPARE(texts(lbDestino), target);
    QCOMPARE(selected(lbOrigem), sourceSelection);
    for (const QListWidget* list : {lbOrigem, lbDestino})
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->data(Qt::UserRole).toInt(), int(QStringLiteral("ABCD").indexOf(list->item(i)->text())));
    const ChosenFields chosen = dialog.chosenFields();
    QCOMPARE(int(chosen.size()), target.size());
    for (std::size_t i = 0; i < chosen.size(); ++i)
        QCOMPARE(chosen[i].text, target[int(i)]);
    QStringList on;
    for (const char* b : {"btIncluir", "btIncTudo", "btExcluir", "btExcTudo", "btOk"})
        if (control(dialog, b)->isEnabled())
            on << controlText(control(dialog, b)).remove(u'&');
    QCOMPARE(on.join(u' '), enabled);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget(), control(dialog, focus));
}

void TestExportDialog::noFields()
{
    ExportFixture fixture;
    Dataset bare(QStringLiteral("ADONada"), &fixture.connection());
    TfExport dialog;
    dialog.setTabela(&bare);
    showAndWait(dialog);
    QCOMPARE(control<QListWidget>(dialog, "lbOrigem")->count(), 0);
    for (const char* b : {"btIncluir", "btIncTudo", "btExcluir", "btExcTudo", "btOk"})
        QVERIFY(!control(dialog, b)->isEnabled());
    for (const char* w : {"btCancelar", "BtnBuscaArquivo", "RadioGroup1", "edNomDst", "EditSeparador"})
        QVERIFY(control(dialog, w)->isEnabled());
}

void TestExportDialog::fileType_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("nameLabel");
    QTest::addColumn<QString>("checkBox");  // empty: hidden
    QTest::addColumn<bool>("browse");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("banner");

    QTest::newRow("Excel") << 0 << "Nome do Arquivo:" << "Nova pasta" << true << false
                           << "Microsoft Excel (Somente para computadores que possuem o Excel instalado)";
    QTest::newRow("CSV") << 1 << "Nome do Arquivo:" << "" << true << true
                         << "Texto CSV (Pode ser aberto com brOffice.org Calc, bloco de notas, etc.)";
    QTest::newRow("Word") << 2 << "Titulo:" << "Novo Documento" << false << false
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
    select(control<QListWidget>(dialog, "lbOrigem"), {"DIA_SEM"});
    control<QToolButton>(dialog, "btIncluir")->click();
    control<QLineEdit>(dialog, "edNomDst")->setText("nome");
    control<QLineEdit>(dialog, "EditSeparador")->setText("|");
    control<QCheckBox>(dialog, "ckNovoDst")->setChecked(false);
    control<QRadioButton>(dialog, item == 2 ? "RadioGroup1_0" : "RadioGroup1_2")->click();
    control<QRadioButton>(dialog, QStringLiteral("RadioGroup1_%1").arg(item))->click();

    QCOMPARE(control<QLabel>(dialog, "lblNomDst")->text(), nameLabel);
    const auto* check = control<QCheckBox>(dialog, "ckNovoDst");
    QCOMPARE(check->isVisible(), !checkBox.isEmpty());
    if (!checkBox.isEmpty())
        QCOMPARE(check->text(), checkBox);
    QCOMPARE(control(dialog, "BtnBuscaArquivo")->isVisible(), browse);
    QCOMPARE(control(dialog, "LabelSeparador")->isVisible(), separator);
    QCOMPARE(control(dialog, "EditSeparador")->isVisible(), separator);
    QCOMPARE(control<QLabel>(dialog, "lbObs")->text(), banner);
    QVERIFY(control(dialog, "Label1")->isVisible());

    QCOMPARE(texts(control<QListWidget>(dialog, "lbDestino")), QStringList{"DIA_SEM"});
    QCOMPARE(control<QListWidget>(dialog, "lbOrigem")->count(), 10);
    QCOMPARE(control<QLineEdit>(dialog, "edNomDst")->text(), QStringLiteral("nome"));
    QCOMPARE(control<QLineEdit>(dialog, "EditSeparador")->text(), QStringLiteral("|"));
    QVERIFY(!check->isChecked());
}

void TestExportDialog::okWritesCsv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");  // in the current directory
    QTest::newRow("full path") << "%1/horarios" << "horarios.CSV";
    QTest::newRow("relative") << "relativo" << "relativo.CSV";
    QTest::newRow("empty name box") << "" << ".CSV";
    QTest::newRow("typed extension") << "x.csv" << "x.csv.CSV";
}

// OK writes the file, tells so, leaves the dataset on its last record and closes.
void TestExportDialog::okWritesCsv()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    if (name.contains("%1"))
        name = name.arg(dir_->path());
    ExportFixture fixture;
    fixture.horarios().open();
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    auto* source = control<QListWidget>(dialog, "lbOrigem");
    select(source, {"SIGLA_SALA"});
    control<QToolButton>(dialog, "btIncluir")->click();
    select(source, {"NOME_PESSOA"});
    control<QToolButton>(dialog, "btIncluir")->click();
    control<QLineEdit>(dialog, "edNomDst")->setText(name);
    MessageBoxRecorder boxes;
    control<QPushButton>(dialog, "btOk")->click();

    QCOMPARE(boxes.texts(), QStringList{"O ARQUIVO: " + name + ".CSV FOI CRIADO COM SUCESSO."});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::NoIcon);
    QCOMPARE(fileBytes(QDir(dir_->path()).filePath(file)),
             QByteArray("SIGLA_SALA;NOME_PESSOA\r\nB-12;PROFESSOR UM\r\n;PROFESSOR DOIS\r\n"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.horarios().recNo(), 1);
    const auto* bar = control<ExportProgressBar>(dialog, "ProgressBar1");
    QCOMPARE(bar->exportMaximum(), 2);
    QCOMPARE(bar->position(), 3);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestExportDialog::okOnFailingWriter_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing folder") << true << "falta/horarios" << "Invalid filename.";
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
    control<QToolButton>(dialog, "btIncTudo")->click();
    control<QLineEdit>(dialog, "edNomDst")->setText(name);
    MessageBoxRecorder boxes;
    control<QPushButton>(dialog, "btOk")->click();
    QCOMPARE(boxes.texts(), QStringList{error});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});

    showAndWait(dialog);
    QCOMPARE(texts(control<QListWidget>(dialog, "lbOrigem")), timetableFields);
    QCOMPARE(control<QListWidget>(dialog, "lbDestino")->count(), 0);
    QVERIFY(!control(dialog, "btOk")->isEnabled());
    QCOMPARE(control<QLineEdit>(dialog, "edNomDst")->text(), name);
}

void TestExportDialog::closing_data()
{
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
    control<QToolButton>(dialog, "btIncTudo")->click();
    control<QLineEdit>(dialog, "edNomDst")->setFocus();
    MessageBoxRecorder boxes;
    if (way == "Cancelar")
        control<QPushButton>(dialog, "btCancelar")->click();
    else if (way == "Esc")
        QTest::keyClick(control(dialog, "edNomDst"), Qt::Key_Escape);
    else if (way == "Enter")
        QTest::keyClick(control(dialog, "edNomDst"), Qt::Key_Return);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    QCOMPARE(QFileInfo::exists(dir_->filePath("ADOQryHorarios.CSV")), written);
    QCOMPARE(boxes.boxes().size(), written ? 1 : 0);
}

void TestExportDialog::csvOutsideWindows1252_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Sim") << true << ";"
                         << "O campo NOME_PESSOA do registro 3 contém o caractere \"Ł\" (U+0141), que a codificação "
                            "Windows-1252 não comporta. Nada foi gravado.";
    QTest::newRow("Não") << false << ";"
                         << "O campo NOME_PESSOA do registro 3 contém o caractere \"Ł\" (U+0141), que a codificação "
                            "Windows-1252 não comporta. Nada foi gravado.";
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
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        QSKIP("/usr/bin/python3 is not installed");
    ExportFixture fixture;
    fixture.addLessons({QByteArray("\xC5\x81UKASZ \xF0\x9F\x8E\xB5"), QByteArray("ZECA")});
    Dataset& horarios = fixture.horarios();
    horarios.open();
    const QString path = dir_->filePath("horarios.CSV");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    TfExport dialog;
    dialog.setTabela(&horarios);
    showAndWait(dialog);
    control<QToolButton>(dialog, "btIncTudo")->click();
    control<QLineEdit>(dialog, "edNomDst")->setText(dir_->filePath("horarios"));
    control<QLineEdit>(dialog, "EditSeparador")->setText(separator);
    MessageBoxRecorder boxes;
    boxes.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    control<QPushButton>(dialog, "btOk")->click();

    QStringList shown{refusal + " Gravar o arquivo em UTF-8?"};
    if (yes)
        shown << "O ARQUIVO: " + path + " FOI CRIADO COM SUCESSO.";
    QCOMPARE(boxes.texts(), shown);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Question);
    QCOMPARE(boxes.boxes().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"horarios.CSV"});
    if (!yes) {
        QCOMPARE(fileBytes(path), QByteArray("earlier"));
        return;
    }
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "NOME_PESSOA" + separator.toUtf8() + "MATR_SIAPE"));
    QVERIFY(bytes.contains("\xC5\x81UKASZ \xF0\x9F\x8E\xB5"));
    QCOMPARE(horarios.recNo(), horarios.rowCount() - 1);
    if (separator == ";")
        QCOMPARE(pythonCsvRows(path, QStringLiteral("utf-8-sig")), datasetRows(horarios));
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
    const QString path = dir_->filePath("planilha.XLS");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QRadioButton>(dialog, "RadioGroup1_0")->click();
    control<QToolButton>(dialog, "btIncTudo")->click();
    control<QLineEdit>(dialog, "edNomDst")->setText(dir_->filePath("planilha"));
    MessageBoxRecorder boxes;
    boxes.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    control<QPushButton>(dialog, "btOk")->click();
    QCOMPARE(boxes.texts(), QStringList{"O ARQUIVO: " + path + " JÁ EXISTE. DESEJA SUBSTITUÍ-LO?"});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Question);
    QCOMPARE(boxes.boxes().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!dialog.isVisible());
    const QByteArray now = fileBytes(path);
    if (yes)
        QVERIFY(now.startsWith("\xD0\xCF\x11\xE0"));
    else
        QCOMPARE(now, QByteArray("earlier"));
}

void TestExportDialog::browse_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("before");   // %1: the test folder
    QTest::addColumn<QString>("picked");   // in the start folder; empty: cancelled
    QTest::addColumn<QString>("start");    // the folder sd1 starts in
    QTest::addColumn<QString>("after");

    QTest::newRow("CSV, its extension dropped") << 1 << "%1/sub/nome" << "a.CSV" << "%1/sub" << "%1/sub/a";
    QTest::newRow("lower case dropped") << 1 << "%1/sub/nome" << "b.csv" << "%1/sub" << "%1/sub/b";
    QTest::newRow("default extension dropped") << 1 << "%1/sub/nome" << "c" << "%1/sub" << "%1/sub/c";
    QTest::newRow("other extension kept") << 1 << "%1/sub/nome" << "d.XLS" << "%1/sub" << "%1/sub/d.XLS";
    QTest::newRow("Excel") << 0 << "%1/sub/nome" << "e.xls" << "%1/sub" << "%1/sub/e";
    QTest::newRow("cancelled keeps the text") << 1 << "%1/sub/nome" << "" << "%1/sub" << "%1/sub/nome";
    QTest::newRow("missing folder: current directory") << 1 << "%1/falta/nome" << "" << "%1" << "%1/falta/nome";
    QTest::newRow("bare name: current directory") << 1 << "nome" << "f.CSV" << "%1" << "%1/f";
}

void TestExportDialog::browse()
{
    QFETCH(int, item);
    QFETCH(QString, before);
    QFETCH(QString, picked);
    QFETCH(QString, start);
    QFETCH(QString, after);
    const QString folder = QDir(dir_->path()).canonicalPath();
    QVERIFY(QDir(folder).mkdir("sub"));
    ExportFixture fixture;
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    showAndWait(dialog);
    control<QRadioButton>(dialog, QStringLiteral("RadioGroup1_%1").arg(item))->click();
    auto* name = control<QLineEdit>(dialog, "edNomDst");
    name->setText(before.arg(folder));
    QString startedIn = QStringLiteral("(no file dialog)");
    QString typed;
    whenModalOpens(dialog, [&](QWidget* modal) {
        auto* sd1 = qobject_cast<QFileDialog*>(modal);
        auto* edit = sd1 ? sd1->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!edit)
            return;
        startedIn = sd1->directory().absolutePath();
        typed = edit->text();
        if (picked.isEmpty()) {
            sd1->reject();
        } else {
            edit->setText(picked);
            static_cast<QDialog*>(sd1)->accept();
        }
    });
    control<QPushButton>(dialog, "BtnBuscaArquivo")->click();
    QCOMPARE(startedIn, start.arg(folder));
    QCOMPARE(typed, QString());
    QCOMPARE(name->text(), after.arg(folder));
    QVERIFY(dialog.isVisible());
    QCOMPARE(control<QListWidget>(dialog, "lbOrigem")->count(), 11);
}

// The bar as the writers drive it: a position above the maximum shows full, a maximum of 0
// an empty bar (not the busy indicator), a long walk repaints it a thousand times at most,
// and a slow one moves it as it goes.
void TestExportDialog::progressBar()
{
    ExportProgressBar bar;
    int changes = 0;
    connect(&bar, &QProgressBar::valueChanged, [&changes] { ++changes; });
    bar.setMaximum(100000);
    for (int p = 2; p <= 100001; ++p)
        bar.setPosition(p);
    QCOMPARE(bar.position(), 100001);
    QCOMPARE(bar.exportMaximum(), 100000);
    QCOMPARE(bar.value(), 100000);
    QVERIFY2(changes <= 1001, qPrintable(QString::number(changes)));
    // A slow walk moves it as it goes: a step of half a percent once a repaint is due.
    bar.setPosition(1000);
    QThread::msleep(40);
    bar.setPosition(2000);
    QCOMPARE(bar.value(), 2000);
    bar.setPosition(0);
    QCOMPARE(bar.value(), 0);
    bar.setMaximum(0);
    QCOMPARE(bar.exportMaximum(), 0);
    QVERIFY(bar.maximum() > bar.minimum());
    QCOMPARE(bar.value(), 0);
    bar.setMaximum(2);
    bar.setPosition(3);
    QCOMPARE(bar.value(), 2);
    QCOMPARE(bar.position(), 3);
}

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
