/*
 * Lets the user pick a row of a dataset by its key, from the drop-down, with the arrow keys or by
 * typing the start of an item. The selection is the key held in key_ and hasKey_; the combo's
 * index is derived from it and looked up again when the rows change. User choices meet in
 * userSelect(), which moves the dataset and emits the signals, while setKeyValue() goes through
 * select() without them. The popup code tracks how the drop-down closes, so that closeUp() comes
 * after the choice it belongs to.
 */
#include "LookupComboBox.h"

#include "ComboListPopupStyle.h"
#include "Dataset.h"
#include "Guard.h"
#include "LookupListModel.h"
#include "SharedStyle.h"
#include "Utf8Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <algorithm>

LookupComboBox::LookupComboBox(QWidget* parent)
    : QComboBox(parent), link_([this](DatasetEvent e) { datasetEvent(e); }), model_(new LookupListModel(this))
{
    setModel(model_);
    setInsertPolicy(QComboBox::NoInsert);
    // Neither the size hint nor the drop-down measures every row: the drop-down is a
    // list below the combo, as wide as the combo.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setStyle(sharedStyle<ComboListPopupStyle>());
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    setCurrentIndex(-1);
    watchPopup();
    // activated() reports the user's choices but not setCurrentIndex(), so selecting from code
    // does not emit clicked().
    connect(this, qOverload<int>(&QComboBox::activated), this, &LookupComboBox::onActivated);
}

LookupComboBox::~LookupComboBox() = default;

void LookupComboBox::setDataSource(DataSource* source)
{
    link_.setDataSource(source);
    model_->setDataset(link_.dataset());
    showKey();
}

void LookupComboBox::setKeyField(const QString& name)
{
    keyField_ = name;
    showKey();
}

void LookupComboBox::setListField(const QString& name)
{
    listField_ = name;
    model_->setListField(name);
    showKey();
}

void LookupComboBox::setKeyValue(const QString& key)
{
    select(key.toUtf8());
}

QString LookupComboBox::keyValue() const
{
    return textFromUtf8(std::string_view(key_.constData(), size_t(key_.size())));
}

void LookupComboBox::clearKey()
{
    // hasKey_ tells "no selection" apart from an empty string, which is a key like any other.
    hasKey_ = false;
    key_.clear();
    setCurrentIndex(-1);
}

// Takes the key from the dataset's current row, the opposite direction to setKeyValue().
void LookupComboBox::refreshSelection()
{
    if (!link_.hasCurrentRow()) {
        clearKey();
        return;
    }
    selectRow(link_.dataset()->recNo());
}

// Opening moves the dataset to the key's row; a resync just looks the key up again and leaves the
// dataset where it stands. Closing blanks the combo but keeps the key, so the next opening can
// find it.
void LookupComboBox::datasetEvent(DatasetEvent event)
{
    switch (event) {
    case DatasetEvent::Opened: {
        model_->reload();
        const int row = hasKey_ ? firstRowWithKey(key_) : -1;
        if (row >= 0)
            link_.dataset()->moveTo(row);
        setCurrentIndex(row);
        break;
    }
    case DatasetEvent::Closed:
        model_->reload();
        setCurrentIndex(-1);
        break;
    case DatasetEvent::Resynced:
        model_->reload();
        showKey();
        break;
    case DatasetEvent::Scrolled:
        break;  // the combo shows its key's row, not the list's current row
    }
}

// The key is kept even if no row holds it or the dataset is closed: the combo then shows nothing
// until a later lookup finds it. An equal key returns at once and does not move the dataset.
void LookupComboBox::select(const QByteArray& key)
{
    if (hasKey_ && key == key_)
        return;
    key_ = key;
    hasKey_ = true;
    const int row = firstRowWithKey(key);
    if (row >= 0)
        link_.dataset()->moveTo(row);
    setCurrentIndex(row);
}

void LookupComboBox::showKey()
{
    setCurrentIndex(hasKey_ ? firstRowWithKey(key_) : -1);
}

// Scans from the top, so the first of several equal keys wins. Rows with a null key are passed
// over, so an empty key matches an empty string but not a null. Without a current row or a known
// key field the result is -1.
int LookupComboBox::firstRowWithKey(const QByteArray& key) const
{
    if (!link_.hasCurrentRow())
        return -1;
    const Dataset& dataset = *link_.dataset();
    const Field* field = link_.dataset()->findField(keyField_);
    if (!field)
        return -1;
    const std::string_view wanted(key.constData(), size_t(key.size()));
    const int f = field->index();
    for (int r = 0; r < dataset.rowCount(); ++r)
        if (!dataset.isNull(r, f) && dataset.utf8(r, f) == wanted)
            return r;
    return -1;
}

// The row's key becomes the selection as the list holds it, the list standing on that row;
// a row without a key clears it.
void LookupComboBox::selectRow(int row)
{
    const Field* field = link_.dataset()->findField(keyField_);
    if (!field || link_.dataset()->isNull(row, field->index())) {
        clearKey();
        return;
    }
    const std::string_view key = link_.dataset()->utf8(row, field->index());
    if (!hasKey_ || key != std::string_view(key_.constData(), size_t(key_.size()))) {
        // The view does not own its bytes, so they are copied before moveTo() runs.
        key_ = QByteArray(key.data(), qsizetype(key.size()));
        hasKey_ = true;
        link_.dataset()->moveTo(row);
    }
    setCurrentIndex(row);
}

