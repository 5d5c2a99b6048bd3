#include "SideBySide.h"

#include <unistd.h>

#include <algorithm>

namespace {

// A run starts with nothing left to write back, so that one side's fsync never also writes
// out the file the other side has just written.
double clean(const std::function<double()>& side)
{
    ::sync();
    return side();
}

}  // namespace

SideBySide runSideBySide(int runs, const std::function<double()>& first, const std::function<double()>& second)
{
    clean(first);
    clean(second);
    SideBySide times;
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            times.first.push_back(clean(first));
            times.second.push_back(clean(second));
        } else {
            times.second.push_back(clean(second));
            times.first.push_back(clean(first));
        }
    }
    return times;
}

double median(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}
