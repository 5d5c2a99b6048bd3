#include "ErrorBox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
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
    QMessageBox box(icon, QStringLiteral("Velunda"), text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    run(box);
}

}  // namespace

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
    QMessageBox box(QMessageBox::Question, QStringLiteral("Velunda"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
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
