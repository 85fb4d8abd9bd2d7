// The analytic scene the simulated cameras look at, and the per-resolution images of its static
// part. Producer thread only (SimCamera::Render*, Detect).
#pragma once

#include <cstdint>
#include <vector>

namespace hvsim {

// Rectangle of pixels, x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1 or y0 >= y1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Static part of the depth image (wall and floor) for one size and wall distance: the noise-free
// depth, the amplitude per microsecond of integration, the depth noise sigma at 1000 us and the
// amplitude (shot) noise sigma per square root of a microsecond.
struct DepthBackground {
    int width = 0, height = 0, wallMm = 0;
    std::vector<float> z, amp, sigma, ampSigma;
    std::vector<uint8_t> surface;
};

// Static part of the colour image for one size, wall distance and orientation, as ready YUYV.
struct ColorBackground {
    int width = 0, height = 0, wallMm = 0;
    bool mirror = false, flip = false;
    std::vector<uint8_t> yuyv;
};

struct SceneState {
    DepthBackground depthBg;
    // Working copy of the depth background with the moving objects drawn in; `dirty` is where it
    // differs from the background and is restored before the next frame.
    std::vector<float> z, amp, sigma, ampSigma;
    std::vector<uint8_t> surface;
    PixelRect dirty;
    // Seeded standard normal samples; each frame reads them from its own random offsets. The table
    // is longer than its index mask by one image row, so a row never wraps.
    std::vector<float> gauss;
    uint64_t gaussSeed = 0;
    std::vector<uint16_t> rowDepth, rowIr;           // one output row before orientation
    std::vector<std::pair<uint32_t, float>> flying;  // scratch of the edge pass
    std::vector<uint16_t> irScratch;  // IR for the filters when the caller wants none
    ColorBackground colorBg;
};

}  // namespace hvsim
