#include "ExportProgressBar.h"

#include <algorithm>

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
    setValue(std::clamp(position_, 0, std::max(maximum_, 0)));
}
