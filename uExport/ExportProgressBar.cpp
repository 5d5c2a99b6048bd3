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
    // A thousand steps are more than the bar can show; every further one would only cost a repaint.
    if (shown == 0 || shown == maximum_ || std::abs(qint64(shown) - value()) * 1000 >= maximum_)
        setValue(shown);
}
