// The computations behind GetDepthColor, GetDepthPointCloud, GetRGBD and Undistort. Each looks up
// (or builds once) a per-size table and then runs one tight pass over the pixels; nothing is
// allocated per call once the tables exist, apart from a per-thread scratch row that only grows.
#include "SimCameraImpl.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace hvsim {

// 65,536 entries, one per depth value: R | G << 8 | B << 16.
struct ColorLut {
    std::vector<uint32_t> rgb;
};

// The undistortion as runs of destination pixels, in destination order, each copying `length`
// consecutive source pixels from `source` on (-1: zeros, where the source lies outside). The
// lens is mild, so neighbouring destination pixels mostly sample neighbouring source pixels:
// a 640 x 480 image is a few ten thousand runs, copied in blocks instead of one gather per pixel.
struct RemapTable {
    struct Run {
        int32_t source;
        int32_t length;  // bit 31: the run may copy a whole block of kRunBlock pixels
    };
    std::vector<Run> runs;
};

// Depth pixel -> colour camera, rotated rays in structure-of-arrays form so the projection pass
// vectorises; hx, hy are the half extents of the pixel's footprint in output pixels.
struct DepthToColorTable {
    std::vector<float> ax, ay, az, hx, hy;
    // Without a tilt between the cameras every az is the same: the pass then reads no az.
    bool azUniform = false;
    float azValue = 0;
    float tx = 0, ty = 0, tz = 0;
    float fx = 0, fy = 0, cx = 0, cy = 0, k1 = 0, k2 = 0;  // colour camera at the output size
    std::vector<int32_t> colX, colY;                       // output -> colour pixel (nearest)
    int footprintW = 1, footprintH = 1;                    // largest footprint in output pixels
    Intrinsics outGeometry;
};

// Output pixel -> depth pixel (nearest) and that pixel's rotated ray.
struct ColorToDepthTable {
    std::vector<int32_t> srcIndex;
    std::vector<float> ax, ay, az;
    float tx = 0, ty = 0, tz = 0;
    double fx = 0, fy = 0, cx = 0, cy = 0, k1 = 0, k2 = 0;  // colour camera at its own size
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

// What the footprint pass needs of the table for one depth row.
struct FootprintPass {
    const uint16_t* d;
    const float *ax, *ay, *az, *hx, *hy;  // az null: every pixel's az is azValue
    float azValue;
    float tx, ty, tz, fx, fy, cx, cy, k1, k2;
    float maxX, maxY;  // last output pixel centre
};

// The output pixels whose centres lie in [x0, x0 + nx] x [y0, y0 + ny] take depth z where it is
// nearer than what they hold.
struct Footprint {
    int x0, y0, nx, ny;
    uint16_t z;
};

// One depth pixel's footprint; false when it lands nowhere. The projection is the colour
// camera's pinhole with its radial distortion; the footprint is the pixel's half extents around
// the projection, clipped to the output. The vector pass below does exactly these operations,
// four pixels at a time.
inline bool FootprintOf(const FootprintPass& p, int u, Footprint* out)
{
    const float z = float(p.d[u]);
    const float az = p.az ? p.az[u] : p.azValue;
    const float X = z * p.ax[u] + p.tx, Y = z * p.ay[u] + p.ty, Z = z * az + p.tz;
    const float iz = 1.0f / Z;
    const float xn = X * iz, yn = Y * iz;
    const float r2 = xn * xn + yn * yn;
    const float f = 1.0f + r2 * (p.k1 + p.k2 * r2);
    const float px = p.fx * xn * f + p.cx, py = p.fy * yn * f + p.cy;
    float xl = px - p.hx[u], xr = px + p.hx[u];
    float yt = py - p.hy[u], yb = py + p.hy[u];
    if (p.d[u] == 0 || !(Z >= 0.5f && xr >= 0.0f && xl <= p.maxX && yb >= 0.0f && yt <= p.maxY))
        return false;
    xl = std::max(xl, 0.0f);
    yt = std::max(yt, 0.0f);
    xr = std::min(xr, p.maxX);
    yb = std::min(yb, p.maxY);
    // Pixel centres inside the footprint; all values are non-negative here, so truncation is
    // floor and ceil is one more unless exact.
    int x0 = int(xl), y0 = int(yt);
    x0 += float(x0) < xl;
    y0 += float(y0) < yt;
    const int x1 = int(xr), y1 = int(yb);
    if (x1 < x0 || y1 < y0)
        return false;
    *out = {x0, y0, x1 - x0, y1 - y0, uint16_t(std::min(65535.0f, Z + 0.5f))};
    return true;
}

// Z-buffer update of one cell: takes z where the cell is empty (0) or farther.
inline void KeepNearest(uint16_t& cell, uint16_t z)
{
    const uint16_t cur = cell;
    cell = uint16_t(cur - 1) >= z ? z : cur;
}

// The depth output as a z-buffer: 0 is empty. Rows are cleared just before the first footprint
// reaches them, so each row is cleared, filled and read back while it is still in the cache.
struct ZBuffer {
    uint16_t* cells;
    int width, height;
    std::size_t clearedEnd = 0;  // cells [0, clearedEnd) are cleared

