// The computations behind GetDepthColor, GetDepthPointCloud, GetRGBD and Undistort. Each looks up
// (or builds once) a per-size table and then runs one tight pass over the pixels; nothing is
// allocated per call once the tables exist, apart from a per-thread scratch row that only grows.
#include "SimCameraImpl.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace hvsim {

// 65,536 entries, one per depth value: R | G << 8 | B << 16.
struct ColorLut {
    std::vector<uint32_t> rgb;
};

// Destination pixel -> source pixel index of the undistortion, -1 where the source lies outside.
struct RemapTable {
    std::vector<int32_t> index;
};

// Depth pixel -> colour camera, rotated rays in structure-of-arrays form so the projection pass
// vectorises; hx, hy are the half extents of the pixel's footprint in output pixels.
struct DepthToColorTable {
    std::vector<float> ax, ay, az, hx, hy;
    float tx = 0, ty = 0, tz = 0;
    float fx = 0, fy = 0, cx = 0, cy = 0, k1 = 0, k2 = 0;   // colour camera at the output size
    std::vector<int32_t> colX, colY;                         // output -> colour pixel (nearest)
    int footprintW = 1, footprintH = 1;   // largest footprint in output pixels
    Intrinsics outGeometry;
};

// Output pixel -> depth pixel (nearest) and that pixel's rotated ray.
struct ColorToDepthTable {
    std::vector<int32_t> srcIndex;
    std::vector<float> ax, ay, az;
    float tx = 0, ty = 0, tz = 0;
    double fx = 0, fy = 0, cx = 0, cy = 0, k1 = 0, k2 = 0;   // colour camera at its own size
    Intrinsics outGeometry;
};

namespace {

constexpr std::size_t kMaxPixels = std::size_t(kMaxImageSide) * kMaxImageSide;

// The views' colour bar: blue at 0, green at 0.36, yellow at 0.46, red at 1 (near is blue).
uint32_t GradientColor(double t)
{
    struct Stop {
        double t;
        double r, g, b;
    };
    static const Stop stops[] = {
        {0.0, 0, 0, 255}, {0.36, 0, 255, 0}, {0.46, 255, 255, 0}, {1.0, 255, 0, 0}};
    t = std::min(1.0, std::max(0.0, t));
    int i = 0;
    while (i < 2 && t > stops[i + 1].t)
        ++i;
    const Stop& a = stops[i];
    const Stop& b = stops[i + 1];
    const double f = (t - a.t) / (b.t - a.t);
    const auto mix = [f](double x, double y) { return uint32_t(std::lround(x + (y - x) * f)); };
    return mix(a.r, b.r) | (mix(a.g, b.g) << 8) | (mix(a.b, b.b) << 16);
}

ColorLut BuildLut(int userMin, int userMax)
{
    ColorLut lut;
    lut.rgb.resize(65536);
    lut.rgb[0] = 0;
    const double span = double(userMax) - double(userMin);
    for (int d = 1; d < 65536; ++d) {
        const double t = span > 0 ? (d - double(userMin)) / span : (d < userMin ? 0.0 : 1.0);
        lut.rgb[d] = GradientColor(t);
    }
    return lut;
}

// YUYV pixel (x, y) to RGB with the integer arithmetic of cv::cvtColor(COLOR_YUV2RGB_YUYV), so a
// sampled pixel equals the same pixel of a full conversion.
inline void DecodeYuyvPixel(const uint8_t* yuyv, int width, int x, int y, uint8_t* rgb)
{
    constexpr int kShift = 20, kCY = 1220542, kCUB = 2116026, kCUG = -409993, kCVG = -852492,
                  kCVR = 1673527;
    const uint8_t* pair = yuyv + (std::size_t(y) * width + (x & ~1)) * 2;
    const int u = int(pair[1]) - 128;
    const int v = int(pair[3]) - 128;
    const int ruv = (1 << (kShift - 1)) + kCVR * v;
    const int guv = (1 << (kShift - 1)) + kCVG * v + kCUG * u;
    const int buv = (1 << (kShift - 1)) + kCUB * u;
    const int yy = std::max(0, int(pair[(x & 1) * 2]) - 16) * kCY;
    rgb[0] = cv::saturate_cast<uint8_t>((yy + ruv) >> kShift);
    rgb[1] = cv::saturate_cast<uint8_t>((yy + guv) >> kShift);
    rgb[2] = cv::saturate_cast<uint8_t>((yy + buv) >> kShift);
}

// Nearest, centre-aligned: output index j of n samples source floor((j + 0.5) * src / n).
std::vector<int32_t> NearestIndex(int src, int n)
{
    std::vector<int32_t> idx(n);
    for (int j = 0; j < n; ++j)
        idx[j] = std::min(src - 1, int((int64_t(2 * j + 1) * src) / (2 * int64_t(n))));
    return idx;
}

// The depth -> colour transform as it applies to mirrored or flipped images: mirroring both
// images reflects the scene in x (flip: in y), which conjugates the rotation and reflects the
// translation.
void OrientedTransform(const CameraOptics& o, bool mirror, bool flip, double r[9], double t[3])
{
    const double m[3] = {mirror ? -1.0 : 1.0, flip ? -1.0 : 1.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        t[i] = m[i] * o.translation[i];
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = m[i] * o.rotation[i * 3 + j] * m[j];
    }
}

template <class Table>
void RotatedRays(const RayTable& rays, const double r[9], Table* table)
{
    const std::size_t n = rays.xy.size() / 2;
    table->ax.resize(n);
    table->ay.resize(n);
    table->az.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = rays.xy[2 * i], y = rays.xy[2 * i + 1];
        table->ax[i] = float(r[0] * x + r[1] * y + r[2]);
        table->ay[i] = float(r[3] * x + r[4] * y + r[5]);
        table->az[i] = float(r[6] * x + r[7] * y + r[8]);
    }
}

