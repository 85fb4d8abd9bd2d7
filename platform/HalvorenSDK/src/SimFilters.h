// State of the camera-side filter chain. Producer thread only (SimCamera::ApplyFilters).
#pragma once

#include <cstdint>
#include <vector>

namespace hvsim {

// Running average of the last N depth frames at one chain position, O(1) per pixel whatever N:
// the ring holds the frames, sum and count the valid (non-zero) samples among them.
struct TimeHistory {
    int width = 0, height = 0, frames = 0;
    int head = 0, filled = 0;
    std::vector<uint16_t> ring;
    std::vector<uint32_t> sum;
    std::vector<uint8_t> count;
};

// A run of connected samples within one row, [start, end).
struct SpeckleRun {
    int start, end, row;
};

struct FilterState {
    unsigned resetGeneration = 0;
    std::vector<TimeHistory> time;  // by chain position
    std::vector<uint16_t> scratch;  // median and edge passes
    std::vector<SpeckleRun> runs;   // speckle pass
    std::vector<int32_t> parent, rowStart, blobSize;
};

}  // namespace hvsim
