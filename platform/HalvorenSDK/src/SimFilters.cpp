// The camera-side depth filters, run in chain order on each rendered depth frame. Parameters come
// as SetFilterParam stored them; a missing one takes the value a freshly opened camera gets.
#include "SimFilters.h"
#include "SimCameraImpl.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace hvsim {

namespace {

float Param(const FilterSetting& f, std::size_t k)
{
    if (k < f.params.size() && std::isfinite(f.params[k]))
        return f.params[k];
    switch (f.type) {
    case HV_FILTER_MEDIAN: return k == 0 ? 3.f : 1.f;
    case HV_FILTER_AMPLITUDE: return 20.f;
    case HV_FILTER_EDGE: return 150.f;
    case HV_FILTER_SPECKLE: return 100.f;
    case HV_FILTER_TIME: return 3.f;
    case HV_FILTER_IR: return 64.f;
    default: return 0.f;
    }
}

int Clamped(float v, int lo, int hi)
{
    return std::min(hi, std::max(lo, int(std::lround(v))));
}

// k x k median, `iterations` times. OpenCV's 16-bit median offers exactly the kernels the camera
// does (3 and 5); an even kernel is taken as the next odd one.
void Median(int width, int height, uint16_t* depth, int kernel, int iterations,
            std::vector<uint16_t>* scratch)
{
    if (iterations <= 0)
        return;
    kernel = (kernel & 1) ? kernel : kernel + 1;
    scratch->resize(std::size_t(width) * height);
    cv::Mat img(height, width, CV_16UC1, depth);
    cv::Mat tmp(height, width, CV_16UC1, scratch->data());
    for (int i = 0; i < iterations; ++i) {
        cv::medianBlur(img, tmp, kernel);
        tmp.copyTo(img);
    }
}

// Drops samples whose return was too weak to trust.
void Amplitude(std::size_t n, uint16_t* __restrict depth, const uint16_t* __restrict ir,
               int threshold)
{
    // A select rather than a branch, so that it vectorises.
    for (std::size_t i = 0; i < n; ++i)
        depth[i] = ir[i] < threshold ? uint16_t(0) : depth[i];
}

// Drops every sample next to a depth jump larger than the threshold: flying pixels sit on such
// jumps, between the two surfaces, and cannot be told from the true edge samples beside them.
// Written as plain row loops without branches so that it vectorises.
void Edge(int width, int height, uint16_t* depth, int threshold, std::vector<uint16_t>* scratch)
{
    const std::size_t n = std::size_t(width) * height;
    scratch->resize(n);
    uint16_t* src = scratch->data();
    std::memcpy(src, depth, n * sizeof(uint16_t));
    const int t = threshold;
    // A neighbour marks a jump when it holds a sample and differs by more than the threshold.
    const auto jump = [t](int a, int b) { return int(b != 0) & int(std::abs(a - b) > t); };
    for (int y = 0; y < height; ++y) {
        const uint16_t* __restrict row = src + std::size_t(y) * width;
        const uint16_t* __restrict up = y > 0 ? row - width : row;
        const uint16_t* __restrict down = y + 1 < height ? row + width : row;
        uint16_t* __restrict out = depth + std::size_t(y) * width;
        out[0] = (jump(row[0], row[1]) | jump(row[0], up[0]) | jump(row[0], down[0])) ? 0 : row[0];
        for (int x = 1; x + 1 < width; ++x) {
            const int d = row[x];
            const int drop =
                jump(d, row[x - 1]) | jump(d, row[x + 1]) | jump(d, up[x]) | jump(d, down[x]);
            out[x] = uint16_t(drop ? 0 : d);
        }
        const int l = width - 1;
        out[l] =
            (jump(row[l], row[l - 1]) | jump(row[l], up[l]) | jump(row[l], down[l])) ? 0 : row[l];
    }
}

// Removes blobs of at most `maxSize` pixels, where 4-neighbouring samples belong to one blob when
// they differ by at most `maxDiff`: small islands of noise floating off the real surfaces.
// Works on runs of connected samples within a row, joined across rows with union-find, so the
// per-pixel work is two comparisons.
void Speckle(int width, int height, uint16_t* depth, int maxSize, int maxDiff, FilterState* st)
{
    std::vector<SpeckleRun>& runs = st->runs;
    std::vector<int32_t>& parent = st->parent;
    std::vector<int32_t>& rowStart = st->rowStart;
    runs.clear();
    rowStart.assign(std::size_t(height) + 1, 0);
    const auto linked = [maxDiff](int a, int b) { return b != 0 && std::abs(a - b) <= maxDiff; };
    for (int y = 0; y < height; ++y) {
        rowStart[y] = int32_t(runs.size());
        const uint16_t* row = depth + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0)
                continue;
            if (x > 0 && linked(row[x], row[x - 1]))
                runs.back().end = x + 1;
            else
                runs.push_back({x, x + 1, y});
        }
    }
    rowStart[height] = int32_t(runs.size());
    parent.resize(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        parent[i] = int32_t(i);
    const auto find = [&parent](int32_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    for (int y = 1; y < height; ++y) {
        const uint16_t* row = depth + std::size_t(y) * width;
        const uint16_t* up = row - width;
        int32_t a = rowStart[y - 1];
        const int32_t aEnd = rowStart[y];
        for (int32_t r = rowStart[y]; r < rowStart[y + 1]; ++r) {
            // Runs above that overlap this one, in order.
            while (a < aEnd && runs[a].end <= runs[r].start)
                ++a;
            for (int32_t b = a; b < aEnd && runs[b].start < runs[r].end; ++b) {
                const int x0 = std::max(runs[r].start, runs[b].start);
                const int x1 = std::min(runs[r].end, runs[b].end);
                for (int x = x0; x < x1; ++x) {
                    if (linked(row[x], up[x])) {
                        const int32_t ra = find(r), rb = find(b);
                        if (ra != rb)
                            parent[std::max(ra, rb)] = std::min(ra, rb);
                        break;
                    }
                }
            }
        }
    }
    std::vector<int32_t>& size = st->blobSize;
    size.assign(runs.size(), 0);
    for (std::size_t i = 0; i < runs.size(); ++i)
        size[find(int32_t(i))] += runs[i].end - runs[i].start;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (size[find(int32_t(i))] <= maxSize)
            std::fill(depth + std::size_t(runs[i].row) * width + runs[i].start,
                      depth + std::size_t(runs[i].row) * width + runs[i].end, uint16_t(0));
}

// Mean of the valid samples of the last `frames` frames; a pixel invalid now stays invalid.
void Time(int width, int height, uint16_t* depth, int frames, TimeHistory* h)
{
    const std::size_t n = std::size_t(width) * height;
    if (h->width != width || h->height != height || h->frames != frames) {
        h->width = width;
        h->height = height;
        h->frames = frames;
        h->head = 0;
        h->filled = 0;
        h->ring.assign(n * frames, 0);
        h->sum.assign(n, 0);
        h->count.assign(n, 0);
    }
    uint16_t* __restrict slot = &h->ring[n * h->head];
    uint32_t* __restrict sum = h->sum.data();
    uint8_t* __restrict count = h->count.data();
    // Once the ring is full, the slot about to be overwritten leaves the sums in the same pass.
    const uint16_t leaving = h->filled == frames ? 0xFFFF : 0;
    // The mean is sum * (1 / count) in single precision, with the reciprocal computed (it equals
    // 1.f / count exactly) and the result masked rather than branched on, so that the loop
    // vectorises. A pixel without a sample now has d == 0 and is masked to 0.
    for (std::size_t i = 0; i < n; ++i) {
        const uint16_t d = depth[i];
        const uint16_t gone = slot[i] & leaving;
        slot[i] = d;
        const uint32_t s = sum[i] - gone + d;
        const int32_t c = count[i] - (gone != 0) + (d != 0);
        sum[i] = s;
        count[i] = uint8_t(c);
        const float inverse = 1.0f / float(c > 0 ? c : 1);
        const int32_t mean = int32_t(float(int32_t(s)) * inverse + 0.5f);
        depth[i] = uint16_t(mean & -int32_t(d != 0));
    }
    h->head = (h->head + 1) % frames;
    h->filled = std::min(frames, h->filled + 1);
}

}  // namespace