// Scratch rows of the depth -> colour pass, one set per thread, grown once.
struct RowScratch {
    std::vector<float> px, py, pz;
    void Reserve(int n)
    {
        if (int(px.size()) < n) {
            px.resize(n);
            py.resize(n);
            pz.resize(n);
        }
    }
};

// Projects one row of depth pixels into the output: pixel position and colour-camera depth. Kept
// free of branches and aliasing so that it vectorises.
void ProjectRow(int n, const uint16_t* __restrict d, const float* __restrict ax,
                const float* __restrict ay, const float* __restrict az, float tx, float ty,
                float tz, float fx, float fy, float cx, float cy, float k1, float k2,
                float* __restrict px, float* __restrict py, float* __restrict pz)
{
    for (int u = 0; u < n; ++u) {
        const float z = float(d[u]);
        const float X = z * ax[u] + tx, Y = z * ay[u] + ty, Z = z * az[u] + tz;
        const float iz = 1.0f / Z;
        const float xn = X * iz, yn = Y * iz;
        const float r2 = xn * xn + yn * yn;
        const float f = 1.0f + r2 * (k1 + k2 * r2);
        px[u] = fx * xn * f + cx;
        py[u] = fy * yn * f + cy;
        pz[u] = Z;
    }
}

// Z-buffer update of one cell: takes z when `inside` and the cell is empty (0 wraps to the largest
// value in cell - 1) or farther. An arithmetic select, since a branch would mispredict on every
// overlap of neighbouring footprints.
inline void KeepNearest(uint16_t& cell, unsigned inside, uint16_t z, uint16_t zMinusOne)
{
    const unsigned cur = cell;
    const unsigned take = inside & unsigned(uint16_t(cur - 1) > zMinusOne);
    cell = uint16_t(cur ^ ((cur ^ z) & (0u - take)));
}

