#pragma once

// What the control benchmarks share: their Qt application and the way they
// time a repaint.

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace brimora::bench {

// Microseconds per call, best of several rounds (after a warm-up of a tenth
// of a round), so a busy shared machine disturbs the figure less.
inline double microsecondsPerCall(const std::function<void()>& call, int iterations, int rounds = 5)
{
    for (int i = 0; i < iterations / 10; ++i)
        call();
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i)
            call();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / iterations);
    }
    return best;
}

// Draws off screen unless a platform is named.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The iterations the command line asks for (its first argument), or the
// benchmark's default.
inline int iterationsFrom(int argc, char** argv, int byDefault)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : byDefault;
}

} // namespace brimora::bench