void SimCamera::ApplyFilters(const RenderSettings& settings, int width, int height, uint16_t* depth,
                             const uint16_t* ir)
{
    FilterState& st = *m_impl->filters;
    const unsigned generation = m_impl->filterResetGeneration.load(std::memory_order_relaxed);
    if (generation != st.resetGeneration) {
        st.resetGeneration = generation;
        st.time.clear();
    }
    if (!settings.filterOn || !depth || !ValidSize(width, height))
        return;
    const std::size_t n = std::size_t(width) * height;
    st.time.resize(settings.filters.size());
    for (std::size_t k = 0; k < settings.filters.size(); ++k) {
        const FilterSetting& f = settings.filters[k];
        switch (f.type) {
        case HV_FILTER_MEDIAN:
            Median(width, height, depth, Clamped(Param(f, 0), 3, 5), Clamped(Param(f, 1), 0, 5),
                   &st.scratch);
            break;
        case HV_FILTER_AMPLITUDE:
        case HV_FILTER_IR:
            if (ir)
                Amplitude(n, depth, ir, Clamped(Param(f, 0), 0, 65535));
            break;
        case HV_FILTER_EDGE:
            Edge(width, height, depth, Clamped(Param(f, 0), 0, 65535), &st.scratch);
            break;
        case HV_FILTER_SPECKLE:
            Speckle(width, height, depth, Clamped(Param(f, 0), 0, 1 << 24),
                    Clamped(Param(f, 1), 0, 65535), &st);
            break;
        case HV_FILTER_TIME:
            Time(width, height, depth, Clamped(Param(f, 0), 1, 10), &st.time[k]);
            break;
        default: break;
        }
    }
}

}  // namespace hvsim
