// Mechanics every stream view shares: the aspect-fit rectangle, the click mapping through it, the
// readout popup's placement, the 15-sample standard deviation, the frame time-stamp text, the
// colour bar, the info-line texts, image building over packed rows and the photo request.
//
// How a view uses it (the views keep their own members; these functions hold no state)
// - Paint of the image area (GUI thread):
//       const GraphView::FitRect fit = GraphView::ComputeFit(area->size(), imageW, imageH);
//       store fit in m_nOffsetX/m_nOffsetY/m_nFitWidth/m_nFitHeight;
//       { lock m_imageMutex; GraphView::PaintFitted(area, m_pixmap, fit); }
// - Click (mouseDoubleClickEvent): GraphView::IsInsideImage(pos, titleH, barY, fit); when
//   inside, move the popup to GraphView::PlacePopup(...) and show it, else hide it.
// - Each displayed frame: GraphView::MapClickToPixel(m_ptClick, titleH, fit, imageW, imageH,
//   &pixel) (false: no image painted yet, show nothing), then the value label and
//   GraphView::FeedSampleWindow(m_vecDepthWindow, m_ptLastPixel, pixel, value); when it returns
//   true, GraphView::StdDevText(m_vecDepthWindow, &text) gives the deviation text (n >= 3).
// - Frame callback (acquisition thread): GraphView::PixmapFromRgb888 / PixmapFromGray8 build the
//   picture with an explicit row length (packed rows, any width); the pixmap is stored under
//   m_imageMutex and the view emits its queued update signal after unlocking.
// - Time stamp: GraphView::FormatTimeStamp(ms) (thread-safe, local time).
// - Colour bar: GraphView::PaintColorBar(bar) in the bar's paint event, PlaceColorBar on resize.
// - Photo button: GraphView::RequestPhoto(deviceId, mask, "<ViewClass>", this) shows the boxes
//   with the texts translated in the view class's context.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace GraphView {

