// Timings gathered by the speech benchmarks, and one row of the table they print.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Collects durations and reports their spread. TimeOf measures one call, Add stores the result in
// microseconds, and PrintRow prints the quantiles in the column order and widths that PrintHeader
// sets.
class TTimings {
public:
    void Add(std::chrono::steady_clock::duration d) {
        micros_.push_back(std::chrono::duration<double, std::micro>(d).count());
    }
    // The q-quantile in microseconds (nearest rank).
    double Quantile(double q) {
        // Sorts the samples in place, so their order of arrival is lost. At least one is required,
        // because size() - 1 wraps on an empty vector; PrintRow checks this first.
        std::sort(micros_.begin(), micros_.end());
        // Adding 0.5 before truncation rounds to the nearest index: for 50 samples, 0.99 gives
        // 49.01, hence index 49, the maximum.
        const auto rank =
            static_cast<std::size_t>(q * static_cast<double>(micros_.size() - 1) + 0.5);
        return micros_[rank];
    }
    std::size_t Count() const { return micros_.size(); }

    void PrintRow(const char* what) {
        if (micros_.empty())
            return;
        std::printf("| %-44s | %5zu | %10.1f | %10.1f | %10.1f | %10.1f |\n", what, Count(),
                    Quantile(0.0), Quantile(0.5), Quantile(0.99), Quantile(1.0));
    }

    static void PrintHeader() {
        std::printf("| %-44s | %5s | %10s | %10s | %10s | %10s |\n", "measure (microseconds)", "n",
                    "min", "median", "p99", "max");
        std::printf("|%s|-------|------------|------------|------------|------------|\n",
                    "----------------------------------------------");
    }

private:
    std::vector<double> micros_;
};

// Whatever the action returns is dropped, so callers keep results through captured references.
template <class TAction> std::chrono::steady_clock::duration TimeOf(TAction action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::steady_clock::now() - start;
}
