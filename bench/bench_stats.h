// Small helpers shared by the benchmarks: a stopwatch, order statistics of a
// series of durations, and the process's CPU time.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

using clock_type = std::chrono::steady_clock;

inline double seconds_between(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Durations in seconds and what they sum up to.
struct summary {
    size_t count = 0;
    double median = 0;
    double p99 = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
};

// Nearest-rank percentile of a sorted series: the smallest value that at
// least p percent of the series do not exceed.
inline double percentile(const std::vector<double> &sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    size_t rank = static_cast<size_t>(p / 100.0 * double(sorted.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

inline summary summarise(std::vector<double> series) {
    summary s;
    s.count = series.size();
    if (series.empty()) {
        return s;
    }
    std::sort(series.begin(), series.end());
    s.median = percentile(series, 50);
    s.p99 = percentile(series, 99);
    s.min = series.front();
    s.max = series.back();
    double sum = 0;
    for (double d : series) {
        sum += d;
    }
    s.mean = sum / double(series.size());
    return s;
}

// Prints one line: name, count, then median, p99, mean and max in
// microseconds, and the median and p99 as a share of budget (seconds; 0
// leaves the shares out).
inline void print_row(const std::string &name, const summary &s, double budget = 0) {
    std::printf("  %-34s %7zu %10.2f %10.2f %10.2f %10.2f", name.c_str(), s.count, s.median * 1e6,
                s.p99 * 1e6, s.mean * 1e6, s.max * 1e6);
    if (budget > 0) {
        std::printf("   %6.3f%% %6.3f%%", 100 * s.median / budget, 100 * s.p99 / budget);
    }
    std::printf("\n");
}

inline void print_header(double budget = 0) {
    std::printf("  %-34s %7s %10s %10s %10s %10s", "", "count", "median us", "p99 us", "mean us",
                "max us");
    if (budget > 0) {
        std::printf("   %7s %7s", "med/bud", "p99/bud");
    }
    std::printf("\n");
}

// CPU time the process has used so far, user and system, in seconds.
struct cpu_time {
    double user = 0;
    double system = 0;
};

inline cpu_time process_cpu_time() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return cpu_time{secs(u.ru_utime), secs(u.ru_stime)};
}

} // namespace bench
