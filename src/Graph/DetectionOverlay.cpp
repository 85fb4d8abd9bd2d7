/*
 * Reads AI detection boxes out of a raw block and paints them onto an image. ReadDetectionBoxes
 * copies each packed record into a DetectionBox. DrawDetectionOverlay then draws a blue rectangle,
 * the label and the depth found at the box centre in the given depth frame, for each box lying
 * inside the picture.
 */
#include "DetectionOverlay.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cstddef>
#include <cstring>

namespace GraphView {

std::vector<DetectionBox> ReadDetectionBoxes(const void* block)
{
    std::vector<DetectionBox> boxes;
    // A null block yields no boxes; otherwise the box count comes from the list itself.
    if (!block)
        return boxes;
    const auto* list = static_cast<const AIDetectionList*>(block);
    const int count = boxCount(*list);
    boxes.reserve(static_cast<size_t>(count));
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (int i = 0; i < count; ++i) {
        // Copied out of the packed record, so no field is read misaligned.
        AIDetectionBox record;
        // Record i starts i record sizes past the start of the boxes array; for example, i = 2
        // starts two sizeof(AIDetectionBox) in.
        std::memcpy(&record,
                    bytes + offsetof(AIDetectionList, boxes) + size_t(i) * sizeof(AIDetectionBox),
                    sizeof record);
        DetectionBox box;
        // strnlen stops at the field size, so a label that fills the whole field without a
        // terminator is still read within it.
        const size_t length = strnlen(record.label, sizeof record.label);
        box.label = QString::fromUtf8(record.label, static_cast<int>(length));
        box.x1 = record.x1;
        box.x2 = record.x2;
        box.y1 = record.y1;
        box.y2 = record.y2;
        boxes.push_back(box);
    }
    return boxes;
}

// Edges count as inside, so a corner equal to width or height passes; the corners need not be
// ordered.
bool BoxInsideImage(const DetectionBox& box, int width, int height)
{
    return box.x1 >= 0 && box.x1 <= width && box.x2 >= 0 && box.x2 <= width && box.y1 >= 0 &&
           box.y1 <= height && box.y2 >= 0 && box.y2 <= height;
}

QPoint BoxCentre(const DetectionBox& box)
{
    // 64-bit sums: corners straight from the block never overflow.
    return QPoint(static_cast<int>((int64_t(box.x1) + box.x2) / 2),
                  static_cast<int>((int64_t(box.y1) + box.y2) / 2));
}

bool BoxCentreDepth(const DetectionBox& box, const FrameData* depth, int* millimetres)
{
    if (!depth || !depth->data || depth->width <= 0 || depth->height <= 0)
        return false;
    const QPoint c = BoxCentre(box);
    if (c.x() < 0 || c.y() < 0 || c.x() >= depth->width || c.y() >= depth->height)
        return false;
    // Row-major lookup of 16-bit samples: a centre of (10, 2) in a frame 640 wide reads element 2
    // * 640 + 10 = 1290.
    const size_t index = size_t(c.y()) * size_t(depth->width) + size_t(c.x());
    *millimetres = static_cast<const uint16_t*>(depth->data)[index];
    return true;
}

QString BoxDepthText(const DetectionBox& box, const FrameData* depth)
{
    int mm = 0;
    // With no usable depth frame, or a centre outside it, a placeholder is shown instead of a
    // number.
    if (!BoxCentreDepth(box, depth, &mm))
        return QStringLiteral("Depth: --");
    return QStringLiteral("Depth: %1").arg(mm);
}

void DrawDetectionOverlay(QPaintDevice& picture, const std::vector<DetectionBox>& boxes,
                          const FrameData* depth)
{
    if (picture.width() <= 0 || picture.height() <= 0 || boxes.empty())
        return;
    QPainter painter(&picture);
    const QPen boxPen(QBrush(Qt::blue), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen textPen(Qt::green, 1);
    QFont font = painter.font();
    font.setPointSize(18);
    painter.setFont(font);
    for (const DetectionBox& box : boxes) {
        if (!BoxInsideImage(box, picture.width(), picture.height()))
            continue;
        painter.setPen(boxPen);
        painter.drawRect(QRect(QPoint(box.x1, box.y1), QPoint(box.x2, box.y2)));
        painter.setPen(textPen);
        painter.drawText(QPoint(box.x1, box.y1 + 12), box.label);
        painter.drawText(QPoint(box.x1, box.y1 + 37), BoxDepthText(box, depth));
    }
}

}  // namespace GraphView
