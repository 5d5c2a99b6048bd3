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
    // The bar repaints at once at each step (the export holds the event loop): steps of half a
    // percent, some thirty times a second, move it smoothly; more would only cost repaints,
    // which in a shown dialog cost a short export a third of its time.
    const bool step = std::abs(qint64(shown) - value()) * 200 >= maximum_;
    if (shown == 0 || shown == maximum_ || (step && (!shownAt_.isValid() || shownAt_.elapsed() >= kRepaintMs))) {
        setValue(shown);
        shownAt_.start();
    }
}