    // Clears the rows before `rowEnd` not cleared yet.
    void ClearTo(int rowEnd)
    {
        const std::size_t end = std::size_t(std::min(rowEnd, height)) * width;
        if (end > clearedEnd) {
            std::memset(cells + clearedEnd, 0, (end - clearedEnd) * sizeof(uint16_t));
            clearedEnd = end;
        }
    }
    // The same for a footprint of `rows` rows whose first cell is `offset`.
    void ClearFor(std::size_t offset, int rows)
    {
        if (offset + std::size_t(rows) * width > clearedEnd)
            ClearTo(int(offset / width) + rows);
    }
};

void FillFootprint(ZBuffer& zb, const Footprint& f)
{
    zb.ClearTo(f.y0 + f.ny + 1);
    const int outW = zb.width;
    for (int y = f.y0; y <= f.y0 + f.ny; ++y) {
        uint16_t* o = zb.cells + std::size_t(y) * outW;
        for (int x = f.x0; x <= f.x0 + f.nx; ++x)
            KeepNearest(o[x], f.z);
    }
}

#ifdef __SSE2__
// A footprint of the fixed pattern (at most Lanes x rows cells, Lanes cells inside the row) as
// one word: z in bits 0-15, nx in 16-18, ny in 19-21. Negative words: kSkip lands nowhere,
// kExact takes the cell-by-cell fill (pixels far outside the colour camera's view, whose
// footprints are huge, and those at the right edge).
constexpr int32_t kSkip = INT32_MIN;
constexpr int32_t kExact = INT32_MIN | (1 << 30);

// The footprints of one depth row: the first cell's offset in the output and the packed word.
struct FootprintRow {
    std::vector<int32_t> offset, word;
    void Reserve(int n)
    {
        if (int(offset.size()) < n) {
            offset.resize(n);
            word.resize(n);
        }
    }
};

inline int32_t PackFootprint(bool landed, const Footprint& f, int outW, int lanes, int rows,
                             int32_t* offset)
{
    if (!landed)
        return kSkip;
    if (f.nx >= lanes || f.ny >= rows || f.x0 > outW - lanes)
        return kExact;
    *offset = f.y0 * outW + f.x0;
    return int32_t(f.z) | (f.nx << 16) | (f.ny << 19);
}

void FootprintsOfRowSse2(const FootprintPass& p, int n, int outW, int lanes, int rows,
                         FootprintRow& out)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 tx = _mm_set1_ps(p.tx), ty = _mm_set1_ps(p.ty), tz = _mm_set1_ps(p.tz);
    const __m128 azValue = _mm_set1_ps(p.azValue);
    const __m128 fx = _mm_set1_ps(p.fx), fy = _mm_set1_ps(p.fy), cx = _mm_set1_ps(p.cx),
                 cy = _mm_set1_ps(p.cy), k1 = _mm_set1_ps(p.k1), k2 = _mm_set1_ps(p.k2);
    const __m128 maxX = _mm_set1_ps(p.maxX), maxY = _mm_set1_ps(p.maxY);
    const __m128 zMax = _mm_set1_ps(65535.0f);
    const __m128i izero = _mm_setzero_si128();
    const __m128i width = _mm_set1_epi32(outW);  // y0 * outW as one 16 x 16 bit product
    const __m128i laneLimit = _mm_set1_epi32(lanes), rowLimit = _mm_set1_epi32(rows);
    const __m128i lastX0 = _mm_set1_epi32(outW - lanes);
    const __m128i skip = _mm_set1_epi32(kSkip), exact = _mm_set1_epi32(kExact);
    int u = 0;
    for (; u + 4 <= n; u += 4) {
        const __m128i d32 =
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.d + u)), izero);
        const __m128 z = _mm_cvtepi32_ps(d32);
        const __m128 X = _mm_add_ps(_mm_mul_ps(z, _mm_loadu_ps(p.ax + u)), tx);
        const __m128 Y = _mm_add_ps(_mm_mul_ps(z, _mm_loadu_ps(p.ay + u)), ty);
        const __m128 az = p.az ? _mm_loadu_ps(p.az + u) : azValue;
        const __m128 Z = _mm_add_ps(_mm_mul_ps(z, az), tz);
        const __m128 iz = _mm_div_ps(one, Z);
        const __m128 xn = _mm_mul_ps(X, iz), yn = _mm_mul_ps(Y, iz);
        const __m128 r2 = _mm_add_ps(_mm_mul_ps(xn, xn), _mm_mul_ps(yn, yn));
        const __m128 f = _mm_add_ps(one, _mm_mul_ps(r2, _mm_add_ps(k1, _mm_mul_ps(k2, r2))));
        const __m128 px = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(fx, xn), f), cx);
        const __m128 py = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(fy, yn), f), cy);
        const __m128 hx = _mm_loadu_ps(p.hx + u), hy = _mm_loadu_ps(p.hy + u);
        __m128 xl = _mm_sub_ps(px, hx), xr = _mm_add_ps(px, hx);
        __m128 yt = _mm_sub_ps(py, hy), yb = _mm_add_ps(py, hy);
        // Ordered comparisons: a NaN anywhere leaves the lane out, as in the scalar test.
        __m128 in = _mm_and_ps(_mm_cmpge_ps(Z, half), _mm_cmpge_ps(xr, zero));
        in = _mm_and_ps(in, _mm_and_ps(_mm_cmple_ps(xl, maxX), _mm_cmpge_ps(yb, zero)));
        in = _mm_and_ps(in, _mm_cmple_ps(yt, maxY));
        xl = _mm_max_ps(xl, zero);
        yt = _mm_max_ps(yt, zero);
        xr = _mm_min_ps(xr, maxX);
        yb = _mm_min_ps(yb, maxY);
        __m128i x0 = _mm_cvttps_epi32(xl), y0 = _mm_cvttps_epi32(yt);
        x0 = _mm_sub_epi32(x0, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(x0), xl)));
        y0 = _mm_sub_epi32(y0, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(y0), yt)));
        const __m128i nx = _mm_sub_epi32(_mm_cvttps_epi32(xr), x0);
        const __m128i ny = _mm_sub_epi32(_mm_cvttps_epi32(yb), y0);
        const __m128i landed = _mm_andnot_si128(
            _mm_or_si128(_mm_cmpeq_epi32(d32, izero),
                         _mm_or_si128(_mm_cmplt_epi32(nx, izero), _mm_cmplt_epi32(ny, izero))),
            _mm_castps_si128(in));
        const __m128i fits = _mm_and_si128(
            _mm_and_si128(_mm_cmplt_epi32(nx, laneLimit), _mm_cmplt_epi32(ny, rowLimit)),
            _mm_andnot_si128(_mm_cmpgt_epi32(x0, lastX0), landed));
        const __m128i zz = _mm_cvttps_epi32(_mm_min_ps(zMax, _mm_add_ps(Z, half)));
        const __m128i packed =
            _mm_or_si128(zz, _mm_or_si128(_mm_slli_epi32(nx, 16), _mm_slli_epi32(ny, 19)));
        const __m128i word =
            _mm_or_si128(_mm_and_si128(fits, packed),
                         _mm_andnot_si128(fits, _mm_or_si128(_mm_and_si128(landed, exact),
                                                             _mm_andnot_si128(landed, skip))));
        // y0 < 2^15 and outW < 2^15 where the footprint fits, so one multiply-add of 16-bit
        // halves gives y0 * outW.
        const __m128i offset = _mm_add_epi32(_mm_madd_epi16(y0, width), x0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.offset.data() + u), offset);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.word.data() + u), word);
    }
    for (; u < n; ++u) {
        Footprint f{};
        const bool landed = FootprintOf(p, u, &f);
        out.word[u] = PackFootprint(landed, f, outW, lanes, rows, &out.offset[u]);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define HV_HAVE_AVX2_PASS 1
// The same pass eight pixels at a time, for processors with AVX2 (chosen at run time). Every
// operation is the one of the four-lane pass, so the results are identical.
__attribute__((target("avx2"))) void FootprintsOfRowAvx2(const FootprintPass& p, int n, int outW,
                                                         int lanes, int rows, FootprintRow& out)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f),
                 half = _mm256_set1_ps(0.5f);
    const __m256 tx = _mm256_set1_ps(p.tx), ty = _mm256_set1_ps(p.ty), tz = _mm256_set1_ps(p.tz);
    const __m256 azValue = _mm256_set1_ps(p.azValue);
    const __m256 fx = _mm256_set1_ps(p.fx), fy = _mm256_set1_ps(p.fy), cx = _mm256_set1_ps(p.cx),
                 cy = _mm256_set1_ps(p.cy), k1 = _mm256_set1_ps(p.k1), k2 = _mm256_set1_ps(p.k2);
    const __m256 maxX = _mm256_set1_ps(p.maxX), maxY = _mm256_set1_ps(p.maxY);
    const __m256 zMax = _mm256_set1_ps(65535.0f);
    const __m256i izero = _mm256_setzero_si256();
    const __m256i width = _mm256_set1_epi32(outW);
    const __m256i laneLimit = _mm256_set1_epi32(lanes), rowLimit = _mm256_set1_epi32(rows);
    const __m256i lastX0 = _mm256_set1_epi32(outW - lanes);
    const __m256i skip = _mm256_set1_epi32(kSkip), exact = _mm256_set1_epi32(kExact);
    int u = 0;
    for (; u + 8 <= n; u += 8) {
        const __m256i d32 =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.d + u)));
        const __m256 z = _mm256_cvtepi32_ps(d32);
        const __m256 X = _mm256_add_ps(_mm256_mul_ps(z, _mm256_loadu_ps(p.ax + u)), tx);
        const __m256 Y = _mm256_add_ps(_mm256_mul_ps(z, _mm256_loadu_ps(p.ay + u)), ty);
        const __m256 az = p.az ? _mm256_loadu_ps(p.az + u) : azValue;
        const __m256 Z = _mm256_add_ps(_mm256_mul_ps(z, az), tz);
        const __m256 iz = _mm256_div_ps(one, Z);
        const __m256 xn = _mm256_mul_ps(X, iz), yn = _mm256_mul_ps(Y, iz);
        const __m256 r2 = _mm256_add_ps(_mm256_mul_ps(xn, xn), _mm256_mul_ps(yn, yn));
        const __m256 f =
            _mm256_add_ps(one, _mm256_mul_ps(r2, _mm256_add_ps(k1, _mm256_mul_ps(k2, r2))));
        const __m256 px = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(fx, xn), f), cx);
        const __m256 py = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(fy, yn), f), cy);
        const __m256 hx = _mm256_loadu_ps(p.hx + u), hy = _mm256_loadu_ps(p.hy + u);
        __m256 xl = _mm256_sub_ps(px, hx), xr = _mm256_add_ps(px, hx);
        __m256 yt = _mm256_sub_ps(py, hy), yb = _mm256_add_ps(py, hy);
        __m256 in =
            _mm256_and_ps(_mm256_cmp_ps(Z, half, _CMP_GE_OQ), _mm256_cmp_ps(xr, zero, _CMP_GE_OQ));
        in = _mm256_and_ps(in, _mm256_and_ps(_mm256_cmp_ps(xl, maxX, _CMP_LE_OQ),
                                             _mm256_cmp_ps(yb, zero, _CMP_GE_OQ)));
        in = _mm256_and_ps(in, _mm256_cmp_ps(yt, maxY, _CMP_LE_OQ));
        // maxps/minps return the second operand when either is NaN, as the four-lane pass.
        xl = _mm256_max_ps(xl, zero);
        yt = _mm256_max_ps(yt, zero);
        xr = _mm256_min_ps(xr, maxX);
        yb = _mm256_min_ps(yb, maxY);
        __m256i x0 = _mm256_cvttps_epi32(xl), y0 = _mm256_cvttps_epi32(yt);
        x0 = _mm256_sub_epi32(
            x0, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(x0), xl, _CMP_LT_OQ)));
        y0 = _mm256_sub_epi32(
            y0, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(y0), yt, _CMP_LT_OQ)));
        const __m256i nx = _mm256_sub_epi32(_mm256_cvttps_epi32(xr), x0);
        const __m256i ny = _mm256_sub_epi32(_mm256_cvttps_epi32(yb), y0);
        const __m256i landed =
            _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpeq_epi32(d32, izero),
                                                _mm256_or_si256(_mm256_cmpgt_epi32(izero, nx),
                                                                _mm256_cmpgt_epi32(izero, ny))),
                                _mm256_castps_si256(in));
        const __m256i fits = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(laneLimit, nx), _mm256_cmpgt_epi32(rowLimit, ny)),
            _mm256_andnot_si256(_mm256_cmpgt_epi32(x0, lastX0), landed));
        const __m256i zz = _mm256_cvttps_epi32(_mm256_min_ps(zMax, _mm256_add_ps(Z, half)));
        const __m256i packed = _mm256_or_si256(
            zz, _mm256_or_si256(_mm256_slli_epi32(nx, 16), _mm256_slli_epi32(ny, 19)));
        const __m256i word =
            _mm256_blendv_epi8(_mm256_blendv_epi8(skip, exact, landed), packed, fits);
        const __m256i offset = _mm256_add_epi32(_mm256_madd_epi16(y0, width), x0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.offset.data() + u), offset);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.word.data() + u), word);
    }
    for (; u < n; ++u) {
        Footprint f{};
        const bool landed = FootprintOf(p, u, &f);
        out.word[u] = PackFootprint(landed, f, outW, lanes, rows, &out.offset[u]);
    }
}
#endif

