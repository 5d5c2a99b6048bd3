#pragma once

#include "Error.h"
#include "ErrorBox.h"

#include <QObject>
#include <QString>
#include <exception>
#include <new>

class QWidget;

// Runs a handler entered from Qt (a click, a close-up, a toggle by the user).
// An error ends the handler: it is shown in the error box and the program goes on;
// nothing passes on into Qt's signal emission.
template <class F>
void guarded(QWidget* parent, F&& handler) noexcept
{
    try {
        try {
            handler();
        } catch (const Error& e) {
            showError(parent, e.text());
        } catch (const std::bad_alloc&) {
            showError(parent, QStringLiteral("Não há memória suficiente para concluir a operação"));
        } catch (const std::exception& e) {
            showError(parent, QString::fromUtf8(e.what()));
        } catch (...) {
            showError(parent, QStringLiteral("Erro desconhecido"));
        }
    } catch (...) {
        // The box itself failed (out of memory): nothing more can be shown.
    }
}

// Connects a signal to a handler of the receiving widget, entered through the guard:
//   connectGuarded(button, &QPushButton::clicked, this, &Dialog::buttonClick);
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { guarded(receiver, [&] { (receiver->*handler)(); }); });
}
