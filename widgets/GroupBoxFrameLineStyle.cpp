/*
 * Replaces the geometry and painting of group boxes and passes other controls to the base style.
 * subControlRect() places the frame, contents and caption, drawComplexControl() paints from those
 * same rectangles, and sizeFromContents() adds the room they take. The three share the constants
 * below, so a change to one constant must hold in all of them. The indicator of a checkable box is
 * not painted here.
 */
#include "GroupBoxFrameLineStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionGroupBox>

namespace {

const int frameTop = 6;  // the frame line, from the top
const int line = 1;  // its width
const int captionLeft = 7;  // the caption's background, from the left
const int captionPad = 1;  // between that background and the text

}  // namespace

// Built from the style's name, the proxy gets a base style instance of its own. Given the
// application's style object instead, QProxyStyle would take ownership of it.
GroupBoxFrameLineStyle::GroupBoxFrameLineStyle() : QProxyStyle(QApplication::style()->name()) {}

QRect GroupBoxFrameLineStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                             const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect r = box->rect;
    switch (sub) {
    case SC_GroupBoxFrame:
        return r.adjusted(0, frameTop, 0, 0);
    case SC_GroupBoxContents:
        // A box of 100 × 50 at the origin has its frame at y 6, 44 high, and its contents at (1,
        // 7), 98 × 42.
        return r.adjusted(line, frameTop + line, -line, -line);
    case SC_GroupBoxLabel:
        return {r.left() + captionLeft + captionPad, r.top(), box->fontMetrics.horizontalAdvance(box->text),
                box->fontMetrics.height()};
    default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void GroupBoxFrameLineStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                                const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The text is centred in a box one blank wider than the caption.
    QRect text;
    QRect caption;
    if (!box->text.isEmpty()) {
        text = subControlRect(control, option, SC_GroupBoxLabel, widget);
        const int spaced = box->fontMetrics.size(Qt::TextShowMnemonic, box->text + QLatin1Char(' ')).width();
        // The measured size leaves out the & of a mnemonic, but the label's width counts it; the
        // larger width is kept. A caption 40 wide without a mnemonic, with a blank of 4, gets 44
        // and so 2 pixels free on either side.
        text.setWidth(qMax(text.width(), spaced));
        caption = text.adjusted(-captionPad, 0, captionPad, 0);
    }
    if (box->subControls & SC_GroupBoxFrame) {
        const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
        painter->save();
        // The caption's area is cut out of the clip, so the frame line stops on both sides of it.
        // Without a caption the rectangle is empty and the line runs through.
        painter->setClipRegion(QRegion(box->rect) - caption);
        const QColor mid = box->palette.color(QPalette::Mid);
        painter->fillRect(QRect(frame.left(), frame.top(), frame.width(), line), mid);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a frame from y 6
        // and 44 high has its bottom line at y 49.
        painter->fillRect(QRect(frame.left(), frame.bottom() - line + 1, frame.width(), line), mid);
        // The side lines leave out the top and bottom rows, so the corners are not painted twice.
        painter->fillRect(QRect(frame.left(), frame.top() + line, line, frame.height() - 2 * line), mid);
        painter->fillRect(QRect(frame.right() - line + 1, frame.top() + line, line, frame.height() - 2 * line), mid);
        painter->restore();
    }
    if (!box->text.isEmpty()) {
        // Painted after restore(), because the clip above shuts out this very area.
        painter->fillRect(caption, box->palette.color(QPalette::Button));
        int alignment = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (!styleHint(SH_UnderlineShortcut, option, widget))
            alignment |= Qt::TextHideMnemonic;
        drawItemText(painter, text, alignment, box->palette, box->state & State_Enabled, box->text, QPalette::WindowText);
    }
}

QSize GroupBoxFrameLineStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                               const QWidget* widget) const
{
    // The reverse of the contents rectangle: contents of 98 × 42 need a box of 100 × 50. If the
    // two disagreed, layouts would clip the contents or leave a gap.
    if (type == CT_GroupBox)
        return size + QSize(2 * line, frameTop + 2 * line);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
