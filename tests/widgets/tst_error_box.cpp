/*
 * Checks the program's message boxes: the text they show, their icon, title and buttons, and the
 * answer a question returns. Most tests catch the box through the message box hook or a
 * MessageBoxRecorder, so nothing has to be clicked on screen. The "real" tests let the modal box
 * run and drive it from a zero timer queued beforehand, because the call that shows the box does
 * not return until it is closed. The last test covers guarded(), which turns exceptions into the
 * same error boxes.
 */
#include "ErrorBox.h"
#include "Guard.h"
#include "MessageBoxRecorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void fullStopRule_data();
    void fullStopRule();
    void errorAndNoticeBoxes();
    void realBoxIsModalAndClosesWithOk();
    void longText_data();
    void longText();
    void longTextInTheRealBox();
    void question_data();
    void question();
    void realQuestionIsModal_data();
    void realQuestionIsModal();
    void guardShowsAndSwallows_data();
    void guardShowsAndSwallows();
};

// The rows fit one comparison: a last character whose code is above that of the full stop (0x2E)
// gets a full stop, others are left as they are. So "/" (0x2F) and ":" (0x3A) get one, while ","
// (0x2C), ")" (0x29) and a blank (0x20) do not.
void ErrorBoxTest::fullStopRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Login failed for user sa"
                            << "Login failed for user sa.";
    QTest::newRow("digit") << "Erro 42"
                           << "Erro 42.";
    QTest::newRow("accented letter") << "Sem conexão"
                                     << "Sem conexão.";
    QTest::newRow("full stop") << "Acabou."
                               << "Acabou.";
    QTest::newRow("closing bracket") << "Falhou (ODBC)"
                                     << "Falhou (ODBC)";
    QTest::newRow("double quote") << "'abc' is \"x\""
                                  << "'abc' is \"x\"";
    QTest::newRow("exclamation") << "Cuidado!"
                                 << "Cuidado!";
    QTest::newRow("single quote") << "'abc' is not a valid integer value'"
                                  << "'abc' is not a valid integer value'";
    QTest::newRow("comma below full stop") << "a,"
                                           << "a,";
    QTest::newRow("blank below full stop") << "fim "
                                           << "fim ";
    QTest::newRow("slash above full stop") << "c:/dados/"
                                           << "c:/dados/.";
    QTest::newRow("colon above full stop") << "Campo:"
                                           << "Campo:.";
    // There is no last character to look at here, and no lone full stop may appear.
    QTest::newRow("empty") << ""
                           << "";
}

void ErrorBoxTest::fullStopRule()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(errorBoxText(text), shown);
}

void ErrorBoxTest::errorAndNoticeBoxes()
{
    QWidget window;
    // In place before the first box is raised, since the calls below must return without anyone
    // pressing OK.
    MessageBoxRecorder boxes;
    // Errors go through the full stop rule, so this text gains one; the third box shows that
    // notices do not.
    showError(&window, QStringLiteral("Banco inacessível"));
    showNotice(&window, QStringLiteral("TURNO NÃO SELECIONADO."));
    showNotice(&window, QStringLiteral("sem ponto"));
    QCOMPARE(boxes.boxes().size(), 3);
    const auto& error = boxes.boxes()[0];
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.title, QStringLiteral("Velunda"));
    QCOMPARE(error.text, QStringLiteral("Banco inacessível."));
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(error.modal);
    const auto& notice = boxes.boxes()[1];
    QCOMPARE(notice.icon, QMessageBox::NoIcon);
    QCOMPARE(notice.title, QStringLiteral("Velunda"));
    QCOMPARE(notice.text, QStringLiteral("TURNO NÃO SELECIONADO."));
    QCOMPARE(notice.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(notice.modal);
    QCOMPARE(boxes.boxes()[2].text, QStringLiteral("sem ponto"));  // notices are shown as written
}

void ErrorBoxTest::realBoxIsModalAndClosesWithOk()
{
    QString seen;
    bool wasModal = false;
    // Queued before showError() because that call blocks; the timer fires inside the box's own
    // event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = box->text();
        wasModal = box->isModal();
        // This click ends the modal loop and lets showError() return, so text and modality are
        // read before it.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    showError(nullptr, QStringLiteral("Tempo esgotado"));
    QCOMPARE(seen, QStringLiteral("Tempo esgotado."));
    QVERIFY(wasModal);
    QVERIFY(!QApplication::activeModalWidget());
}

