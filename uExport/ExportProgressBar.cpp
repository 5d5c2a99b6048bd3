#include "ExportProgressBar.h"

#include <algorithm>
#include <cstdlib>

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
    // percent move it smoothly; finer ones would only cost repaints.
    if (shown == 0 || shown == maximum_ || std::abs(qint64(shown) - value()) * 200 >= maximum_)
        setValue(shown);
}