#ifdef __SSE2__
// The z-buffer update of one footprint row by row, four pixels at a time: a lane takes z when it
// lies inside the footprint (lane < n) and the pixel is empty or farther. Rows past y1 repeat
// row y1, which changes nothing.
inline void KeepNearest4(uint16_t* out, int outW, int x0, int n, int y0, int y1, int rows,
                         uint16_t z)
{
    const __m128i bias = _mm_set1_epi16(int16_t(0x8000));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i zv = _mm_set1_epi16(int16_t(z));
    // Unsigned (v - 1) > (z - 1) as a signed comparison of biased values; 0 (empty) wraps to the
    // largest value.
    const __m128i zk = _mm_xor_si128(_mm_sub_epi16(zv, one), bias);
    const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i inside = _mm_cmpgt_epi16(_mm_set1_epi16(int16_t(n)), lane);
    for (int r = 0; r < rows; ++r) {
        uint16_t* p = out + std::size_t(std::min(y0 + r, y1)) * outW + x0;
        const __m128i cur = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i key = _mm_xor_si128(_mm_sub_epi16(cur, one), bias);
        const __m128i take = _mm_and_si128(_mm_cmpgt_epi16(key, zk), inside);
        const __m128i v = _mm_or_si128(_mm_and_si128(take, zv), _mm_andnot_si128(take, cur));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    }
}
#endif

} // namespace

int SimCamera::DepthColor(int userMin, int userMax, int pixelCount, const uint16_t* depth,
                          uint8_t* rgbOut)
{
    if (pixelCount <= 0 || std::size_t(pixelCount) > kMaxPixels || !depth || !rgbOut)
        return HV_STATUS_BAD_ARGUMENT;
    const std::shared_ptr<const ColorLut> lut =
        m_impl->luts.Get(LutKey{userMin, userMax}, [&] { return BuildLut(userMin, userMax); });
    const uint32_t* L = lut->rgb.data();
    uint8_t* o = rgbOut;
    int i = 0;
    // Eight pixels make 24 bytes: three 8-byte stores instead of 24 byte stores.
    for (; i + 8 <= pixelCount; i += 8, o += 24) {
        uint64_t p[8];
        for (int k = 0; k < 8; ++k)
            p[k] = L[depth[i + k]];
        const uint64_t w0 = p[0] | (p[1] << 24) | (p[2] << 48);
        const uint64_t w1 = (p[2] >> 16) | (p[3] << 8) | (p[4] << 32) | (p[5] << 56);
        const uint64_t w2 = (p[5] >> 8) | (p[6] << 16) | (p[7] << 40);
        std::memcpy(o, &w0, 8);
        std::memcpy(o + 8, &w1, 8);
        std::memcpy(o + 16, &w2, 8);
    }
    for (; i + 4 <= pixelCount; i += 4, o += 12) {
        const uint32_t a = L[depth[i]], b = L[depth[i + 1]], c = L[depth[i + 2]],
                       d = L[depth[i + 3]];
        const uint32_t w0 = a | (b << 24), w1 = (b >> 8) | (c << 16), w2 = (c >> 16) | (d << 8);
        std::memcpy(o, &w0, 4);
        std::memcpy(o + 4, &w1, 4);
        std::memcpy(o + 8, &w2, 4);
    }
    for (; i < pixelCount; ++i, o += 3) {
        const uint32_t a = L[depth[i]];
        o[0] = uint8_t(a);
        o[1] = uint8_t(a >> 8);
        o[2] = uint8_t(a >> 16);
    }
    return HV_STATUS_OK;
}