void FootprintsOfRow(const FootprintPass& p, int n, int outW, int lanes, int rows,
                     FootprintRow& out)
{
#ifdef HV_HAVE_AVX2_PASS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return FootprintsOfRowAvx2(p, n, outW, lanes, rows, out);
#endif
    FootprintsOfRowSse2(p, n, outW, lanes, rows, out);
}

// Loads and stores of the first 2, 4 or 8 cells of a row.
template <int Lanes>
inline __m128i LoadCells(const uint16_t* p)
{
    if (Lanes == 2) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    }
    if (Lanes == 4)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <int Lanes>
inline void StoreCells(uint16_t* p, __m128i v)
{
    if (Lanes == 2) {
        const int32_t w = _mm_cvtsi128_si32(v);
        std::memcpy(p, &w, 4);
    } else if (Lanes == 4) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
}

// The z-buffer pass of one depth row: each footprint row is one load, three operations and one
// store. A lane holds z - 1 (a lane past the footprint 0xFFFF), and cell v becomes
// v - sat(v - 1 - (z - 1)): z where v is empty (0 wraps) or farther, v otherwise. Rows past the
// footprint repeat its last row, which changes nothing. Even pixels go first, then odd ones:
// neighbouring footprints share a column, and this keeps a footprint's load off the store of
// the one just written.
template <int Lanes, int Rows>
void SplatRow(const FootprintPass& p, const FootprintRow& fp, int n, ZBuffer& zb)
{
    constexpr int rows = Rows;
    alignas(16) static const uint16_t kPad[8][8] = {
        {0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF},
        {0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF},
        {0, 0, 0, 0, 0, 0, 0, 0xFFFF},
        {0, 0, 0, 0, 0, 0, 0, 0}};
    const __m128i minusOne = _mm_set1_epi16(-1);
    for (int k = 0; k < 2 * n; k += 2) {
        const int u = k < n ? k : k - n + 1 - (n & 1);
        const int32_t word = fp.word[u];
        if (word < 0) {
            Footprint f{};
            if (word == kExact && FootprintOf(p, u, &f))
                FillFootprint(zb, f);
            continue;
        }
        const int32_t offset = fp.offset[u];
        zb.ClearFor(std::size_t(offset), rows);
        const int nx = (word >> 16) & 7, ny = word >> 19;
        const __m128i key =
            _mm_or_si128(_mm_set1_epi16(int16_t(word - 1)),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(kPad[nx])));
        uint16_t* base = zb.cells + offset;
        for (int r = 0; r < rows; ++r) {
            uint16_t* c = base + std::size_t(std::min(r, ny)) * zb.width;
            const __m128i v = LoadCells<Lanes>(c);
            const __m128i s = _mm_subs_epu16(_mm_add_epi16(v, minusOne), key);
            StoreCells<Lanes>(c, _mm_sub_epi16(v, s));
        }
    }
}
#endif

