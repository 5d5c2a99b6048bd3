#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// The program's message boxes: modal, titled "Velunda"; notices and errors have one OK
// button, questions Sim and Não.

// The text an error box shows: the error's own text, with a full stop appended
// when its last character's code is higher than the full stop's.
QString errorBoxText(const QString& text);

// What a box shows of a text: at most boxTextLength characters and boxTextLines lines,
// a cut text ending with "…". The whole text stays behind the box's "Mostrar detalhes..." button.
constexpr qsizetype boxTextLength = 1000;
constexpr qsizetype boxTextLines = 20;
QString boxText(const QString& text);

// An error: error icon, the text of errorBoxText().
void showError(QWidget* parent, const QString& text);

// A plain notice of the program's own ("TURNO NÃO SELECIONADO."): no icon, the text as given.
void showNotice(QWidget* parent, const QString& text);

// A question of the program's own: question icon, "&Sim" and "&Não", Não the default;
// true when Sim is chosen.
bool askQuestion(QWidget* parent, const QString& text);

// Test seam. While a hook is set, each box is built as usual and handed to the hook
// instead of being run modally; the box is destroyed when the hook returns. A question
// is answered by the button the hook clicks (none: Não). An empty hook restores the
// modal boxes. tests/support/MessageBoxRecorder.h wraps this for tests.
using MessageBoxHook = std::function<void(QMessageBox& box)>;
void setMessageBoxHook(MessageBoxHook hook);
