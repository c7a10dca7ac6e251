// Seconds since a start, from the performance counter.
#pragma once

#include <windows.h>

namespace soak {

// Measures elapsed time as the difference of two performance counter readings divided by the
// counter's frequency; it starts on construction, and reading it does not stop it.
class Stopwatch {
public:
    Stopwatch() { Restart(); }
    void Restart() { QueryPerformanceCounter(&start_); }
    double Seconds() const
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(Frequency().QuadPart);
    }

private:
    static const LARGE_INTEGER& Frequency()
    {
        // Asked for once and shared by all stopwatches, since the frequency does not change while
        // the system runs.
        static const LARGE_INTEGER frequency = [] {
            LARGE_INTEGER f;
            QueryPerformanceFrequency(&f);
            return f;
        }();
        return frequency;
    }

    LARGE_INTEGER start_;
};

}  // namespace soak
