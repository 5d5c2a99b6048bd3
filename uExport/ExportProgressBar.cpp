#include "ExportProgressBar.h"

#include <algorithm>

ExportProgressBar::ExportProgressBar(QWidget* parent) : QProgressBar(parent)
{
    updateBar();
}

void ExportProgressBar::setMaximum(int maximum)
{
    maximum_ = maximum;
    updateBar();
}

void ExportProgressBar::setPosition(int position)
{
    position_ = position;
    updateBar();
}

void ExportProgressBar::updateBar()
{
    const int shownMaximum = std::max(maximum_, 1);
    setRange(0, shownMaximum);
    setValue(std::clamp(position_, 0, std::max(maximum_, 0)));
}