// Every footprint of one depth row into the output, the nearest surface kept.
void SplatDepthRow(const FootprintPass& p, int n, ZBuffer& zb, int footprintW, int footprintH)
{
#ifdef __SSE2__
    static thread_local FootprintRow footprints;
    footprints.Reserve(n);
    // The pattern as compile-time constants, so that the row loop unrolls.
    const auto splat = [&](auto lanes) {
        constexpr int kLanes = decltype(lanes)::value;
        FootprintsOfRow(p, n, zb.width, kLanes, footprintH, footprints);
        switch (footprintH) {
        case 1: return SplatRow<kLanes, 1>(p, footprints, n, zb);
        case 2: return SplatRow<kLanes, 2>(p, footprints, n, zb);
        case 3: return SplatRow<kLanes, 3>(p, footprints, n, zb);
        case 4: return SplatRow<kLanes, 4>(p, footprints, n, zb);
        case 5: return SplatRow<kLanes, 5>(p, footprints, n, zb);
        case 6: return SplatRow<kLanes, 6>(p, footprints, n, zb);
        case 7: return SplatRow<kLanes, 7>(p, footprints, n, zb);
        default: return SplatRow<kLanes, 8>(p, footprints, n, zb);
        }
    };
    if (footprintH >= 1 && footprintH <= 8) {
        if (footprintW <= 2)
            return splat(std::integral_constant<int, 2>());
        if (footprintW <= 4)
            return splat(std::integral_constant<int, 4>());
        if (footprintW <= 8)
            return splat(std::integral_constant<int, 8>());
    }
#endif
    (void)footprintW;
    (void)footprintH;
    for (int u = 0; u < n; ++u) {
        Footprint f{};
        if (FootprintOf(p, u, &f))
            FillFootprint(zb, f);
    }
}