void ErrorBoxTest::longText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Built from boxTextLength itself, so the boundary rows stay exact if the limit changes: a
    // text of that length is untouched, and one more character brings the cut and the ellipsis.
    const QString full(boxTextLength, u'x');
    QTest::newRow("as long as shown") << full << full;
    QTest::newRow("one character more") << full + u'y' << full + QChar(0x2026);
    // The emoji takes two UTF-16 units, the first at index boxTextLength - 1. A cut at the limit
    // would keep half of it, so the cut is expected one unit earlier.
    QTest::newRow("a pair of surrogates not split")
        << full.left(boxTextLength - 1) + QStringLiteral("\U0001F600z") << full.left(boxTextLength - 1) + QChar(0x2026);
    // Thirty short lines come to 261 characters with their line breaks, so this row tests the
    // limit on lines as long as the limit on characters is not reached first.
    QString lines;
    for (int i = 1; i <= 30; ++i)
        lines += QStringLiteral("linha %1\n").arg(i);
    // section() takes the first boxTextLines lines without the line break after the last, so the
    // ellipsis stands directly at the end of that line.
    QTest::newRow("too many lines") << lines << lines.section(u'\n', 0, boxTextLines - 1) + QChar(0x2026);
    QTest::newRow("markup shown as it is") << "<b>Falhou</b>"
                                           << "<b>Falhou</b>";
}

// A long text is cut in the box, ending with "…"; the whole of it is in the details.
void ErrorBoxTest::longText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(boxText(text), shown);
    QString boxShown;
    QString details;
    // Starts as a value the test does not accept, so the check on the format fails if the hook is
    // never called.
    Qt::TextFormat format = Qt::AutoText;
    setMessageBoxHook([&](QMessageBox& box) {
        boxShown = box.text();
        details = box.detailedText();
        format = box.textFormat();
    });
    showNotice(nullptr, text);
    // The hook refers to this function's locals and must be gone before they are. It is removed
    // ahead of the comparisons because a failed QCOMPARE returns at once.
    setMessageBoxHook({});
    QCOMPARE(boxShown, shown);
    // A text shown whole has no details; a cut one has the uncut original there, not the
    // remainder.
    QCOMPARE(details, shown == text ? QString() : text);
    QCOMPARE(format, Qt::PlainText);
}

// A 1 MB error of one word opens at once, and its details open within a test's patience.
void ErrorBoxTest::longTextInTheRealBox()
{
    QString text(1 << 20, u'E');
    // An exclamation mark at the end gets no full stop from showError(), so the details can be
    // compared with the text unchanged. Ending in "E", the text would gain one.
    text += u'!';
    QString seen;
    QString details;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = box->text();
        // The details button is found by its role, as it is not one of the standard buttons that
        // box->button() can look up.
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                b->click();  // "Mostrar detalhes..."
        const QList<QTextEdit*> edits = box->findChildren<QTextEdit*>();
        QCOMPARE(edits.size(), 1);
        // Opening the details may take further turns of the event loop, so this keeps processing
        // events until the editor is visible.
        QTRY_VERIFY(edits[0]->isVisible());
        details = edits[0]->toPlainText();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    showError(nullptr, text);
    QCOMPARE(seen, text.left(boxTextLength) + QChar(0x2026));
    QCOMPARE(details, text);
    QVERIFY(!QApplication::activeModalWidget());
}

void ErrorBoxTest::question_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Sim") << int(QMessageBox::Yes) << true;
    QTest::newRow("Não") << int(QMessageBox::No) << false;
    // Stands for a box closed without a choice; it must count as a refusal.
    QTest::newRow("no answer") << int(QMessageBox::NoButton) << false;
}

