// Summaries of the window benchmark's samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using TSamples = std::vector<double>;

// Nearest-rank percentile.
inline double Percentile(TSamples values, double p) {
    // Without samples the result is NaN, which carries through to the printed table. The samples
    // come by value, so sorting leaves the caller's order alone.
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    // For 20 values the median has rank 10, the lower of the middle two, with no averaging. For 62
    // values p = 99 gives 61.38, rounded up to 62: the maximum.
    const auto rank =
        static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    // p = 0 gives rank 0, which the clamp lifts to 1, the minimum.
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Least-squares slope of y over x.
inline double Slope(const TSamples& x, const TSamples& y) {
    // The count comes from y, so x must hold at least as many values.
    const double n = static_cast<double>(y.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    // For x = 1, 2, 3 and y = 2, 4, 6 this is (84 - 72) / (42 - 36) = 2. A single point gives 0 /
    // 0, NaN.
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The format may use one to three of the doubles, as snprintf ignores surplus arguments. Text
// beyond 127 characters is cut.
inline std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// "min, median, max" with `format` for each.
inline std::string Spread(const TSamples& values, const char* format = "%.1f") {
    const std::string f = std::string(format) + ", " + format + ", " + format;
    return Format(f.c_str(), Percentile(values, 0), Percentile(values, 50),
                  Percentile(values, 100));
}
