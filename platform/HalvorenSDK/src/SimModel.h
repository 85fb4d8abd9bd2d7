// Inner model of the simulated cameras: optics, the rendered scene, the camera-side depth filters
// and the pure computations behind GetDepthColor, GetDepthPointCloud, GetRGBD and Undistort.
//
// The device and streaming layer (SimLibrary and the exports) owns one SimCamera per device and
// calls it from the device's producer thread (rendering, filtering) or from any caller thread (the
// computations). Everything here is free of library locks: a SimCamera guards its own caches.
#pragma once

#include "HalvorenSDK.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsim {

// Resolution code (1..6) to size; false for any other code.
bool ResolutionSize(int code, int* width, int* height);

// RGB888 to YUYV 4:2:2, BT.601 limited range, as a camera encodes it: each pixel pair shares the
// mean of its two chroma values. `width` must be even. cv::cvtColor(COLOR_YUV2RGB_YUYV) gives the
// RGB back within +-2 where both pixels of a pair have the same colour.
void EncodeYuyv(const uint8_t* rgb, int width, int height, uint8_t* yuyv);

// Pinhole intrinsics with radial distortion (Brown model, k1 r^2 + k2 r^4 on normalised coords).
// Pixel centres lie on integer coordinates and the principal point on the image centre,
// cx = (width - 1) / 2, so mirroring and flipping an image are exact symmetries of the camera.
struct Intrinsics {
    int width = 0;
    int height = 0;
    double fx = 0, fy = 0, cx = 0, cy = 0;
    double k1 = 0, k2 = 0;
};

// Fixed optics of one device: depth camera about 70 degrees horizontal, colour about 60, a mild
// barrel distortion and a rigid depth-to-colour transform with a baseline of a few centimetres.
struct CameraOptics {
    double depthHfovDeg = 70.0;
    double colorHfovDeg = 60.0;
    double depthK1 = -0.06, depthK2 = 0.01;
    double colorK1 = -0.03, colorK2 = 0.005;
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // depth -> colour, row-major
    double translation[3] = {-32.0, 0.0, 0.0};         // millimetres
    Intrinsics Depth(int width, int height) const;
    Intrinsics Color(int width, int height) const;
};

struct FilterSetting {
    int type = 0;               // HvFilterType
    std::vector<float> params;  // as SetFilterParam stored them
};

// What the rendering and the filters need of a device's state, copied under the device lock.
struct RenderSettings {
    int measureMin = 0, measureMax = 3000;  // millimetres
    int userMin = 0, userMax = 3000;        // millimetres
    int integrationUs = 1000;
    bool mirror = false;
    bool flip = false;
    bool filterOn = true;
    std::vector<FilterSetting> filters;  // camera chain order
    uint64_t seed = 1;
};

// One device's camera model: renders frames of the analytic scene and runs the computations.
// Render* and ApplyFilters are called from one producer thread at a time; the computations may be
// called from any number of threads at once (caches are guarded inside).
class SimCamera {
public:
    explicit SimCamera(const CameraOptics& optics = CameraOptics());
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    const CameraOptics& Optics() const;

    // Depth (millimetres, 0 = no measurement) and IR amplitude at time `t` seconds; `ir` may be
    // null. Includes noise, flying pixels, the lens distortion, range cut-off, mirror and flip,
    // and the filter chain when settings.filterOn. `frameIndex` seeds the per-frame noise.
    void RenderDepthIr(double t, uint64_t frameIndex, int width, int height,
                       const RenderSettings& settings, uint16_t* depth, uint16_t* ir);
    // Colour image of the same scene as YUYV 4:2:2 (BT.601 limited range), width*height*2 bytes.
    void RenderColorYuyv(double t, uint64_t frameIndex, int width, int height,
                         const RenderSettings& settings, uint8_t* yuyv);
    // Detection boxes of the moving objects in colour-image pixels at time `t`.
    void Detect(double t, int colorWidth, int colorHeight, const RenderSettings& settings,
                AIDetectionList* out);
    // Runs the camera-side filter chain of `settings` over `depth` in place (nothing when
    // settings.filterOn is false). `ir` is the amplitude image of the same frame; the amplitude and
    // IR filters need it and are skipped when it is null. Same thread rule as Render*.
    void ApplyFilters(const RenderSettings& settings, int width, int height, uint16_t* depth,
                      const uint16_t* ir);
    // Forget the time filter's history (stream restarted or resolution changed). Also forgets the
    // output sizes of earlier RGB-D fusions (see Rgbd), so call it whenever the stream restarts or
    // changes type. Any thread.
    void ResetFilterHistory();

    // The computations behind the exports; status as the exports return it. Outputs are untouched
    // when the status is not HV_STATUS_OK.
    //
    // Geometry: the depth and colour images are distorted (as rendered); fusion deprojects depth
    // with undistorted rays and projects into the colour camera with its distortion. Rgbd remembers
    // the camera geometry of each output size it produced (the colour camera scaled to the output
    // for depthToRgb, the depth camera scaled for the reverse), and PointCloud deprojects an image
    // of a remembered size with that geometry, so the cloud of a fused depth image lies in the
    // camera whose pixels it has. Other sizes use the depth camera. `undistort` selects undistorted
    // rays (the exact deprojection of a distorted image) instead of plain pinhole rays.
    // Mirror and flip of the last rendered depth frame are taken into account by the fusion.
    int DepthColor(int userMin, int userMax, int pixelCount, const uint16_t* depth,
                   uint8_t* rgbOut);
    int PointCloud(int width, int height, const uint16_t* depth, XyzPoint* out, bool undistort);
    int Rgbd(int depthW, int depthH, const uint16_t* depth, int colorW, int colorH,
             const uint8_t* yuyv, int outW, int outH, uint16_t* outDepth, uint8_t* outRgb,
             bool depthToRgb);
    // `src` and `dst` are distinct buffers (undistortion cannot run in place).
    int UndistortImage(const uint16_t* src, int width, int height, uint16_t* dst);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace hvsim