// The image's rectangle inside its area after aspect fitting (offsets inside the area).
struct FitRect {
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    int height = 0;
    // A zero-sized fit means no image was painted yet: clicks map nothing.
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Letter-boxed, centred fit of an imageW x imageH picture in `area`. With a zero image side the
// whole area is the fit rectangle. Integer divisions truncate toward zero.
FitRect ComputeFit(const QSize& area, int imageW, int imageH);

// Draws `pixmap` scaled (unsmoothed) into `fit` on `area`; nothing for a null pixmap. Call from
// the area's paint event, under the mutex that guards the pixmap.
void PaintFitted(QWidget* area, const QPixmap& pixmap, const FitRect& fit);

// A click at `pos` (view coordinates, title bar included) lies on the image: titleH + offsetY <=
// y < barY - offsetY and offsetX <= x <= offsetX + width (right edge inclusive, bottom edge
// exclusive). Always false for an empty fit.
bool IsInsideImage(const QPoint& pos, int titleH, int barY, const FitRect& fit);

// Where the readout popup goes for a click at `pos` (view coordinates): at the click inside the
// page, flipped to the left when it would cross the page's right edge and above the click when it
// would reach into the bottom bar-height pixels of the page.
QPoint PlacePopup(const QPoint& pos, int titleH, const QSize& popup, const QSize& page, int barH);

// The image pixel under the click `pos` (view coordinates): (pos - title - offset) scaled by
// image size over fit size, truncated toward zero and clamped into the image. False (pixel
// untouched) when the fit is empty or the image has no size.
bool MapClickToPixel(const QPoint& pos, int titleH, const FitRect& fit, int imageW, int imageH,
                     QPoint* pixel);

// The reverse: where image pixel `pixel` lies in view coordinates (title bar included). False
// when the fit is empty or the image has no size.
bool MapPixelToView(const QPoint& pixel, int titleH, const FitRect& fit, int imageW, int imageH,
                    QPoint* pos);

// The click point the RGB-D view and the RGB view of one stream exchange is an image pixel; pixel
// (0, 0) is one like any other. "No pixel" (a click beside the picture, or before the first one)
// is sent as kNoPixel, and a receiver takes any point with a negative coordinate as no pixel.
constexpr QPoint kNoPixel(-1, -1);
inline bool IsNoPixel(const QPoint& point)
{
    return point.x() < 0 || point.y() < 0;
}

// The 16-bit sample at (x, y) of a width x height plane, when inside; `value` untouched otherwise.
bool ReadSample(const void* samples, int width, int height, const QPoint& pixel, int* value);

// Samples kept per pixel for the deviation.
constexpr int kSampleWindow = 15;

// One displayed frame's sample at `pixel`. Same pixel as `lastPixel`: appended (the oldest
// dropped beyond 15) and true is returned. A new pixel: `lastPixel` = pixel, the window emptied,
// false returned (this frame's sample is not kept; the deviation then reads "0.000 mm").
bool FeedSampleWindow(std::vector<int>& window, QPoint& lastPixel, const QPoint& pixel, int value);

// Standard deviation of the window with integer semantics: mean = floor(sum / n), squares summed
// exactly (64-bit), their sum divided by n - 1 in integers before the root. False for n < 3.
bool WindowStdDev(const std::vector<int>& window, double* sd);
// "%1 mm" with 3 decimals of WindowStdDev; false (text untouched) for n < 3.
bool StdDevText(const std::vector<int>& window, QString* text);
// The depth readout of a clicked image pixel: its position, its depth "N mm" and the deviation of
// its sample window ("0.000 mm" while the window restarts). A pixel in row or column 0 shows its
// position only. GUI thread.
void ShowDepthReadout(QLabel* location, QLabel* distance, QLabel* stddev, const QPoint& pixel,
                      int value, std::vector<int>& window, QPoint& lastPixel);

// "--" for 0 or a time local time cannot express; else "YYYY-MM-DD hh:mm:ss.mmm" in local time.
std::string FormatTimeStamp(long long ms);

// Info-line texts: "30.00", "640*480" and the local time as "yyyy/MM/dd/hh:mm:ss".
QString FpsText(int frames);
QString ResolutionText(int width, int height);
QString InfoTimeText();
// One info line: frame rate, resolution and the current time into its three labels.
void FillInfoLine(QLabel* fps, QLabel* resolution, QLabel* time, int frames, int width, int height);
// The info button of a one-line view: shows the line at the bottom of `area` (returns true) or
// hides it (false), with the button's icon. The caller starts or stops its timer.
bool ToggleInfoLine(QWidget* line, const QWidget* area, QAbstractButton* button);
// The pause button: flips `displaying` and shows the icon of what the next click does.
void TogglePause(std::atomic<bool>& displaying, QAbstractButton* button);

// The colour bar: a diagonal gradient blue 0.0, green 0.36, yellow 0.46, red 1.0 drawn from one
// pixel below the top edge. Call from the bar's paint event.
void PaintColorBar(QWidget* bar);
// Bar width 20 at the area's right edge, fit height tall, centred vertically like the image.
void PlaceColorBar(QWidget* bar, const QSize& area, int fitHeight);

// Images over packed rows (no copy): bytes per line 3w and w, so a width that is not a multiple
// of 4 is never sheared or read past the end. The image is valid as long as `data` is.
QImage WrapRgb888(const void* data, int width, int height);
QImage WrapGray8(const void* data, int width, int height);
// Pixmaps made from such images (the pixmap owns its pixels). Any thread where the platform
// allows threaded pixmaps (xcb, offscreen).
QPixmap PixmapFromRgb888(const void* data, int width, int height);
QPixmap PixmapFromGray8(const void* data, int width, int height);

// The photo button: "Currently saving" (Information, "Info") while the device saves; otherwise
// a save request with `mask`, and "Save failed,Please check save folder" (Warning, "Warning")
// when it is refused. Texts are translated in `context` (the view class's name). A started
// request is watched for `view` (SaveRequestWatcher): files that could not be written are shown
// by `view` once the request ends. True when a save request was started. GUI thread.
bool RequestPhoto(int deviceId, uint8_t mask, const char* context, QWidget* view);

}  // namespace GraphView
