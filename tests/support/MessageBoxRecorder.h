#pragma once

#include "ErrorBox.h"

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QString>

// For tests: records the boxes shown while it lives, without running them, and answers
// questions with the button given to answer() (none: Não).
// Usage: MessageBoxRecorder boxes; ...; QCOMPARE(boxes.texts(), QStringList{"..."});
class MessageBoxRecorder {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        bool modal;
    };

    MessageBoxRecorder()
    {
        setMessageBoxHook([this](QMessageBox& box) {
            boxes_.append(
                {box.icon(), box.windowTitle(), box.text(), box.standardButtons(), box.windowModality() != Qt::NonModal});
            if (QAbstractButton* chosen = box.button(answer_))
                chosen->click();
        });
    }
    ~MessageBoxRecorder() { setMessageBoxHook({}); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const QList<Box>& boxes() const { return boxes_; }
    QStringList texts() const
    {
        QStringList t;
        for (const Box& b : boxes_)
            t << b.text;
        return t;
    }
    void clear() { boxes_.clear(); }
    // The button clicked on each question from now on (QMessageBox::Yes for Sim).
    void answer(QMessageBox::StandardButton button) { answer_ = button; }

private:
    QList<Box> boxes_;
    QMessageBox::StandardButton answer_ = QMessageBox::NoButton;
};