int SimCamera::PointCloud(int width, int height, const uint16_t* depth, XyzPoint* out,
                          bool undistort)
{
    if (!ValidSize(width, height) || !depth || !out)
        return HV_STATUS_BAD_ARGUMENT;
    Intrinsics in = m_impl->optics.Depth(width, height);
    {
        std::lock_guard<std::mutex> lock(m_impl->fusedMutex);
        for (const auto& f : m_impl->fused)
            if (f.first == SizeKey{width, height})
                in = f.second;
    }
    const std::shared_ptr<const RayTable> rays = m_impl->Rays(in, undistort);
    const float* r = rays->xy.data();
    const std::size_t n = std::size_t(width) * height;
    float* o = &out[0].x;
    for (std::size_t i = 0; i < n; ++i) {
        const float z = depth[i];
        o[3 * i] = r[2 * i] * z;
        o[3 * i + 1] = r[2 * i + 1] * z;
        o[3 * i + 2] = z;
    }
    return HV_STATUS_OK;
}

int SimCamera::UndistortImage(const uint16_t* src, int width, int height, uint16_t* dst)
{
    if (!ValidSize(width, height) || !src || !dst || src == dst)
        return HV_STATUS_BAD_ARGUMENT;
    const Intrinsics in = m_impl->optics.Depth(width, height);
    const std::shared_ptr<const RemapTable> table =
        m_impl->remaps.Get(SizeKey{width, height}, [&] {
            // The same table cv::initUndistortRectifyMap gives (float maps), rounded the way
            // cv::remap rounds them for nearest-neighbour sampling.
            RemapTable t;
            t.index.resize(std::size_t(width) * height);
            int32_t* p = t.index.data();
            for (int v = 0; v < height; ++v) {
                for (int u = 0; u < width; ++u) {
                    double xd, yd;
                    DistortNormalised(in.k1, in.k2, (u - in.cx) / in.fx, (v - in.cy) / in.fy,
                                      &xd, &yd);
                    const long sx = std::lrint(float(xd * in.fx + in.cx));
                    const long sy = std::lrint(float(yd * in.fy + in.cy));
                    *p++ = (sx >= 0 && sx < width && sy >= 0 && sy < height)
                               ? int32_t(sy * width + sx)
                               : -1;
                }
            }
            return t;
        });
    const int32_t* idx = table->index.data();
    const std::size_t n = std::size_t(width) * height;
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t s = idx[i];
        dst[i] = s >= 0 ? src[s] : 0;
    }
    return HV_STATUS_OK;
}

