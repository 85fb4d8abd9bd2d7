// The rendered scene: a back wall at two thirds of the measuring range, a floor, and a box and a
// ball moving slowly in front of them, ray-cast per pixel through the cameras' distorted optics.
// Coordinates are those of the depth camera in millimetres: x right, y down, z forward.
//
// Wall and floor never move, so their images are rendered once per size (and, for colour, per
// orientation) and each frame only redraws the screen rectangles of the two moving objects.
#include "SimScene.h"
#include "SimCameraImpl.h"

#include <cmath>
#include <cstring>

namespace hvsim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Amplitude of a white Lambertian surface at 1 mm per microsecond of integration: the wall
// (reflectivity 0.8) reads about 400 at 2 m with 1000 us, the range the IR view expects.
constexpr double kAmplitudeGain = 2.0e6;
constexpr int32_t kMaxAmplitudeLevel = 4095;

enum Surface : uint8_t { kWall = 1, kFloor = 2, kBox = 3, kBall = 4 };

struct Vec3 {
    double x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(double s, Vec3 a)
{
    return {s * a.x, s * a.y, s * a.z};
}
inline double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Rgb {
    double r, g, b;
};

// Where everything is at time t.
struct Scene {
    double wall = 2000;   // z of the back wall
    double floorY = 400;  // y of the floor
    Vec3 boxCentre{}, boxHalf{};
    double boxCos = 1, boxSin = 0;  // yaw about the vertical axis
    Vec3 ballCentre{};
    double ballRadius = 100;
};

Scene SceneAt(double t, int measureMax)
{
    Scene s;
    const double w = std::max(300.0, std::round(measureMax * 2.0 / 3.0));
    s.wall = w;
    s.floorY = 0.2 * w;
    s.boxHalf = {0.07 * w, 0.06 * w, 0.06 * w};
    s.boxCentre = {0.22 * w * std::sin(2 * kPi * t / 14.0), s.floorY - s.boxHalf.y, 0.65 * w};
    const double yaw = 0.5 * std::sin(2 * kPi * t / 20.0);
    s.boxCos = std::cos(yaw);
    s.boxSin = std::sin(yaw);
    s.ballRadius = 0.065 * w;
    const double bounce = 0.06 * w * std::abs(std::sin(kPi * t / 2.5));
    s.ballCentre = {-0.2 * w * std::cos(2 * kPi * t / 11.0), s.floorY - s.ballRadius - bounce,
                    0.48 * w + 0.08 * w * std::sin(2 * kPi * t / 11.0)};
    return s;
}

struct Hit {
    double t = 1e300;
    Vec3 normal{0, 0, -1};
    Surface surface = kWall;
};

// Wall and floor; every ray hits the wall, since all rays point forward.
Hit HitStatic(const Scene& s, Vec3 o, Vec3 d)
{
    Hit h;
    h.t = (s.wall - o.z) / d.z;
    h.normal = {0, 0, -1};
    h.surface = kWall;
    if (d.y > 0) {
        const double t = (s.floorY - o.y) / d.y;
        if (t > 0 && t < h.t) {
            h.t = t;
            h.normal = {0, -1, 0};
            h.surface = kFloor;
        }
    }
    return h;
}

// Reflectivity and colour of the surface at point p: a wall with a grid of darker joints every
// 400 mm, a chequered floor, a red box and a blue ball.
void Material(const Hit& h, Vec3 p, double* reflectivity, Rgb* colour)
{
    switch (h.surface) {
    case kWall: {
        const double gx = std::abs(std::remainder(p.x, 400.0));
        const double gy = std::abs(std::remainder(p.y, 400.0));
        const bool joint = gx < 8 || gy < 8;
        *reflectivity = joint ? 0.55 : 0.8;
        *colour = joint ? Rgb{150, 146, 138} : Rgb{206, 200, 186};
        break;
    }
    case kFloor: {
        const bool odd = (int(std::floor(p.x / 400.0)) + int(std::floor(p.z / 400.0))) & 1;
        *reflectivity = odd ? 0.55 : 0.4;
        *colour = odd ? Rgb{168, 126, 84} : Rgb{118, 86, 56};
        break;
    }
    case kBox:
        *reflectivity = 0.35;
        *colour = {208, 52, 44};
        break;
    case kBall:
        *reflectivity = 0.9;
        *colour = {46, 112, 224};
        break;
    }
}

double Incidence(const Hit& h, Vec3 d)
{
    return std::max(0.05, -Dot(h.normal, d) / std::sqrt(Dot(d, d)));
}

Rgb Shade(const Hit& h, Vec3 o, Vec3 d)
{
    double reflectivity;
    Rgb c;
    Material(h, o + h.t * d, &reflectivity, &c);
    // Lit from the camera, with some ambient light.
    const double f = 0.3 + 0.7 * Incidence(h, d);
    return {c.r * f, c.g * f, c.b * f};
}

inline uint8_t ToByte(double v)
{
    return uint8_t(std::min(255.0, std::max(0.0, v + 0.5)));
}

// BT.601 limited range. Luma per pixel, chroma of the pair's mean colour.
inline void EncodePair(const uint8_t* a, const uint8_t* b, uint8_t* out)
{
    const auto luma = [](const uint8_t* p) {
        return 16.0 + (65.481 * p[0] + 128.553 * p[1] + 24.966 * p[2]) / 255.0;
    };
    const double r = 0.5 * (a[0] + b[0]), g = 0.5 * (a[1] + b[1]), bl = 0.5 * (a[2] + b[2]);
    out[0] = ToByte(luma(a));
    out[1] = ToByte(128.0 + (-37.797 * r - 74.203 * g + 112.0 * bl) / 255.0);
    out[2] = ToByte(luma(b));
    out[3] = ToByte(128.0 + (112.0 * r - 93.786 * g - 18.214 * bl) / 255.0);
}

struct CameraPose {
    Intrinsics in;
    double r[9];  // camera -> depth frame rotation
    Vec3 origin;  // camera centre in the depth frame
};

CameraPose DepthPose(const CameraOptics& o, int w, int h)
{
    CameraPose p{o.Depth(w, h), {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    return p;
}

// The colour camera sees P_c = R P_d + t, so it sits at -R^T t and looks along R^T.
CameraPose ColorPose(const CameraOptics& o, int w, int h)
{
    CameraPose p;
    p.in = o.Color(w, h);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p.r[i * 3 + j] = o.rotation[j * 3 + i];
    const double* t = o.translation;
    p.origin = {-(p.r[0] * t[0] + p.r[1] * t[1] + p.r[2] * t[2]),
                -(p.r[3] * t[0] + p.r[4] * t[1] + p.r[5] * t[2]),
                -(p.r[6] * t[0] + p.r[7] * t[1] + p.r[8] * t[2])};
    return p;
}

inline Vec3 RayDir(const CameraPose& p, float x, float y)
{
    return {p.r[0] * x + p.r[1] * y + p.r[2], p.r[3] * x + p.r[4] * y + p.r[5],
            p.r[6] * x + p.r[7] * y + p.r[8]};
}

// Pixel position of a scene point in a camera; false behind it.
bool Project(const CameraPose& p, Vec3 point, double* u, double* v)
{
    const Vec3 q = point - p.origin;
    // Inverse rotation: depth frame -> camera.
    const double x = p.r[0] * q.x + p.r[3] * q.y + p.r[6] * q.z;
    const double y = p.r[1] * q.x + p.r[4] * q.y + p.r[7] * q.z;
    const double z = p.r[2] * q.x + p.r[5] * q.y + p.r[8] * q.z;
    if (z <= 1.0)
        return false;
    double xd, yd;
    DistortNormalised(p.in.k1, p.in.k2, x / z, y / z, &xd, &yd);
    *u = p.in.fx * xd + p.in.cx;
    *v = p.in.fy * yd + p.in.cy;
    return true;
}

// Screen rectangle of a set of scene points, widened by a margin for the curvature of straight
// edges under distortion, clipped to the image.
PixelRect Bounds(const CameraPose& p, const std::vector<Vec3>& pts, int margin)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Vec3& q : pts) {
        double u, v;
        if (!Project(p, q, &u, &v))
            continue;
        x0 = std::min(x0, u);
        y0 = std::min(y0, v);
        x1 = std::max(x1, u);
        y1 = std::max(y1, v);
    }
    PixelRect r;
    if (x0 > x1)
        return r;
    const int w = p.in.width, h = p.in.height;
    r.x0 = int(std::max(0.0, std::floor(x0) - margin));
    r.y0 = int(std::max(0.0, std::floor(y0) - margin));
    r.x1 = int(std::min(double(w), std::ceil(x1) + 1 + margin));
    r.y1 = int(std::min(double(h), std::ceil(y1) + 1 + margin));
    return r;
}

std::vector<Vec3> BoxPoints(const Scene& s)
{
    std::vector<Vec3> pts;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            for (int k = -2; k <= 2; ++k) {
                if (std::abs(i) != 2 && std::abs(j) != 2 && std::abs(k) != 2)
                    continue;  // surface samples only
                const double lx = s.boxHalf.x * i / 2, ly = s.boxHalf.y * j / 2,
                             lz = s.boxHalf.z * k / 2;
                pts.push_back(s.boxCentre + Vec3{s.boxCos * lx + s.boxSin * lz, ly,
                                                 -s.boxSin * lx + s.boxCos * lz});
            }
    return pts;
}

std::vector<Vec3> BallPoints(const Scene& s)
{
    std::vector<Vec3> pts;
    for (int i = 0; i < 12; ++i) {
        const double th = kPi * (i + 0.5) / 12;
        for (int j = 0; j < 24; ++j) {
            const double ph = 2 * kPi * j / 24;
            // Slightly outside the sphere so the sampled outline encloses the true one.
            const double r = s.ballRadius * 1.02;
            pts.push_back(s.ballCentre + Vec3{r * std::sin(th) * std::cos(ph), r * std::cos(th),
                                              r * std::sin(th) * std::sin(ph)});
        }
    }
    return pts;
}

PixelRect Oriented(PixelRect r, int w, int h, bool mirror, bool flip)
{
    if (r.Empty())
        return r;
    if (mirror)
        r = {w - r.x1, r.y0, w - r.x0, r.y1};
    if (flip)
        r = {r.x0, h - r.y1, r.x1, h - r.y0};
    return r;
}

// A counter-based hash: the noise and the flying pixels of a frame depend only on the seed and
// the frame index.
inline uint64_t Mix64(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void BuildDepthBackground(const Scene& s, const CameraPose& pose, const RayTable& rays,
                          DepthBackground* bg)
{
    const int w = pose.in.width, h = pose.in.height;
    const std::size_t n = std::size_t(w) * h;
    bg->width = w;
    bg->height = h;
    bg->wallMm = int(s.wall);
    bg->z.assign(n, 0.f);
    bg->amp.assign(n, 0.f);
    bg->sigma.assign(n, 0.f);
    bg->ampSigma.assign(n, 0.f);
    bg->surface.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 d = RayDir(pose, rays.xy[2 * i], rays.xy[2 * i + 1]);
        const Hit hit = HitStatic(s, pose.origin, d);
        double refl;
        Rgb c;
        Material(hit, pose.origin + hit.t * d, &refl, &c);
        const double range = hit.t * std::sqrt(Dot(d, d));
        bg->z[i] = float(hit.t * d.z);
        bg->amp[i] = float(kAmplitudeGain * refl * Incidence(hit, d) / (range * range));
        // Depth noise grows with the square of the distance and falls with the returned light.
        bg->sigma[i] = float(3.0 * (range / 1500.0) * (range / 1500.0) * std::sqrt(0.8 / refl));
        bg->ampSigma[i] = float(0.7 * std::sqrt(double(bg->amp[i])));
        bg->surface[i] = hit.surface;
    }
}

constexpr unsigned kTestBall = 1, kTestBox = 2;

inline bool Inside(const PixelRect& r, int x, int y)
{
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// Ray caster of the two moving objects in single precision, for the per-frame passes of both
// cameras: everything that does not depend on the ray is prepared once per frame.
class ObjectCaster {
public:
    ObjectCaster(const Scene& s, const CameraPose& pose)
    {
        for (int k = 0; k < 9; ++k)
            m_r[k] = float(pose.r[k]);
        const Vec3 oc = pose.origin - s.ballCentre;
        m_oc[0] = float(oc.x);
        m_oc[1] = float(oc.y);
        m_oc[2] = float(oc.z);
        m_ocLen = float(Dot(oc, oc) - s.ballRadius * s.ballRadius);
        m_invRadius = float(1.0 / s.ballRadius);
        const Vec3 p = pose.origin - s.boxCentre;
        m_cos = float(s.boxCos);
        m_sin = float(s.boxSin);
        m_lo[0] = float(s.boxCos * p.x - s.boxSin * p.z);
        m_lo[1] = float(p.y);
        m_lo[2] = float(s.boxSin * p.x + s.boxCos * p.z);
        m_half[0] = float(s.boxHalf.x);
        m_half[1] = float(s.boxHalf.y);
        m_half[2] = float(s.boxHalf.z);
        double refl;
        Rgb c;
        Hit h;
        h.surface = kBox;
        Material(h, {}, &refl, &c);
        m_boxRgb[0] = float(c.r);
        m_boxRgb[1] = float(c.g);
        m_boxRgb[2] = float(c.b);
        boxReflectivity = float(refl);
        h.surface = kBall;
        Material(h, {}, &refl, &c);
        ballReflectivity = float(refl);
        m_ballRgb[0] = float(c.r);
        m_ballRgb[1] = float(c.g);
        m_ballRgb[2] = float(c.b);
    }

    // Ray direction of normalised camera ray (x, y) in the scene.
    void Direction(float x, float y, float d[3]) const
    {
        d[0] = m_r[0] * x + m_r[1] * y + m_r[2];
        d[1] = m_r[3] * x + m_r[4] * y + m_r[5];
        d[2] = m_r[6] * x + m_r[7] * y + m_r[8];
    }

    // Nearest object along d: ray parameter, unit normal and which object; false when it misses
    // both. A ray outside an object's screen rectangle cannot hit it, so the caller leaves that
    // object's test out (`objects`: kTestBall | kTestBox).
    bool Trace(const float d[3], float* tHit, float n[3], Surface* surface,
               unsigned objects = kTestBall | kTestBox) const
    {
        const float a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        float best = 3.0e38f;
        bool hit = false;
        // Ball.
        const float b = m_oc[0] * d[0] + m_oc[1] * d[1] + m_oc[2] * d[2];
        const float disc = b * b - a * m_ocLen;
        if ((objects & kTestBall) && disc > 0) {
            const float t = (-b - std::sqrt(disc)) / a;
            if (t > 0) {
                best = t;
                for (int k = 0; k < 3; ++k)
                    n[k] = (m_oc[k] + t * d[k]) * m_invRadius;
                *surface = kBall;
                hit = true;
            }
        }
        if (!(objects & kTestBox)) {
            *tHit = best;
            return hit;
        }
        // Box: slab test in its own frame.
        const float ld[3] = {m_cos * d[0] - m_sin * d[2], d[1], m_sin * d[0] + m_cos * d[2]};
        float tmin = -3.0e38f, tmax = 3.0e38f;
        int axis = 0;
        for (int k = 0; k < 3; ++k) {
            const float inv = 1.0f / ld[k];
            float t1 = (-m_half[k] - m_lo[k]) * inv, t2 = (m_half[k] - m_lo[k]) * inv;
            if (t1 > t2)
                std::swap(t1, t2);
            if (t1 > tmin) {
                tmin = t1;
                axis = k;
            }
            tmax = std::min(tmax, t2);
        }
        if (tmin <= tmax && tmin > 0 && tmin < best) {
            best = tmin;
            float ln[3] = {0, 0, 0};
            ln[axis] = ld[axis] > 0 ? -1.f : 1.f;
            n[0] = m_cos * ln[0] + m_sin * ln[2];
            n[1] = ln[1];
            n[2] = -m_sin * ln[0] + m_cos * ln[2];
            *surface = kBox;
            hit = true;
        }
        *tHit = best;
        return hit;
    }

    // The YUYV pair of the object seen along normalised ray (x, y); false when it misses both.
    bool Cast(float x, float y, uint8_t* pair, unsigned objects) const
    {
        float d[3], n[3], t;
        Surface surface;
        Direction(x, y, d);
        if (!Trace(d, &t, n, &surface, objects))
            return false;
        const float a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const float* albedo = surface == kBall ? m_ballRgb : m_boxRgb;
        const float cosine =
            std::max(0.05f, -(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / std::sqrt(a));
        // The same BT.601 encoding as EncodePair, in single precision, for one colour.
        const float f = 0.3f + 0.7f * cosine;
        // Rounded to whole RGB levels first, as the background is (all values are positive).
        const float cr = float(int(albedo[0] * f + 0.5f)), cg = float(int(albedo[1] * f + 0.5f)),
                    cb = float(int(albedo[2] * f + 0.5f));
        const auto byte = [](float v) { return uint8_t(std::min(255.f, std::max(0.f, v + 0.5f))); };
        const uint8_t luma = byte(16.f + (65.481f * cr + 128.553f * cg + 24.966f * cb) / 255.f);
        pair[0] = pair[2] = luma;
        pair[1] = byte(128.f + (-37.797f * cr - 74.203f * cg + 112.0f * cb) / 255.f);
        pair[3] = byte(128.f + (112.0f * cr - 93.786f * cg - 18.214f * cb) / 255.f);
        return true;
    }

    float boxReflectivity = 0, ballReflectivity = 0;

private:
    float m_r[9];
    float m_oc[3], m_ocLen, m_invRadius;
    float m_cos, m_sin, m_lo[3], m_half[3];
    float m_boxRgb[3], m_ballRgb[3];
};

}  // namespace

void EncodeYuyv(const uint8_t* rgb, int width, int height, uint8_t* yuyv)
{
    if (!rgb || !yuyv || width <= 0 || height <= 0 || (width & 1))
        return;
    const std::size_t pairs = std::size_t(width) * height / 2;
    for (std::size_t i = 0; i < pairs; ++i)
        EncodePair(rgb + 6 * i, rgb + 6 * i + 3, yuyv + 4 * i);
}

void SimCamera::RenderDepthIr(double t, uint64_t frameIndex, int width, int height,
                              const RenderSettings& settings, uint16_t* depth, uint16_t* ir)
{
    if (!ValidSize(width, height) || !depth)
        return;
    Impl& m = *m_impl;
    SceneState& st = *m.scene;
    const Scene scene = SceneAt(t, settings.measureMax);
    const CameraPose pose = DepthPose(m.optics, width, height);
    const std::shared_ptr<const RayTable> rays = m.Rays(pose.in, true);
    const std::size_t n = std::size_t(width) * height;

    DepthBackground& bg = st.depthBg;
    if (bg.width != width || bg.height != height || bg.wallMm != int(scene.wall)) {
        BuildDepthBackground(scene, pose, *rays, &bg);
        st.z = bg.z;
        st.amp = bg.amp;
        st.sigma = bg.sigma;
        st.ampSigma = bg.ampSigma;
        st.surface = bg.surface;
        st.dirty = PixelRect();
    }
    // Undo the previous frame's objects.
    for (int y = st.dirty.y0; y < st.dirty.y1; ++y) {
        const std::size_t a = std::size_t(y) * width + st.dirty.x0;
        const std::size_t len = std::size_t(st.dirty.x1 - st.dirty.x0);
        std::memcpy(&st.z[a], &bg.z[a], len * sizeof(float));
        std::memcpy(&st.amp[a], &bg.amp[a], len * sizeof(float));
        std::memcpy(&st.sigma[a], &bg.sigma[a], len * sizeof(float));
        std::memcpy(&st.ampSigma[a], &bg.ampSigma[a], len * sizeof(float));
        std::memcpy(&st.surface[a], &bg.surface[a], len);
    }

    // Draw the moving objects over it.
    const ObjectCaster caster(scene, pose);
    const PixelRect rects[2] = {Bounds(pose, BoxPoints(scene), 2),
                                Bounds(pose, BallPoints(scene), 2)};
    PixelRect all;
    bool any = false;
    for (const PixelRect& r : rects) {
        if (r.Empty())
            continue;
        all = any ? PixelRect{std::min(all.x0, r.x0), std::min(all.y0, r.y0),
                              std::max(all.x1, r.x1), std::max(all.y1, r.y1)}
                  : r;
        any = true;
        // Objects are always nearer than the wall and above the floor, so a hit replaces the
        // background outright. A pixel of both rectangles is cast once, with the box's; each
        // ray tests only the objects whose rectangles hold it.
        const bool second = &r == &rects[1];
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x) {
                const bool inBox = Inside(rects[0], x, y), inBall = Inside(rects[1], x, y);
                if (second && inBox)
                    continue;
                const std::size_t i = std::size_t(y) * width + x;
                float d[3], n[3], t;
                Surface surface;
                caster.Direction(rays->xy[2 * i], rays->xy[2 * i + 1], d);
                if (!caster.Trace(d, &t, n, &surface,
                                  (inBall ? kTestBall : 0u) | (inBox ? kTestBox : 0u)))
                    continue;
                const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                const float range2 = t * t * len2;
                const float refl =
                    surface == kBall ? caster.ballReflectivity : caster.boxReflectivity;
                const float cosine =
                    std::max(0.05f, -(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / std::sqrt(len2));
                st.z[i] = t * d[2];
                st.amp[i] = float(kAmplitudeGain) * refl * cosine / range2;
                st.sigma[i] = 3.0f * (range2 / (1500.0f * 1500.0f)) * std::sqrt(0.8f / refl);
                st.ampSigma[i] = 0.7f * std::sqrt(st.amp[i]);
                st.surface[i] = surface;
            }
        }
    }

    // Flying pixels: where a pixel straddles an object's outline its return mixes both surfaces,
    // so about half of the pixels on the far side of an outline read a depth in between.
    const uint64_t frameSeed = Mix64(settings.seed * 0x9E3779B97F4A7C15ULL + frameIndex + 1);
    st.flying.clear();
    if (any) {
        const int x0 = std::max(0, all.x0 - 1), x1 = std::min(width, all.x1 + 1);
        const int y0 = std::max(0, all.y0 - 1), y1 = std::min(height, all.y1 + 1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t(y) * width + x;
                const std::size_t nb[2] = {x + 1 < x1 ? i + 1 : i, y + 1 < y1 ? i + width : i};
                for (const std::size_t j : nb) {
                    if (j == i || st.surface[i] == st.surface[j] ||
                        std::abs(st.z[i] - st.z[j]) < 0.05f * st.z[i])
                        continue;
                    const std::size_t far = st.z[i] > st.z[j] ? i : j;
                    const std::size_t near = far == i ? j : i;
                    const uint64_t hsh = Mix64(frameSeed ^ (far * 0xD1B54A32D192ED03ULL));
                    if ((hsh & 1) == 0)
                        continue;
                    const float a = 0.15f + 0.7f * float((hsh >> 8) & 0xFFFF) / 65535.0f;
                    st.flying.emplace_back(uint32_t(far),
                                           st.z[near] + a * (st.z[far] - st.z[near]));
                }
            }
        }
        for (const auto& f : st.flying)
            st.z[f.first] = f.second;
        st.dirty = {x0, y0, x1, y1};
    } else {
        st.dirty = PixelRect();
    }

