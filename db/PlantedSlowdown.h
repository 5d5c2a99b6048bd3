#pragma once

// Slowdowns planted for the benchmarks. In a build with VELUNDA_PLANTED_SLOWDOWNS (benchmark
// builds only), VELUNDA_PLANTED_SLOWDOWN("VELUNDA_SLOW_X") busy-waits the nanoseconds that the
// environment variable VELUNDA_SLOW_X gives (read once per place), and
// VELUNDA_PLANTED_SLOWDOWN_PER("VELUNDA_SLOW_Y", count) that many nanoseconds for every 1,000
// of count. In any other build they are nothing.
#ifdef VELUNDA_PLANTED_SLOWDOWNS
#include <chrono>
#include <cstdlib>

inline long long plantedNanoseconds(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? std::atoll(value) : 0;
}

inline void plantedWait(long long nanoseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanoseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

#define VELUNDA_PLANTED_SLOWDOWN_PER(variable, count)                     \
    do {                                                                  \
        static const long long plantedNs = plantedNanoseconds(variable);  \
        if (plantedNs > 0)                                                \
            plantedWait(plantedNs* static_cast<long long>(count) / 1000); \
    } while (false)
#define VELUNDA_PLANTED_SLOWDOWN(variable) VELUNDA_PLANTED_SLOWDOWN_PER(variable, 1000)
#else
#define VELUNDA_PLANTED_SLOWDOWN_PER(variable, count) static_cast<void>(0)
#define VELUNDA_PLANTED_SLOWDOWN(variable) static_cast<void>(0)
#endif
