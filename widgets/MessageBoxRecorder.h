/*
 * Keeps a list of message boxes by registering a hook for the recorder's lifetime. Each hook call
 * appends one entry, and tests read the entries back in call order until clear() empties them.
 */
#pragma once

#include "ErrorBox.h"

#include <QList>
#include <QMessageBox>
#include <QString>

// For tests: records the boxes shown while it lives, without running them.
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
            // The values are copied out, so an entry doesn't depend on the box afterwards.
            boxes_.append({box.icon(), box.windowTitle(), box.text(), box.standardButtons(),
                           box.windowModality() != Qt::NonModal});
        });
    }
    // The hook captures this, so it must be gone before boxes_ is.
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

private:
    QList<Box> boxes_;
};