// A question goes through the same hook as the other boxes and is answered through it.
void ErrorBoxTest::question()
{
    QFETCH(int, answer);
    QFETCH(bool, yes);
    QStringList buttons;
    QString defaultButton;
    setMessageBoxHook([&](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons())
            buttons << b->text();
        defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
        // For NoButton there is no such button and the pointer is null, so nothing is clicked and
        // askQuestion() has to return false by itself.
        if (QAbstractButton* chosen = box.button(QMessageBox::StandardButton(answer)))
            chosen->click();
    });
    QCOMPARE(askQuestion(nullptr, QStringLiteral("Gravar?")), yes);
    // Taken out before the recorder below is created, and while the captured lists still exist.
    setMessageBoxHook({});
    // Button order differs between platforms, so the labels are sorted before they are compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("&Não"), QStringLiteral("&Sim")}));
    QCOMPARE(defaultButton, QStringLiteral("&Não"));

    MessageBoxRecorder recorded;
    QCOMPARE(askQuestion(nullptr, QStringLiteral("Gravar?")), false);  // the recorder answers Não unless told
    // The answer set here applies to the question asked next; with NoButton the expected result is
    // again false.
    recorded.answer(QMessageBox::StandardButton(answer));
    QCOMPARE(askQuestion(nullptr, QStringLiteral("Gravar o arquivo?")), yes);
    QCOMPARE(recorded.texts(), (QStringList{QStringLiteral("Gravar?"), QStringLiteral("Gravar o arquivo?")}));
    QCOMPARE(recorded.boxes()[0].icon, QMessageBox::Question);
    QCOMPARE(recorded.boxes()[0].title, QStringLiteral("Velunda"));
    QCOMPARE(recorded.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(recorded.boxes()[0].modal);
}

void ErrorBoxTest::realQuestionIsModal_data()
{
    QTest::addColumn<bool>("clickSim");  // else Enter
    QTest::newRow("Enter: Não") << false;
    QTest::newRow("Sim clicked") << true;
}

void ErrorBoxTest::realQuestionIsModal()
{
    QFETCH(bool, clickSim);
    bool wasModal = false;
    // As with the error box, the timer must be queued first: askQuestion() runs its own event loop
    // until a button is pressed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        wasModal = box->isModal();
        // Return is sent to the box, not to a button, so it presses the default button, which
        // question() shows to be Não. The expected answer therefore equals clickSim.
        if (clickSim)
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(askQuestion(nullptr, QStringLiteral("Gravar?")), clickSim);
    QVERIFY(wasModal);
    QVERIFY(!QApplication::activeModalWidget());
}

void ErrorBoxTest::guardShowsAndSwallows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    // The expected texts end in a full stop that the thrown messages lack, since guarded() shows
    // them as errors and the full stop rule applies.
    QTest::newRow("Error") << 0 << "ADOTurmas: Cannot perform this operation on a closed dataset.";
    QTest::newRow("std::exception") << 1 << "falha no disco.";
    QTest::newRow("anything else") << 2 << "Erro desconhecido.";
    // std::bad_alloc is itself a std::exception, so this message appears only if it is told apart
    // before the general case, which would show what().
    QTest::newRow("out of memory") << 3 << "Não há memória suficiente para concluir a operação.";
}

void ErrorBoxTest::guardShowsAndSwallows()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    MessageBoxRecorder boxes;
    bool rest = false;
    guarded(nullptr, [&] {
        if (kind == 0)
            throw Error(QStringLiteral("ADOTurmas: Cannot perform this operation on a closed dataset"));
        if (kind == 1)
            throw std::runtime_error("falha no disco");
        if (kind == 3)
            throw std::bad_alloc();
        // Reached for kind 2 only: an int carries no message, so the fixed text for unknown errors
        // is expected.
        throw 42;
        rest = true;
    });
    QVERIFY(!rest);
    QCOMPARE(boxes.texts(), QStringList{shown});
    QCOMPARE(boxes.boxes()[0].icon, QMessageBox::Critical);

    // Emptied so that the last check sees only boxes from the second call, where nothing is thrown
    // and none may appear.
    boxes.clear();
    bool ran = false;
    guarded(nullptr, [&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(boxes.boxes().isEmpty());
}

QTEST_MAIN(ErrorBoxTest)
#include "tst_error_box.moc"
