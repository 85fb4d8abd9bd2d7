// The depth filters the program drives on each device type, with the parameters opening sends.
//
// One entry per filter, in the order opening sends them: the amplitude-kind filter (the IR filter
// 11 on the TR9 family, types 6 and 7, the amplitude filter 2 on every other type), then median,
// edge, speckle and time. An entry holds exactly the filter's own number of parameters, the only
// count the camera library takes for it. Defined in DeviceControl.cpp.
#pragma once

#include <cstdint>
#include <vector>

struct DefaultFilter {
    int nType;
    std::vector<float> values;
};

std::vector<DefaultFilter> DefaultFilters(int32_t deviceType);
