/*
 * Turns a device's per-type float parameter lists into display records. Each map entry is matched
 * against a fixed table of names and integer ranges, and each range takes the entry's float at the
 * same position, converted by FilterParamValueToInt.
 */
#include "FilterParamInfoList.h"

#include <cmath>
#include <limits>

namespace {

struct FilterTableRow {
    int type;
    const char* name;
    std::vector<std::pair<int, int>> ranges;
};

const std::vector<FilterTableRow>& FilterTable()
{
    // A function-local static, built on the first call and reused afterwards. Output order follows
    // the map's key order, not the row order here.
    static const std::vector<FilterTableRow> table = {
        {FILTER_MEDIAN, "MEDIAN", {{3, 5}, {0, 5}}},
        {FILTER_AMPLITUDE, "AMPLITUDE", {{0, 100}}},
        {FILTER_EDGE, "EDGE", {{20, 200}}},
        {FILTER_SPECKLE, "SPECKLE", {{24, 200}, {40, 200}}},
        {FILTER_TIME, "TIME", {{2, 10}}},
        {FILTER_IR, "IR", {{40, 200}}},
    };
    return table;
}

}  // namespace

int FilterParamValueToInt(const std::vector<float>& values, size_t index, int rangeMin)
{
    if (index >= values.size() || std::isnan(values[index]))
        return rangeMin;
    const double v = values[index];
    // The comparisons are done in double, so infinity and out-of-range values never reach the
    // float-to-int cast; for example, 1e10 gives the int maximum.
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);  // toward zero
}

std::vector<FilterParamInfo> MakeFilterParamInfoList(
    const std::map<int, std::vector<float>>& params)
{
    std::vector<FilterParamInfo> list;
    for (const auto& entry : params) {  // ascending filter type
        // A map key that matches no row produces no record, and extra floats beyond a row's ranges
        // are ignored.
        for (const FilterTableRow& row : FilterTable()) {
            if (row.type != entry.first)
                continue;
            FilterParamInfo info;
            info.name = QString::fromLatin1(row.name);
            info.type = row.type;
            for (size_t k = 0; k < row.ranges.size(); ++k) {
                FilterParamRange range;
                range.min = row.ranges[k].first;
                range.max = row.ranges[k].second;
                // A MEDIAN entry holding only {5.0} yields values 5 and 0, because the second
                // value falls back to that range's minimum of 0.
                range.value = FilterParamValueToInt(entry.second, k, range.min);
                info.params.push_back(range);
            }
            list.push_back(info);
        }
    }
    return list;
}
