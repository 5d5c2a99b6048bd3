#include "SideBySide.h"

#include <algorithm>

SideBySide runSideBySide(int runs, const std::function<double()>& first, const std::function<double()>& second)
{
    first();
    second();
    SideBySide times;
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            times.first.push_back(first());
            times.second.push_back(second());
        } else {
            times.second.push_back(second());
            times.first.push_back(first());
        }
    }
    return times;
}

double median(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}
