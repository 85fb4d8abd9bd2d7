// Private state of SimCamera, shared by SimCamera.cpp (optics and caches), SimScene.cpp
// (rendering), SimFilters.cpp (filter chain) and SimCompute.cpp (the computations).
#pragma once

#include "SimModel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace hvsim {

// Largest image side any computation accepts; larger sizes are refused as absurd.
constexpr int kMaxImageSide = 8192;

inline bool ValidSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// Per-key values built once and then shared read-only. Lookup holds the mutex only to find or
// insert the entry; callers keep the returned snapshot and read it without any lock, so a table
// evicted meanwhile stays alive for them. Building happens under the mutex: it is rare (once per
// resolution) and it keeps two threads from building the same table twice.
template <class Key, class Value>
class SnapshotCache {
public:
    explicit SnapshotCache(std::size_t capacity) : m_capacity(capacity) {}

    template <class Build>
    std::shared_ptr<const Value> Get(const Key& key, Build&& build)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key) {
                if (i != 0)
                    std::rotate(m_entries.begin(), m_entries.begin() + i,
                                m_entries.begin() + i + 1);
                return m_entries.front().second;
            }
        }
        std::shared_ptr<const Value> value = std::make_shared<const Value>(build());
        m_entries.insert(m_entries.begin(), {key, value});
        if (m_entries.size() > m_capacity)
            m_entries.pop_back();
        return value;
    }

private:
    std::mutex m_mutex;
    std::size_t m_capacity;
    std::vector<std::pair<Key, std::shared_ptr<const Value>>> m_entries;
};

// Normalised ray (x/z, y/z) of every pixel, interleaved: the point of pixel i at depth z is
// (xy[2i] * z, xy[2i + 1] * z, z).
struct RayTable {
    int width = 0, height = 0;
    std::vector<float> xy;
};

struct RayKey {
    Intrinsics in;
    bool undistorted = false;
    bool operator==(const RayKey& o) const
    {
        return in.width == o.in.width && in.height == o.in.height && in.fx == o.in.fx &&
               in.fy == o.in.fy && in.cx == o.in.cx && in.cy == o.in.cy && in.k1 == o.in.k1 &&
               in.k2 == o.in.k2 && undistorted == o.undistorted;
    }
};

// Undistorted normalised coordinates of a distorted normalised point (fixed-point iteration, which
// converges quickly for the mild distortion of these lenses).
void UndistortNormalised(double k1, double k2, double xd, double yd, double* xu, double* yu);
// Distorted normalised coordinates of an undistorted normalised point.
inline void DistortNormalised(double k1, double k2, double x, double y, double* xd, double* yd)
{
    const double r2 = x * x + y * y;
    const double f = 1.0 + k1 * r2 + k2 * r2 * r2;
    *xd = x * f;
    *yd = y * f;
}

// Intrinsics of an image of outW x outH that resamples (nearest, centre-aligned) an image taken
// with `in`.
Intrinsics ScaleIntrinsics(const Intrinsics& in, int outW, int outH);

struct ColorLut;
struct RemapTable;
struct DepthToColorTable;
struct ColorToDepthTable;
struct LutKey {
    int userMin = 0, userMax = 0;
    bool operator==(const LutKey& o) const { return userMin == o.userMin && userMax == o.userMax; }
};
struct RgbdKey {
    int depthW = 0, depthH = 0, colorW = 0, colorH = 0, outW = 0, outH = 0;
    bool mirror = false, flip = false;
    bool operator==(const RgbdKey& o) const
    {
        return depthW == o.depthW && depthH == o.depthH && colorW == o.colorW &&
               colorH == o.colorH && outW == o.outW && outH == o.outH && mirror == o.mirror &&
               flip == o.flip;
    }
};
struct SizeKey {
    int width = 0, height = 0;
    bool operator==(const SizeKey& o) const { return width == o.width && height == o.height; }
};

struct SceneState;   // producer thread only (SimScene.cpp)
struct FilterState;  // producer thread only (SimFilters.cpp)

struct SimCamera::Impl {
    explicit Impl(const CameraOptics& o);
    ~Impl();

    // Rays of the depth camera at its own size (render and point cloud share them).
    std::shared_ptr<const RayTable> Rays(const Intrinsics& in, bool undistorted);

    CameraOptics optics;

    // Computation caches: any thread.
    SnapshotCache<RayKey, RayTable> rays{8};
    SnapshotCache<LutKey, ColorLut> luts{4};
    SnapshotCache<SizeKey, RemapTable> remaps{4};
    SnapshotCache<RgbdKey, DepthToColorTable> depthToColor{4};
    SnapshotCache<RgbdKey, ColorToDepthTable> colorToDepth{4};

    // Output size -> geometry of the images Rgbd produced at that size.
    std::mutex fusedMutex;
    std::vector<std::pair<SizeKey, Intrinsics>> fused;

    // Orientation of the last rendered frame, read by the fusion.
    std::atomic<bool> mirror{false};
    std::atomic<bool> flip{false};

    // Raised by ResetFilterHistory (any thread), consumed by the producer's filter chain.
    std::atomic<unsigned> filterResetGeneration{0};

    std::unique_ptr<SceneState> scene;
    std::unique_ptr<FilterState> filters;
};

}  // namespace hvsim
