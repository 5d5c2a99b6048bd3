#include "ErrorBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTextEdit>
#include <algorithm>

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}

// The longest run of characters without a blank.
qsizetype longestWord(const QString& text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// A text longer than the box shows is cut there; the whole text is behind "Mostrar detalhes...".
void setText(QMessageBox& box, const QString& text)
{
    const QString shown = boxText(text);
    box.setTextFormat(Qt::PlainText);  // a database's text is never markup
    box.setText(shown);
    if (shown == text)
        return;
    box.setDetailedText(text);
    // Breaking a line only between words costs time that grows with the square of a long word.
    if (longestWord(text) > 1000)
        for (QTextEdit* details : box.findChildren<QTextEdit*>())
            details->setWordWrapMode(QTextOption::WrapAnywhere);
}

// Shows the box (or hands it to the hook); the button chosen, if any.
QAbstractButton* run(QMessageBox& box)
{
    box.setWindowModality(Qt::ApplicationModal);
    if (hook())
        hook()(box);
    else
        box.exec();
    return box.clickedButton();
}

void run(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QStringLiteral("Velunda"), QString(), QMessageBox::Ok, parent);
    setText(box, text);
    box.setDefaultButton(QMessageBox::Ok);
    run(box);
}

}  // namespace

QString boxText(const QString& text)
{
    qsizetype end = std::min(text.size(), boxTextLength);
    qsizetype lines = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == u'\n' && ++lines == boxTextLines) {
            end = i;
            break;
        }
    }
    if (end == text.size())
        return text;
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

QString errorBoxText(const QString& text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + u'.';
    return text;
}

void showError(QWidget* parent, const QString& text)
{
    run(parent, QMessageBox::Critical, errorBoxText(text));
}

void showNotice(QWidget* parent, const QString& text)
{
    run(parent, QMessageBox::NoIcon, text);
}

bool askQuestion(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Velunda"), QString(), QMessageBox::Yes | QMessageBox::No, parent);
    setText(box, text);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(QMessageBox::No);
    QAbstractButton* const chosen = run(box);
    return chosen && chosen == box.button(QMessageBox::Yes);
}

void setMessageBoxHook(MessageBoxHook h)
{
    hook() = std::move(h);
}
