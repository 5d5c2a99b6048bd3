#include "ErrorBox.h"

#include <QMessageBox>

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}

void run(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QStringLiteral("Velunda"), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    if (hook())
        hook()(box);
    else
        box.exec();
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

void setMessageBoxHook(MessageBoxHook h)
{
    hook() = std::move(h);
}
