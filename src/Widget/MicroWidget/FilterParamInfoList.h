// The filter parameter list the filter panel and the filter parameter editor take, built from a
// device's filter parameters (DeviceParam::mapFilterParams).
//
// One record per listed filter type, in ascending type: 1 "MEDIAN" (3-5, 0-5), 2 "AMPLITUDE"
// (0-100), 3 "EDGE" (20-200), 4 "SPECKLE" (24-200, 40-200), 8 "TIME" (2-10), 11 "IR" (40-200);
// other types are left out. Each value is the device's float truncated toward zero. Values can
// come from an imported file, so a value the entry lacks reads as the range minimum, a NaN as the
// range minimum too, and an infinite or huge value is clamped to the int range before truncation.
#pragma once

#include <map>
#include <vector>

#include "SettingTypes.h"

std::vector<FilterParamInfo> MakeFilterParamInfoList(
    const std::map<int, std::vector<float>>& params);

// One value as the list shows it (see above).
int FilterParamValueToInt(const std::vector<float>& values, size_t index, int rangeMin);
