#pragma once

#include <functional>
#include <vector>

// The seconds of every run of two sides measured in one run of a benchmark.
struct SideBySide {
    std::vector<double> first;
    std::vector<double> second;
};

// A warm-up of each side, not kept, then `runs` runs of each in turn, the side that goes
// first alternating. Each side returns the seconds it took.
SideBySide runSideBySide(int runs, const std::function<double()>& first, const std::function<double()>& second);

double median(std::vector<double> seconds);
