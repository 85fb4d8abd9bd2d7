// The detection block read as camera input: box count, labels, inclusive bounds and the centre
// depth against the depth plane's own size.
#include "DetectionOverlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace GraphView;

namespace {

// Builds the raw detection block as the camera sends it: a zeroed buffer of
// sizeof(AIDetectionList) with `count` and each box copied to their field offsets. The count is
// written as given and is independent of how many boxes follow, so a test can claim 1000 boxes
// while writing one; the unwritten boxes stay zero.
std::vector<uint8_t> Block(int32_t count, const std::vector<AIDetectionBox>& boxes)
{
    std::vector<uint8_t> block(sizeof(AIDetectionList), 0);
    std::memcpy(block.data() + offsetof(AIDetectionList, count), &count, sizeof count);
    for (size_t i = 0; i < boxes.size(); ++i)
        std::memcpy(block.data() + offsetof(AIDetectionList, boxes) + i * sizeof(AIDetectionBox),
                    &boxes[i], sizeof(AIDetectionBox));
    return block;
}

// A box with the label copied without a terminator when it fills the field, so the reader's
// handling of an unterminated label can be checked.
AIDetectionBox Box(const char* label, int x1, int x2, int y1, int y2)
{
    AIDetectionBox box{};
    std::memcpy(box.label, label, std::min(std::strlen(label), sizeof box.label));
    box.x1 = x1;
    box.x2 = x2;
    box.y1 = y1;
    box.y2 = y2;
    return box;
}

// A negative count reads as no boxes, a count of 1000 is cut to 64, and the 19-character label
// comes back as its first 16 characters, so the reader stops at the end of the label field.
TEST(DetectionOverlayTest, CountIsClampedAndLabelsStayInTheirField)
{
    const AIDetectionBox full = Box("ABCDEFGHIJKLMNOPQRS", 1, 2, 3, 4);  // no zero byte
    EXPECT_EQ(0u, ReadDetectionBoxes(Block(-3, {full}).data()).size());
    EXPECT_EQ(64u, ReadDetectionBoxes(Block(1000, {full}).data()).size());
    const auto boxes = ReadDetectionBoxes(Block(2, {full, Box("cup", 5, 6, 7, 8)}).data());
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("ABCDEFGHIJKLMNOP", boxes[0].label);
    EXPECT_EQ("cup", boxes[1].label);
    EXPECT_EQ(5, boxes[1].x1);
    EXPECT_EQ(6, boxes[1].x2);
    EXPECT_EQ(7, boxes[1].y1);
    EXPECT_EQ(8, boxes[1].y2);
    EXPECT_TRUE(ReadDetectionBoxes(nullptr).empty());
}

// Sample i holds the value i, so the depth at (x, y) is y * 40 + x. The centre is ((x1 + x2) / 2,
// (y1 + y2) / 2) with integer division: "x1 negative" gives (9 / 2, 5 / 2) = (4, 2) and depth 84,
// "y2 below" gives (5, 15) and depth 605. Bounds are inclusive up to W and H, so a centre on
// column W or row H counts as inside but has no sample and reads "--".
TEST(DetectionOverlayTest, BoundsAndCentreDepth)
{
    constexpr int W = 40, H = 30;
    std::vector<uint16_t> samples(W * H);
    for (int i = 0; i < W * H; ++i)
        samples[size_t(i)] = uint16_t(i);
    FrameData depth;
    depth.kind = FRAME_KIND_RGBD_DEPTH;
    depth.width = W;
    depth.height = H;
    depth.data = samples.data();

    struct Case {
        const char* name;
        DetectionBox box;
        bool inside;
        const char* text;
    };
    const Case cases[] = {
        {"inside", {"", 10, 13, 20, 25}, true, "Depth: 891"},  // centre (11, 22)
        {"x2 on the right edge", {"", 30, W, 0, 4}, true, "Depth: 115"},
        {"centre on column W", {"", W, W, 5, 5}, true, "Depth: --"},
        {"centre on row H", {"", 0, 0, H, H}, true, "Depth: --"},
        {"x1 negative", {"", -1, 10, 0, 5}, false, "Depth: 84"},
        {"y2 below", {"", 0, 10, 0, H + 1}, false, "Depth: 605"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inside, BoxInsideImage(c.box, W, H)) << c.name;
        EXPECT_EQ(c.text, BoxDepthText(c.box, &depth).toStdString()) << c.name;
    }
    EXPECT_EQ("Depth: --", BoxDepthText(cases[0].box, nullptr).toStdString());  // no depth plane
}

}  // namespace