// The colour image resampled (nearest) to the output size. Each source row the output needs is
// converted once by OpenCV's routine, so every pixel equals the full conversion's.
void ResampleColour(const uint8_t* yuyv, int colorW, int colorH, const int32_t* colX,
                    const int32_t* colY, int outW, int outH, uint8_t* outRgb)
{
    if (outW == colorW && outH == colorH) {
        const cv::Mat src(colorH, colorW, CV_8UC2, const_cast<uint8_t*>(yuyv));
        cv::Mat dst(outH, outW, CV_8UC3, outRgb);
        cv::cvtColor(src, dst, cv::COLOR_YUV2RGB_YUYV);
        return;
    }
    static thread_local std::vector<uint8_t> row;
    row.resize(std::size_t(colorW) * 3);
    cv::Mat rowRgb(1, colorW, CV_8UC3, row.data());
    int converted = -1;
    uint8_t* o = outRgb;
    for (int y = 0; y < outH; ++y, o += std::size_t(outW) * 3) {
        const int sy = colY[y];
        if (sy != converted) {
            const cv::Mat src(1, colorW, CV_8UC2,
                              const_cast<uint8_t*>(yuyv) + std::size_t(sy) * colorW * 2);
            cv::cvtColor(src, rowRgb, cv::COLOR_YUV2RGB_YUYV);
            converted = sy;
        }
        const uint8_t* r = row.data();
        for (int x = 0; x < outW; ++x) {
            const uint8_t* s = r + std::size_t(colX[x]) * 3;
            o[3 * x] = s[0];
            o[3 * x + 1] = s[1];
            o[3 * x + 2] = s[2];
        }
    }
}

