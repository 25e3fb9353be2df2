#pragma once

// What the benchmarks measure with: the CPU of the process and of a thread, and two sides of a
// comparison taken in turn within one benchmark, so that both figures and their ratio come from
// the same moments of a machine whose load changes.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace vantermoor::bench {

// Seconds of CPU this process has used, every thread; children are not counted.
inline double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds of CPU the calling thread has used.
inline double threadCpuSeconds() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// The wall time and the whole process's CPU of each side, summed over the turns.
class Turns {
public:
    // One turn: `first`, then `second`, each answering whether it ran as it should. False (and
    // the benchmark stopped with `failure`) when one did not.
    template <typename First, typename Second>
    bool take(benchmark::State &state, First first, Second second, const char *failure) {
        const double cpuStart = processCpuSeconds();
        const auto start = Clock::now();
        const bool firstRan = first();
        const auto middle = Clock::now();
        const double cpuMiddle = processCpuSeconds();
        const bool secondRan = second();
        const auto end = Clock::now();
        const double cpuEnd = processCpuSeconds();
        if (!firstRan || !secondRan) {
            state.SkipWithError(failure);
            return false;
        }
        m_first += std::chrono::duration<double>(middle - start).count();
        m_second += std::chrono::duration<double>(end - middle).count();
        m_firstCpu += cpuMiddle - cpuStart;
        m_secondCpu += cpuEnd - cpuMiddle;
        return true;
    }

    // "<first>" and "<second>": the mean wall time of each in `unit` (1e3: milliseconds, 1e6:
    // microseconds); "ratio": the first's over the second's. "<first>_cpu", "<second>_cpu" and
    // "cpu_ratio": the same of the process's CPU.
    void report(benchmark::State &state, const std::string &first, const std::string &second, double unit) const {
        const double turns = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters[first] = m_first * unit / turns;
        state.counters[second] = m_second * unit / turns;
        state.counters["ratio"] = m_second > 0 ? m_first / m_second : 0;
        state.counters[first + "_cpu"] = m_firstCpu * unit / turns;
        state.counters[second + "_cpu"] = m_secondCpu * unit / turns;
        state.counters["cpu_ratio"] = m_secondCpu > 0 ? m_firstCpu / m_secondCpu : 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    double m_first = 0;
    double m_second = 0;
    double m_firstCpu = 0;
    double m_secondCpu = 0;
};

} // namespace vantermoor::bench
