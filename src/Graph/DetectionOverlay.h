// The detection overlay of the RGB view's AI variant: the boxes of a detection block (FrameKind
// 10), each with its label and the depth at its centre, drawn onto the view's own copy of the
// colour picture.
//
// The block is camera input and is read defensively: at most 64 boxes (the count clamped),
// labels up to their first zero byte but never beyond their 16 bytes, fields copied out of the
// packed records, a depth read only when the box centre lies inside the depth plane's own size.
// Pure functions of their arguments; any thread.
#pragma once

#include "FrameDataCenter.h"

#include <QPaintDevice>
#include <QString>

#include <vector>

namespace GraphView {

struct DetectionBox {
    QString label;
    int x1 = 0;
    int x2 = 0;
    int y1 = 0;
    int y2 = 0;
};

// The boxes of a block of sizeof(AIDetectionList) bytes, in list order.
std::vector<DetectionBox> ReadDetectionBoxes(const void* block);

// A box is drawn when both corners lie within 0..width and 0..height (bounds inclusive).
bool BoxInsideImage(const DetectionBox& box, int width, int height);

// The box centre ((x1 + x2) / 2, (y1 + y2) / 2). Its depth is read from `depth` (16-bit samples,
// millimetres) only when the centre lies inside that plane; false (no depth) otherwise or when
// there is no depth plane.
QPoint BoxCentre(const DetectionBox& box);
bool BoxCentreDepth(const DetectionBox& box, const FrameData* depth, int* millimetres);

// "Depth: <mm>" or "Depth: --" when the depth is unknown.
QString BoxDepthText(const DetectionBox& box, const FrameData* depth);

// Draws every box that lies inside `picture`: a blue outline 3 pixels wide from (x1, y1) to
// (x2, y2), the label in green with its baseline at (x1, y1 + 12) and the depth text at
// (x1, y1 + 37), in the application font at 18 points. `picture` must be the caller's own copy
// of the frame; off the GUI thread it must be a QImage.
void DrawDetectionOverlay(QPaintDevice& picture, const std::vector<DetectionBox>& boxes,
                          const FrameData* depth);

}  // namespace GraphView
