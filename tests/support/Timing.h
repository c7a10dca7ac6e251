// The performance counter's time and the median of timings: one home for the benchmarks,
// probes and tests that measure (Windows).
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace testing_support {

// Seconds on the performance counter (from an arbitrary start).
inline double CounterSeconds()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double CounterMilliseconds() { return CounterSeconds() * 1000.0; }

inline double CounterMicroseconds() { return CounterSeconds() * 1e6; }

// The middle of values (the upper one of an even count), 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace testing_support
