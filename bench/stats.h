// Median, minimum and maximum of a set of timings.
#pragma once

#include <algorithm>
#include <vector>

namespace vondal::bench {

struct Summary {
    double median = 0, min = 0, max = 0;
};

// Takes its own copy because sorting reorders it. The nearest element is picked, with no
// interpolation: for four values and p 0.5 the index is 0.5 * 3 + 0.5 = 2, so the upper middle
// value is returned.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

inline Summary summarize(const std::vector<double> &values)
{
    if (values.empty())
        return {};
    return {percentile(values, 0.5), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

} // namespace vondal::bench