    // Noise, amplitude, range gate and orientation, in one pass over the frame.
    uint16_t* irOut = ir;
    if (!irOut) {
        st.irScratch.resize(n);
        irOut = st.irScratch.data();
    }
    const float integ = float(std::max(1, settings.integrationUs));
    const float noiseScale = std::sqrt(1000.0f / integ);
    const float ampNoiseScale = std::sqrt(integ);
    const float lo = float(std::max({1, settings.measureMin, settings.userMin}));
    const float hi = float(std::min({65535, settings.measureMax, settings.userMax}));
    constexpr std::size_t kGaussMask = (std::size_t(1) << 20) - 1;
    if (st.gauss.size() < kGaussMask + 1 + std::size_t(width) || st.gaussSeed != settings.seed) {
        // Box-Muller on the hash of the seed and the index.
        st.gauss.resize(kGaussMask + 1 + kMaxImageSide);
        for (std::size_t k = 0; k < st.gauss.size(); k += 2) {
            const uint64_t hsh = Mix64(settings.seed * 0xA24BAED4963EE407ULL + k);
            const double u1 = (double(hsh >> 40) + 0.5) / double(1 << 24);
            const double u2 = double((hsh >> 8) & 0xFFFFFF) / double(1 << 24);
            const double r = std::sqrt(-2.0 * std::log(u1));
            st.gauss[k] = float(r * std::cos(2 * kPi * u2));
            if (k + 1 < st.gauss.size())
                st.gauss[k + 1] = float(r * std::sin(2 * kPi * u2));
        }
        st.gaussSeed = settings.seed;
    }
    const uint64_t offsets = Mix64(frameSeed ^ 0x5851F42D4C957F2DULL);
    std::vector<uint16_t>& rowD = st.rowDepth;
    std::vector<uint16_t>& rowI = st.rowIr;
    rowD.resize(width);
    rowI.resize(width);
    for (int y = 0; y < height; ++y) {
        const std::size_t base = std::size_t(y) * width;
        const float* __restrict g1 = &st.gauss[(base + (offsets & kGaussMask)) & kGaussMask];
        const float* __restrict g2 = &st.gauss[(base + (offsets >> 32)) & kGaussMask];
        const float* __restrict z = &st.z[base];
        const float* __restrict sigma = &st.sigma[base];
        const float* __restrict amp = &st.amp[base];
        const float* __restrict ampSigma = &st.ampSigma[base];
        uint16_t* __restrict d = rowD.data();
        uint16_t* __restrict a = rowI.data();
        // Every value is rounded and then selected or clamped in integers, with no branch and no
        // float comparison to speculate, so that the loop vectorises. The values stay far inside
        // the int32 range, and rounding before the clamp gives what clamping first would.
        for (int x = 0; x < width; ++x) {
            const float zn = z[x] + sigma[x] * noiseScale * g1[x];
            const float an = amp[x] * integ + ampSigma[x] * ampNoiseScale * g2[x];
            const int32_t keep = int32_t(zn >= lo) & int32_t(zn <= hi);
            d[x] = uint16_t(int32_t(zn + 0.5f) & -keep);
            a[x] = uint16_t(std::min(kMaxAmplitudeLevel, std::max(0, int32_t(an + 0.5f))));
        }
        const int oy = settings.flip ? height - 1 - y : y;
        uint16_t* drow = depth + std::size_t(oy) * width;
        uint16_t* irow = irOut + std::size_t(oy) * width;
        if (settings.mirror) {
            std::reverse_copy(rowD.begin(), rowD.end(), drow);
            std::reverse_copy(rowI.begin(), rowI.end(), irow);
        } else {
            std::memcpy(drow, rowD.data(), std::size_t(width) * 2);
            std::memcpy(irow, rowI.data(), std::size_t(width) * 2);
        }
    }

