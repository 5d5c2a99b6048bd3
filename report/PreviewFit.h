#pragma once

#include <QSize>
#include <QSizeF>

// The zoom factors of the preview's two fit modes. Each is computed from the room the page
// area has with no scroll bar shown, so the scroll bars that the fitted page brings cannot
// change the zoom: fitting again gives the same factor, and the bars do not come and go.
namespace PreviewFit {

// The page view's size at a zoom: the paper rounded up to whole pixels, and its border.
QSize viewSize(const QSizeF& paper, double zoom, int border);

// paper: the page at 100 %; room: the area's inside without scroll bars; bar: a scroll bar's
// thickness. The whole width: the page as wide as the room, or, where that needs the vertical
// bar, as wide as the room beside it; where neither holds still, the page as high as the room.
double width(const QSizeF& paper, const QSize& room, int border, int bar);
// The whole page inside the room.
double page(const QSizeF& paper, const QSize& room, int border);

}  // namespace PreviewFit