// An error while selecting is shown by guarded() and goes no further, so clicked() is emitted even
// then, as it is for a row out of range. changedWhileClosed() needs a real change of key, which is
// why the old state is saved first.
void LookupComboBox::userSelect(int row, bool fromDropDown)
{
    const bool hadKey = hasKey_;
    const QByteArray before = key_;
    guarded(this, [&] {
        if (row < 0 || row >= model_->rowCount() || !link_.hasCurrentRow())
            return;
        selectRow(row);
    });
    emit clicked();
    if (!fromDropDown && (hasKey_ != hadKey || key_ != before))
        emit changedWhileClosed();
}

void LookupComboBox::onActivated(int row)
{
    // With the drop-down closed, QComboBox reports Home/End/PageUp/PageDown here too.
    userSelect(row, closeUpAfterChoice_);
    if (closeUpAfterChoice_) {
        // Cleared before emitting, so a handler that opens the drop-down again does not make
        // showPopup() send a second closeUp().
        closeUpAfterChoice_ = false;
        emit closeUp();
    }
}

void LookupComboBox::showPopup()
{
    acceptEvent_ = false;
    // A choice was expected but activated() has not followed; its closeUp() is sent before the
    // list drops down again.
    if (closeUpAfterChoice_) {
        closeUpAfterChoice_ = false;
        emit closeUp();
    }
    search_.clear();
    if (count() == 0) {
        // An open list without rows drops down empty and closes at once.
        if (link_.dataset() && link_.dataset()->isOpen())
            emit closeUp();
        return;
    }
    QComboBox::showPopup();
}

void LookupComboBox::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        event->accept();
        if (count() == 0)
            return;
        // With no key, or one not in the list, both arrows choose row 0. Otherwise the step is
        // clamped: Down on the last of 3 rows gives clamp(3, 0, 2) = 2.
        int row = hasKey_ ? firstRowWithKey(key_) : -1;
        if (row < 0)
            row = 0;
        else
            row = std::clamp(row + (event->key() == Qt::Key_Up ? -1 : 1), 0, count() - 1);
        userSelect(row, false);
        return;
    }
    const QString text = event->text();
    // A space counts as text while a search is running, so that items of several words can be
    // typed; otherwise it goes to QComboBox.
    const bool searching = !search_.isEmpty() && searchClock_.isValid()
                           && searchClock_.elapsed() <= QApplication::keyboardInputInterval();
    if ((mods & ~Qt::ShiftModifier) == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint()
        && (event->key() != Qt::Key_Space || searching)) {
        event->accept();
        searchTyped(text);
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape)
        search_.clear();
    QComboBox::keyPressEvent(event);
}

// Typing "s" and then "a" within the input interval looks for "sa" from the top. A letter that
// matches nothing is dropped: after "s", an unmatched "x" leaves "s" to build on, and the
// selection stays. Each letter restarts the clock, so the pause is measured from the last one; the
// age must be tested before that restart.
void LookupComboBox::searchTyped(const QString& text)
{
    if (!searchClock_.isValid() || searchClock_.elapsed() > QApplication::keyboardInputInterval())
        search_.clear();
    searchClock_.start();
    const QString wanted = search_ + text;
    for (int r = 0; r < count(); ++r) {
        if (itemText(r).startsWith(wanted, Qt::CaseInsensitive)) {
            search_ = wanted;
            userSelect(r, false);
            return;
        }
    }
}

void LookupComboBox::wheelEvent(QWheelEvent* event)
{
    // Left to the parent, so scrolling a form with the pointer over the combo does not change the
    // choice.
    event->ignore();
}

void LookupComboBox::focusOutEvent(QFocusEvent* event)
{
    search_.clear();
    QComboBox::focusOutEvent(event);
}

void LookupComboBox::watchPopup()
{
    // The container is watched for being hidden, the list for keys and its viewport for the mouse.
    QAbstractItemView* list = view();
    popup_ = list->parentWidget();
    popup_->installEventFilter(this);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

// Notes whether the latest input could choose an item: Enter, or a button released over the list.
// Qt runs the filter installed last first, so acceptEvent_ is set before Qt's own popup filter can
// react by calling hidePopup().
bool LookupComboBox::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == popup_ && type == QEvent::Hide) {
        popupHidden();
    } else if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        acceptEvent_ = key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (type == QEvent::MouseButtonRelease) {
        acceptEvent_ = watched == view()->viewport();
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove) {
        acceptEvent_ = false;
    }
    return QComboBox::eventFilter(watched, event);
}

void LookupComboBox::hidePopup()
{
    // Qt's drop-down, on a click or Enter that chooses an item, closes itself first
    // and then reports the item (activated()); the choice must come before closeUp().
    const bool choosing = acceptEvent_;
    acceptEvent_ = false;
    insideHidePopup_ = true;
    hiddenInside_ = false;
    // Hiding the popup sends its Hide event during this call; popupHidden() then sets
    // hiddenInside_ instead of emitting. If it stays false, nothing was hidden and no closeUp() is
    // due.
    QComboBox::hidePopup();
    insideHidePopup_ = false;
    if (!hiddenInside_)
        return;
    // After Enter, closeUp() waits for onActivated(), which emits it after clicked(). After Escape
    // no choice follows, so it is emitted here.
    if (choosing)
        closeUpAfterChoice_ = true;
    else
        emit closeUp();
}

void LookupComboBox::popupHidden()
{
    search_.clear();
    // A Hide from outside hidePopup() has no choice to wait for and is reported at once.
    if (insideHidePopup_)
        hiddenInside_ = true;  // hidePopup() reports it when Qt is done
    else
        emit closeUp();
}