int SimCamera::Rgbd(int depthW, int depthH, const uint16_t* depth, int colorW, int colorH,
                    const uint8_t* yuyv, int outW, int outH, uint16_t* outDepth, uint8_t* outRgb,
                    bool depthToRgb)
{
    if (!ValidSize(depthW, depthH) || !ValidSize(colorW, colorH) || !ValidSize(outW, outH) ||
        (colorW & 1) || !depth || !yuyv || !outDepth || !outRgb)
        return HV_STATUS_BAD_ARGUMENT;

    const CameraOptics& optics = m_impl->optics;
    const RgbdKey key{depthW, depthH, colorW, colorH, outW, outH,
                      m_impl->mirror.load(std::memory_order_relaxed),
                      m_impl->flip.load(std::memory_order_relaxed)};
    const std::size_t outN = std::size_t(outW) * outH;
    Intrinsics outGeometry;

    if (depthToRgb) {
        const std::shared_ptr<const DepthToColorTable> table = m_impl->depthToColor.Get(key, [&] {
            DepthToColorTable t;
            double r[9], tr[3];
            OrientedTransform(optics, key.mirror, key.flip, r, tr);
            const Intrinsics depthIn = optics.Depth(depthW, depthH);
            const Intrinsics out = ScaleIntrinsics(optics.Color(colorW, colorH), outW, outH);
            RotatedRays(*m_impl->Rays(depthIn, true), r, &t);
            t.tx = float(tr[0]);
            t.ty = float(tr[1]);
            t.tz = float(tr[2]);
            t.fx = float(out.fx);
            t.fy = float(out.fy);
            t.cx = float(out.cx);
            t.cy = float(out.cy);
            t.k1 = float(out.k1);
            t.k2 = float(out.k2);
            // Footprint of each depth pixel in output pixels, from the projections (at infinity,
            // where the baseline vanishes) of its neighbours' rays.
            const auto project = [&](std::size_t i, double* x, double* y) {
                const double z = t.az[i];
                double xd, yd;
                DistortNormalised(out.k1, out.k2, t.ax[i] / z, t.ay[i] / z, &xd, &yd);
                *x = out.fx * xd + out.cx;
                *y = out.fy * yd + out.cy;
            };
            const std::size_t n = std::size_t(depthW) * depthH;
            t.hx.resize(n);
            t.hy.resize(n);
            for (int v = 0; v < depthH; ++v) {
                for (int u = 0; u < depthW; ++u) {
                    const int u0 = std::max(0, u - 1), u1 = std::min(depthW - 1, u + 1);
                    const int v0 = std::max(0, v - 1), v1 = std::min(depthH - 1, v + 1);
                    double xa, ya, xb, yb, xc, yc, xe, ye;
                    project(std::size_t(v) * depthW + u0, &xa, &ya);
                    project(std::size_t(v) * depthW + u1, &xb, &yb);
                    project(std::size_t(v0) * depthW + u, &xc, &yc);
                    project(std::size_t(v1) * depthW + u, &xe, &ye);
                    const std::size_t i = std::size_t(v) * depthW + u;
                    // A little overlap, so rounding never opens a gap between neighbours.
                    t.hx[i] = float(0.5 * std::abs(xb - xa) / std::max(1, u1 - u0) + 0.05);
                    t.hy[i] = float(0.5 * std::abs(ye - yc) / std::max(1, v1 - v0) + 0.05);
                }
            }
            // The fast fill covers the footprints of pixels that land in the output; pixels far
            // outside the colour camera's view, where its distortion polynomial no longer holds,
            // get huge footprints and take the exact loop instead.
            for (int v = 0; v < depthH; ++v) {
                for (int u = 0; u < depthW; ++u) {
                    const std::size_t i = std::size_t(v) * depthW + u;
                    double x, y;
                    project(i, &x, &y);
                    if (x < -1 || y < -1 || x > outW || y > outH)
                        continue;
                    t.footprintW = std::min(8, std::max(t.footprintW, int(2.0f * t.hx[i]) + 1));
                    t.footprintH = std::min(8, std::max(t.footprintH, int(2.0f * t.hy[i]) + 1));
                }
            }
            t.colX = NearestIndex(colorW, outW);
            t.colY = NearestIndex(colorH, outH);
            t.outGeometry = out;
            return t;
        });
        outGeometry = table->outGeometry;

        // Z-buffer in the output itself: 0 is empty, and (v - 1) as uint16 turns 0 into the
        // largest value, so one unsigned comparison keeps the nearest surface.
        std::fill(outDepth, outDepth + outN, uint16_t(0));
        static thread_local RowScratch scratch;
        scratch.Reserve(depthW);
        float* px = scratch.px.data();
        float* py = scratch.py.data();
        float* pz = scratch.pz.data();
        const float maxX = float(outW - 1), maxY = float(outH - 1);
        const int fw = table->footprintW, fh = table->footprintH;
        for (int v = 0; v < depthH; ++v) {
            const std::size_t row = std::size_t(v) * depthW;
            const uint16_t* d = depth + row;
            ProjectRow(depthW, d, table->ax.data() + row, table->ay.data() + row,
                       table->az.data() + row, table->tx, table->ty, table->tz, table->fx,
                       table->fy, table->cx, table->cy, table->k1, table->k2, px, py, pz);
            const float* hx = table->hx.data() + row;
            const float* hy = table->hy.data() + row;
            // Even pixels first, then odd ones: neighbouring footprints overlap by a column, and
            // this keeps a footprint's loads off the stores of the one just written.
            for (int k = 0; k < 2 * depthW; k += 2) {
                const int u = k < depthW ? k : k - depthW + 1 - (depthW & 1);
                if (d[u] == 0)
                    continue;
                float xl = px[u] - hx[u], xr = px[u] + hx[u];
                float yt = py[u] - hy[u], yb = py[u] + hy[u];
                if (!(pz[u] >= 0.5f && xr >= 0.0f && xl <= maxX && yb >= 0.0f && yt <= maxY))
                    continue;
                xl = std::max(xl, 0.0f);
                yt = std::max(yt, 0.0f);
                xr = std::min(xr, maxX);
                yb = std::min(yb, maxY);
                // Pixel centres inside the footprint; all values are non-negative here, so
                // truncation is floor and ceil is one more unless exact.
                int x0 = int(xl), y0 = int(yt);
                x0 += float(x0) < xl;
                y0 += float(y0) < yt;
                const int x1 = int(xr), y1 = int(yb);
                if (x1 < x0 || y1 < y0)
                    continue;
                const uint16_t zz = uint16_t(std::min(65535.0f, pz[u] + 0.5f));
                const uint16_t zk = uint16_t(zz - 1);
                if (x1 - x0 >= fw || y1 - y0 >= fh) {
                    for (int y = y0; y <= y1; ++y) {
                        uint16_t* o = outDepth + std::size_t(y) * outW;
                        for (int x = x0; x <= x1; ++x)
                            o[x] = uint16_t(o[x] - 1) > zk ? zz : o[x];
                    }
                    continue;
                }
#ifdef __SSE2__
                // Four lanes pay off for footprints three or four pixels wide; narrower ones
                // would reach into the previous footprint's store and stall on it.
                if (fw >= 3 && fw <= 4 && x0 + 4 <= outW) {
                    KeepNearest4(outDepth, outW, x0, x1 - x0 + 1, y0, y1, fh, zz);
                    continue;
                }
#endif
                if (fw <= 2 && fh <= 2) {
                    // Output about as fine as the depth image: a 2 x 2 block, unrolled.
                    const int xb = std::min(x0 + 1, outW - 1);
                    uint16_t* r0 = outDepth + std::size_t(y0) * outW;
                    uint16_t* r1 = outDepth + std::size_t(std::min(y0 + 1, outH - 1)) * outW;
                    const unsigned wide = unsigned(x1 > x0), tall = unsigned(y1 > y0);
                    KeepNearest(r0[x0], 1u, zz, zk);
                    KeepNearest(r0[xb], wide, zz, zk);
                    KeepNearest(r1[x0], tall, zz, zk);
                    KeepNearest(r1[xb], wide & tall, zz, zk);
                    continue;
                }
                // A fixed fw x fh loop keeps the branches predictable; cells beyond the
                // footprint are rewritten with their own value, which also keeps each cell's
                // store independent of the next (clamping to the footprint would chain them).
                for (int r = 0; r < fh; ++r) {
                    const int y = y0 + r;
                    uint16_t* o = outDepth + std::size_t(std::min(y, outH - 1)) * outW;
                    for (int c = 0; c < fw; ++c) {
                        const int x = x0 + c;
                        KeepNearest(o[std::min(x, outW - 1)], unsigned(y <= y1) & unsigned(x <= x1),
                                    zz, zk);
                    }
                }
            }
        }

        // Colour: the colour image resampled to the output size.
        if (outW == colorW && outH == colorH) {
            const cv::Mat src(colorH, colorW, CV_8UC2, const_cast<uint8_t*>(yuyv));
            cv::Mat dst(outH, outW, CV_8UC3, outRgb);
            cv::cvtColor(src, dst, cv::COLOR_YUV2RGB_YUYV);
        } else {
            uint8_t* o = outRgb;
            for (int y = 0; y < outH; ++y) {
                const int sy = table->colY[y];
                for (int x = 0; x < outW; ++x, o += 3)
                    DecodeYuyvPixel(yuyv, colorW, table->colX[x], sy, o);
            }
        }
    } else {
        const std::shared_ptr<const ColorToDepthTable> table = m_impl->colorToDepth.Get(key, [&] {
            ColorToDepthTable t;
            double r[9], tr[3];
            OrientedTransform(optics, key.mirror, key.flip, r, tr);
            const Intrinsics depthIn = optics.Depth(depthW, depthH);
            const Intrinsics color = optics.Color(colorW, colorH);
            const std::shared_ptr<const RayTable> rays = m_impl->Rays(depthIn, true);
            const std::vector<int32_t> sx = NearestIndex(depthW, outW);
            const std::vector<int32_t> sy = NearestIndex(depthH, outH);
            t.srcIndex.resize(outN);
            RayTable sampled;
            sampled.xy.resize(outN * 2);
            for (int y = 0; y < outH; ++y) {
                for (int x = 0; x < outW; ++x) {
                    const std::size_t i = std::size_t(y) * outW + x;
                    const std::size_t s = std::size_t(sy[y]) * depthW + sx[x];
                    t.srcIndex[i] = int32_t(s);
                    sampled.xy[2 * i] = rays->xy[2 * s];
                    sampled.xy[2 * i + 1] = rays->xy[2 * s + 1];
                }
            }
            RotatedRays(sampled, r, &t);
            t.tx = float(tr[0]);
            t.ty = float(tr[1]);
            t.tz = float(tr[2]);
            t.fx = color.fx;
            t.fy = color.fy;
            t.cx = color.cx;
            t.cy = color.cy;
            t.k1 = color.k1;
            t.k2 = color.k2;
            t.outGeometry = ScaleIntrinsics(depthIn, outW, outH);
            return t;
        });
        outGeometry = table->outGeometry;

        const float tx = table->tx, ty = table->ty, tz = table->tz;
        const float fx = float(table->fx), fy = float(table->fy), cx = float(table->cx),
                    cy = float(table->cy), k1 = float(table->k1), k2 = float(table->k2);
        const float maxX = float(colorW) - 0.5f, maxY = float(colorH) - 0.5f;
        for (std::size_t i = 0; i < outN; ++i) {
            const uint16_t d = depth[table->srcIndex[i]];
            uint8_t* rgb = outRgb + 3 * i;
            const float z = float(d);
            const float X = z * table->ax[i] + tx, Y = z * table->ay[i] + ty,
                        Z = z * table->az[i] + tz;
            bool seen = d != 0 && Z >= 0.5f;
            float sxf = -1.f, syf = -1.f;
            if (seen) {
                const float xn = X / Z, yn = Y / Z;
                const float r2 = xn * xn + yn * yn;
                const float f = 1.0f + r2 * (k1 + k2 * r2);
                sxf = fx * xn * f + cx;
                syf = fy * yn * f + cy;
                seen = sxf >= -0.5f && sxf < maxX && syf >= -0.5f && syf < maxY;
            }
            if (!seen) {
                // A pixel needs both a depth and a colour sample; without either it is a hole.
                outDepth[i] = 0;
                rgb[0] = rgb[1] = rgb[2] = 0;
                continue;
            }
            outDepth[i] = d;
            DecodeYuyvPixel(yuyv, colorW, int(std::lrint(sxf)), int(std::lrint(syf)), rgb);
        }
    }

    std::lock_guard<std::mutex> lock(m_impl->fusedMutex);
    auto& fused = m_impl->fused;
    auto it = std::find_if(fused.begin(), fused.end(),
                           [&](const std::pair<SizeKey, Intrinsics>& f) {
                               return f.first == SizeKey{outW, outH};
                           });
    if (it != fused.end())
        fused.erase(it);
    fused.emplace_back(SizeKey{outW, outH}, outGeometry);
    if (fused.size() > 8)   // a stream uses one or two output sizes; keep the latest few
        fused.erase(fused.begin());
    return HV_STATUS_OK;
}

} // namespace hvsim