// One row of a pinhole cloud: point u is (columns[u] * z, rowY * z, z).
void WriteCloudRow(int n, const uint16_t* __restrict depth, const float* __restrict columns,
                   float rowY, float* __restrict o)
{
    for (int u = 0; u < n; ++u) {
        const float z = depth[u];
        o[3 * u] = columns[u] * z;
        o[3 * u + 1] = rowY * z;
        o[3 * u + 2] = z;
    }
}

constexpr int32_t kRunBlock = 8;  // pixels of one 16-byte copy
constexpr int32_t kRunLengthMask = 0x7FFFFFFF;

// The same table cv::initUndistortRectifyMap gives (float maps), rounded the way cv::remap rounds
// them for nearest-neighbour sampling, as runs.
RemapTable BuildRemapTable(const Intrinsics& in)
{
    const int width = in.width, height = in.height;
    const int32_t n = width * height;
    RemapTable t;
    int32_t next = -2;  // source index that would extend the current run
    for (int v = 0; v < height; ++v) {
        for (int u = 0; u < width; ++u) {
            double xd, yd;
            DistortNormalised(in.k1, in.k2, (u - in.cx) / in.fx, (v - in.cy) / in.fy, &xd, &yd);
            const long sx = std::lrint(float(xd * in.fx + in.cx));
            const long sy = std::lrint(float(yd * in.fy + in.cy));
            const int32_t s =
                (sx >= 0 && sx < width && sy >= 0 && sy < height) ? int32_t(sy * width + sx) : -1;
            if (!t.runs.empty() && (s == next || (s < 0 && t.runs.back().source < 0))) {
                ++t.runs.back().length;
            } else {
                t.runs.push_back({s, 1});
            }
            next = s < 0 ? -2 : s + 1;
        }
    }
    // Block copies: a copying run whose rounded-up blocks stay inside the source and the
    // destination.
    int32_t at = 0;
    for (RemapTable::Run& run : t.runs) {
        const int32_t blocks = (run.length + kRunBlock - 1) / kRunBlock * kRunBlock;
        if (run.source >= 0 && run.source + blocks <= n && at + blocks <= n)
            run.length |= INT32_MIN;
        at += run.length & kRunLengthMask;
    }
    return t;
}

}  // namespace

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
    if (!undistort) {
        // Pinhole rays are separable: a column's x and a row's y, exactly the values of the ray
        // table, without reading 8 bytes of table per pixel.
        static thread_local std::vector<float> columns;
        columns.resize(std::size_t(width));
        for (int u = 0; u < width; ++u)
            columns[u] = float((u - in.cx) / in.fx);
        for (int v = 0; v < height; ++v) {
            const std::size_t row = std::size_t(v) * width;
            WriteCloudRow(width, depth + row, columns.data(), float((v - in.cy) / in.fy),
                          &out[row].x);
        }
        return HV_STATUS_OK;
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
        m_impl->remaps.Get(SizeKey{width, height}, [&] { return BuildRemapTable(in); });
    uint16_t* d = dst;
    for (const RemapTable::Run& run : table->runs) {
        const int32_t length = run.length & kRunLengthMask;
#ifdef __SSE2__
        if (run.length < 0) {
            // Whole blocks may overrun the run: the next runs overwrite what lies past it, and
            // the table marks only runs whose blocks stay inside both images.
            const __m128i* from = reinterpret_cast<const __m128i*>(src + run.source);
            for (int32_t k = 0; k < length; k += kRunBlock)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_loadu_si128(from++));
            d += length;
            continue;
        }
#endif
        if (run.source < 0)
            std::memset(d, 0, std::size_t(length) * sizeof(uint16_t));
        else
            std::memcpy(d, src + run.source, std::size_t(length) * sizeof(uint16_t));
        d += length;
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
    const RgbdKey key{depthW,
                      depthH,
                      colorW,
                      colorH,
                      outW,
                      outH,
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
            t.azValue = t.az.empty() ? 0.0f : t.az[0];
            t.azUniform =
                std::all_of(t.az.begin(), t.az.end(), [&](float a) { return a == t.azValue; });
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

        // Z-buffer in the output itself: every footprint keeps the nearest surface.
        ZBuffer zb{outDepth, outW, outH};
        FootprintPass pass{nullptr,   nullptr,         nullptr,        nullptr,   nullptr,
                           nullptr,   table->azValue,  table->tx,      table->ty, table->tz,
                           table->fx, table->fy,       table->cx,      table->cy, table->k1,
                           table->k2, float(outW - 1), float(outH - 1)};
        for (int v = 0; v < depthH; ++v) {
            const std::size_t row = std::size_t(v) * depthW;
            pass.d = depth + row;
            pass.ax = table->ax.data() + row;
            pass.ay = table->ay.data() + row;
            pass.az = table->azUniform ? nullptr : table->az.data() + row;
            pass.hx = table->hx.data() + row;
            pass.hy = table->hy.data() + row;
            SplatDepthRow(pass, depthW, zb, table->footprintW, table->footprintH);
        }
        zb.ClearTo(outH);
        ResampleColour(yuyv, colorW, colorH, table->colX.data(), table->colY.data(), outW, outH,
                       outRgb);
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
    auto it =
        std::find_if(fused.begin(), fused.end(), [&](const std::pair<SizeKey, Intrinsics>& f) {
            return f.first == SizeKey{outW, outH};
        });
    if (it != fused.end())
        fused.erase(it);
    fused.emplace_back(SizeKey{outW, outH}, outGeometry);
    if (fused.size() > 8)  // a stream uses one or two output sizes; keep the latest few
        fused.erase(fused.begin());
    return HV_STATUS_OK;
}

}  // namespace hvsim
