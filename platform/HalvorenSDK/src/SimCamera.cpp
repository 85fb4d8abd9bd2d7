// Optics of the simulated cameras and the caches every part of the model shares.
#include "SimCameraImpl.h"
#include "SimFilters.h"
#include "SimScene.h"

#include <cmath>

namespace hvsim {

bool ResolutionSize(int code, int* width, int* height)
{
    // Code n selects row n-1, so code 2 gives 640 x 480.
    static const int sizes[6][2] = {{320, 240},   {640, 480},   {960, 540},
                                    {1920, 1080}, {1600, 1200}, {800, 600}};
    if (code < 1 || code > 6)
        return false;
    // Either output may be null, which lets callers only validate a code.
    if (width)
        *width = sizes[code - 1][0];
    if (height)
        *height = sizes[code - 1][1];
    return true;
}

namespace {
Intrinsics FromFov(int width, int height, double hfovDeg, double k1, double k2)
{
    constexpr double kPi = 3.14159265358979323846;
    Intrinsics in;
    in.width = width;
    in.height = height;
    // Square pixels, with focal length from the horizontal field of view: width 640 and hfov 90°
    // give tan(45°) = 1, so fx = fy = 320.
    in.fx = in.fy = (width / 2.0) / std::tan(hfovDeg * kPi / 360.0);
    // Centre in pixel-centre coordinates: width 640 gives cx = 319.5.
    in.cx = (width - 1) / 2.0;
    in.cy = (height - 1) / 2.0;
    in.k1 = k1;
    in.k2 = k2;
    return in;
}
}  // namespace

Intrinsics CameraOptics::Depth(int width, int height) const
{
    return FromFov(width, height, depthHfovDeg, depthK1, depthK2);
}

Intrinsics CameraOptics::Color(int width, int height) const
{
    return FromFov(width, height, colorHfovDeg, colorK1, colorK2);
}

Intrinsics ScaleIntrinsics(const Intrinsics& in, int outW, int outH)
{
    // Output pixel j samples source coordinate (j + 0.5) * s - 0.5 (centre-aligned).
    const double sx = double(in.width) / outW;
    const double sy = double(in.height) / outH;
    Intrinsics out = in;
    out.width = outW;
    out.height = outH;
    out.fx = in.fx / sx;
    out.fy = in.fy / sy;
    // Keeps the centre aligned: 640 to 320 gives sx = 2, and cx 319.5 maps to (320 / 2) - 0.5 =
    // 159.5.
    out.cx = (in.cx + 0.5) / sx - 0.5;
    out.cy = (in.cy + 0.5) / sy - 0.5;
    return out;
}

void UndistortNormalised(double k1, double k2, double xd, double yd, double* xu, double* yu)
{
    double x = xd, y = yd;
    // Iterates x = xd / f(x) until both coordinates move less than 1e-13, or at most 50 times; the
    // last iterate is returned even without convergence.
    for (int i = 0; i < 50; ++i) {
        const double r2 = x * x + y * y;
        const double f = 1.0 + k1 * r2 + k2 * r2 * r2;
        const double nx = xd / f, ny = yd / f;
        const bool done = std::abs(nx - x) < 1e-13 && std::abs(ny - y) < 1e-13;
        x = nx;
        y = ny;
        if (done)
            break;
    }
    *xu = x;
    *yu = y;
}

SimCamera::Impl::Impl(const CameraOptics& o)
    : optics(o), scene(std::make_unique<SceneState>()), filters(std::make_unique<FilterState>())
{}

SimCamera::Impl::~Impl() = default;

std::shared_ptr<const RayTable> SimCamera::Impl::Rays(const Intrinsics& in, bool undistorted)
{
    // One table is built per distinct intrinsics and flag; up to 8 stay cached.
    return rays.Get(RayKey{in, undistorted}, [&] {
        RayTable t;
        t.width = in.width;
        t.height = in.height;
        t.xy.resize(std::size_t(in.width) * in.height * 2);
        float* p = t.xy.data();
        for (int v = 0; v < in.height; ++v) {
            const double yd = (v - in.cy) / in.fy;
            for (int u = 0; u < in.width; ++u) {
                double x = (u - in.cx) / in.fx, y = yd;
                // Without undistortion the ray is the plain pinhole ray of the pixel.
                if (undistorted)
                    UndistortNormalised(in.k1, in.k2, x, yd, &x, &y);
                *p++ = float(x);
                *p++ = float(y);
            }
        }
        return t;
    });
}

SimCamera::SimCamera(const CameraOptics& optics) : m_impl(std::make_unique<Impl>(optics)) {}

SimCamera::~SimCamera() = default;

const CameraOptics& SimCamera::Optics() const
{
    return m_impl->optics;
}

void SimCamera::ResetFilterHistory()
{
    // The counter bump reaches the producer without a lock; clearing fused makes PointCloud fall
    // back to the plain depth geometry.
    m_impl->filterResetGeneration.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_impl->fusedMutex);
    m_impl->fused.clear();
}

}  // namespace hvsim
