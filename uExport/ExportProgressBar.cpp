#include "ExportProgressBar.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr qint64 kRepaintMs = 33;

}  // namespace

ExportProgressBar::ExportProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setMaximum(maximum_);
}

void ExportProgressBar::setMaximum(int maximum)
{
    maximum_ = maximum;
    setRange(0, std::max(maximum_, 1));
    setPosition(position_);
}

void ExportProgressBar::setPosition(int position)
{
    position_ = position;
    const int shown = std::clamp(position_, 0, std::max(maximum_, 0));
    if (shown == 0 || shown == maximum_) {
        moveTo(shown);
        return;
    }
    // The bar repaints at once at each step (the export holds the event loop): steps of half a
    // percent, some thirty times a second, move it smoothly; more would only cost repaints,
    // which in a shown dialog cost a short export a third of its time. The clock is read once
    // a step too, not at every row after one.
    const qint64 step = (qint64(maximum_) + 199) / 200;
    if (std::abs(qint64(shown) - lookedAt_) < step)
        return;
    lookedAt_ = shown;
    if (!shownAt_.isValid() || shownAt_.elapsed() >= kRepaintMs)
        moveTo(shown);
}

void ExportProgressBar::moveTo(int shown)
{
    setValue(shown);
    shownAt_.start();
    lookedAt_ = shown;
}