    m.mirror.store(settings.mirror, std::memory_order_relaxed);
    m.flip.store(settings.flip, std::memory_order_relaxed);
    ApplyFilters(settings, width, height, depth, irOut);
}

void SimCamera::RenderColorYuyv(double t, uint64_t frameIndex, int width, int height,
                                const RenderSettings& settings, uint8_t* yuyv)
{
    if (!ValidSize(width, height) || (width & 1) || !yuyv)
        return;
    Impl& m = *m_impl;
    ColorBackground& bg = m.scene->colorBg;
    const Scene scene = SceneAt(t, settings.measureMax);
    const CameraPose pose = ColorPose(m.optics, width, height);
    const std::shared_ptr<const RayTable> rays = m.Rays(pose.in, true);
    const bool mirror = settings.mirror, flip = settings.flip;
    const auto source = [&](int x, int y) {
        return std::size_t(flip ? height - 1 - y : y) * width + (mirror ? width - 1 - x : x);
    };

    if (bg.width != width || bg.height != height || bg.wallMm != int(scene.wall) ||
        bg.mirror != mirror || bg.flip != flip) {
        bg.width = width;
        bg.height = height;
        bg.wallMm = int(scene.wall);
        bg.mirror = mirror;
        bg.flip = flip;
        std::vector<uint8_t> rgb(std::size_t(width) * height * 3);
        bg.yuyv.resize(std::size_t(width) * height * 2);
        // A test-card border of colour bars frames the picture.
        static const uint8_t bars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235},
                                           {16, 235, 16},   {235, 16, 235}, {235, 16, 16},
                                           {16, 16, 235},   {16, 16, 16}};
        const int border = std::max(4, height / 40) & ~1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
                // The card belongs to the picture, so mirror and flip turn it too.
                const int sx = mirror ? width - 1 - x : x, sy = flip ? height - 1 - y : y;
                if (sx < border || sx >= width - border || sy < border || sy >= height - border) {
                    const bool horizontal = sy < border || sy >= height - border;
                    // Bars start at even columns, so each YUYV pair stays inside one bar.
                    std::memcpy(p, bars[horizontal ? (sx & ~1) * 8 / width : sy * 8 / height], 3);
                    continue;
                }
                const std::size_t i = source(x, y);
                const Vec3 d = RayDir(pose, rays->xy[2 * i], rays->xy[2 * i + 1]);
                const Rgb c = Shade(HitStatic(scene, pose.origin, d), pose.origin, d);
                p[0] = ToByte(c.r);
                p[1] = ToByte(c.g);
                p[2] = ToByte(c.b);
            }
        }
        EncodeYuyv(rgb.data(), width, height, bg.yuyv.data());
    }
    std::memcpy(yuyv, bg.yuyv.data(), bg.yuyv.size());

    // The moving objects, sampled once per block of 2 x 2 pixels (2 x 1 below 720 rows): one YUYV
    // pair shares its chroma anyway, and at these sizes the blocks do not show, while the ray
    // casts, the bulk of a colour frame's cost, drop fourfold. Blocks are aligned in the unturned
    // image so that mirror and flip turn the very same picture.
    const int blockH = (height >= 720 && height % 2 == 0) ? 2 : 1;
    const ObjectCaster caster(scene, pose);
    const PixelRect rects[2] = {Bounds(pose, BoxPoints(scene), 2),
                                Bounds(pose, BallPoints(scene), 2)};
    for (int k = 0; k < 2; ++k) {
        PixelRect r = rects[k];
        if (r.Empty())
            continue;
        // Skip what the first rectangle already covered.
        const PixelRect& done = rects[0];
        r.x0 &= ~1;
        r.y0 -= r.y0 % blockH;
        for (int sy = r.y0; sy < r.y1; sy += blockH) {
            const int oy = flip ? height - blockH - sy : sy;
            for (int sx = r.x0; sx < r.x1; sx += 2) {
                if (k == 1 && !done.Empty() && sx >= (done.x0 & ~1) && sx < done.x1 &&
                    sy >= done.y0 - done.y0 % blockH && sy < done.y1)
                    continue;
                const std::size_t i = std::size_t(sy) * width + sx;
                const unsigned objects = (Inside(rects[1], sx, sy) ? kTestBall : 0u) |
                                         (Inside(rects[0], sx, sy) ? kTestBox : 0u);
                uint8_t pair[4];
                if (!caster.Cast(rays->xy[2 * i], rays->xy[2 * i + 1], pair, objects))
                    continue;
                const int ox = mirror ? width - 2 - sx : sx;
                for (int b = 0; b < blockH; ++b)
                    std::memcpy(yuyv + (std::size_t(oy + b) * width + ox) * 2, pair, 4);
            }
        }
    }
    (void)frameIndex;
}

void SimCamera::Detect(double t, int colorWidth, int colorHeight, const RenderSettings& settings,
                       AIDetectionList* out)
{
    if (!out)
        return;
    std::memset(out, 0, sizeof(*out));
    if (!ValidSize(colorWidth, colorHeight))
        return;
    const Scene scene = SceneAt(t, settings.measureMax);
    const CameraPose pose = ColorPose(m_impl->optics, colorWidth, colorHeight);
    const struct {
        const char* label;
        PixelRect rect;
    } objects[2] = {{"box", Bounds(pose, BoxPoints(scene), 0)},
                    {"ball", Bounds(pose, BallPoints(scene), 0)}};
    for (const auto& o : objects) {
        const PixelRect r =
            Oriented(o.rect, colorWidth, colorHeight, settings.mirror, settings.flip);
        if (r.x1 - r.x0 < 2 || r.y1 - r.y0 < 2)
            continue;
        AIDetectionBox& b = out->boxes[out->count++];
        std::strncpy(b.label, o.label, sizeof(b.label) - 1);
        b.x1 = r.x0;
        b.x2 = r.x1 - 1;
        b.y1 = r.y0;
        b.y2 = r.y1 - 1;
    }
}

}  // namespace hvsim
