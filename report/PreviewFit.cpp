#include "PreviewFit.h"

#include <algorithm>
#include <cmath>

namespace PreviewFit {

namespace {

// The largest zoom at which length × zoom, rounded up, stays within pixels.
double within(double length, int pixels)
{
    return std::max(0.0, (pixels - 1e-6) / length);
}

}  // namespace

QSize viewSize(const QSizeF& paper, double zoom, int border)
{
    return QSize(int(std::ceil(paper.width() * zoom)) + 2 * border, int(std::ceil(paper.height() * zoom)) + 2 * border);
}

double width(const QSizeF& paper, const QSize& room, int border, int bar)
{
    const QSize inside = room - QSize(2 * border, 2 * border);
    const double full = within(paper.width(), inside.width());
    if (viewSize(paper, full, border).height() <= room.height())
        return full;  // no scroll bar
    const double besideBar = within(paper.width(), inside.width() - bar);
    if (viewSize(paper, besideBar, border).height() > room.height())
        return besideBar;  // the vertical bar stays
    // Beside the bar the page would fit the height, the bar would go and the page grow again.
    return within(paper.height(), inside.height());
}

double page(const QSizeF& paper, const QSize& room, int border)
{
    const QSize inside = room - QSize(2 * border, 2 * border);
    return std::min(within(paper.width(), inside.width()), within(paper.height(), inside.height()));
}

}  // namespace PreviewFit
