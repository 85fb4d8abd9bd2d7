// Small value types shared by the panels of the settings column.
#pragma once

#include <QMetaType>
#include <QString>

#include <vector>

// The output a section asks the parameter panels about: 1 depth, 2 RGB, 3 RGB-D.
enum PublicGraphType {
    PUBLIC_GRAPH_NONE = 0,
    PUBLIC_GRAPH_DEPTH = 1,
    PUBLIC_GRAPH_RGB = 2,
    PUBLIC_GRAPH_RGBD = 3,
};
Q_DECLARE_METATYPE(PublicGraphType)

// Filter type codes, in the camera library's numbering (also the keys of a device's filter
// parameters). IR is the amplitude-kind filter of device types 6 and 7.
enum FilterTypeCode {
    FILTER_MEDIAN = 1,
    FILTER_AMPLITUDE = 2,
    FILTER_EDGE = 3,
    FILTER_SPECKLE = 4,
    FILTER_TIME = 8,
    FILTER_IR = 11,
};

// One filter type offered for choice.
struct FilterItem {
    QString name;
    int type = -1;
};

// One filter parameter with its allowed range and current value.
struct FilterParamRange {
    int min = 0;
    int max = 0;
    int value = 0;
};

// The parameters of one filter, in the device's order.
struct FilterParamInfo {
    QString name;
    int type = -1;
    std::vector<FilterParamRange> params;
};
