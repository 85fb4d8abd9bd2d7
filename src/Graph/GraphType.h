// The kind of a stream view, shared by the views and the view container that lays them out.
//
// The container stores it in each view's dynamic property "GraphType" (as an int) and closes views
// by it: the RGB views of an RGB-D stream count as RGBD, so closing that stream closes both.
#pragma once

#include <QMetaType>

enum GraphType {
    GRAPH_TYPE_DEPTH = 0,
    GRAPH_TYPE_RGB = 1,   // the plain RGB view
    GRAPH_TYPE_RGBD = 2,  // the RGB-D view and the RGB views of an RGB-D stream
    GRAPH_TYPE_IR = 3,
};
Q_DECLARE_METATYPE(GraphType)
