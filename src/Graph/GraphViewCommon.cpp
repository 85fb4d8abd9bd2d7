/*
 * Stateless helpers that the stream views call from their paint, click, frame and button handlers.
 * ComputeFit produces the rectangle that PaintFitted, IsInsideImage, MapClickToPixel and
 * MapPixelToView all read, so a click and the painted picture agree only when every call gets the
 * same fit. The depth readout chain runs ReadSample, then FeedSampleWindow, then WindowStdDev
 * through StdDevText, and ShowDepthReadout drives it for one displayed frame. The image wrappers
 * hand out QImages that borrow the caller's buffer until the pixmap conversion takes its own
 * pixels. RequestPhoto checks the device's saving state before it starts a watched save request.
 */
#include "GraphViewCommon.h"

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "SaveRequestWatcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace GraphView {

FitRect ComputeFit(const QSize& area, int imageW, int imageH)
{
    FitRect fit;
    fit.height = area.height();
    fit.width = area.width();
    // The test height*imageW <= width*imageH means the area is relatively wider than the image, so
    // the height is kept and the width shrinks. For example, area 500x300 with a 640x480 image
    // gives 192000 <= 240000, so width = 300*640/480 = 400, offsetX = 50 and offsetY = 0.
    if (imageW != 0 && imageH != 0) {
        // 64-bit products: a large area times a large image never overflows.
        if (int64_t(fit.height) * imageW <= int64_t(fit.width) * imageH)
            fit.width = static_cast<int>(int64_t(fit.height) * imageW / imageH);
        else
            fit.height = static_cast<int>(int64_t(fit.width) * imageH / imageW);
    }
    // An odd leftover is split with the extra pixel on the right or bottom: an area 501 wide with
    // a fit 400 wide gives offsetX 50.
    fit.offsetY = (area.height() - fit.height) / 2;
    fit.offsetX = (area.width() - fit.width) / 2;
    return fit;
}

void PaintFitted(QWidget* area, const QPixmap& pixmap, const FitRect& fit)
{
    if (pixmap.isNull())
        return;
    QPainter painter(area);
    painter.drawPixmap(QRect(fit.offsetX, fit.offsetY, fit.width, fit.height), pixmap);
}

// The bottom bound barY - offsetY equals titleH + offsetY + height only when barY - titleH is the
// area's height, so the test matches the painted picture under that layout.
bool IsInsideImage(const QPoint& pos, int titleH, int barY, const FitRect& fit)
{
    if (fit.IsEmpty())
        return false;
    return pos.y() < barY - fit.offsetY && pos.y() >= titleH + fit.offsetY &&
           pos.x() >= fit.offsetX && pos.x() <= fit.offsetX + fit.width;
}

// py is made relative to the page by removing the title height. The left flip uses the click x
// unchanged: with a page 640 wide, a popup 120 wide and a click at x 600, 720 > 640 gives px =
// 480.
QPoint PlacePopup(const QPoint& pos, int titleH, const QSize& popup, const QSize& page, int barH)
{
    int px = pos.x();
    int py = pos.y() - titleH;
    if (px + popup.width() > page.width())
        px = pos.x() - popup.width();
    // After the flip the popup's bottom edge sits at the click height.
    if (py + popup.height() > page.height() - barH)
        py = py - popup.height();
    return QPoint(px, py);
}

namespace {

// Truncation toward zero, then clamping into 0..size-1, done on the double so that no value
// outside int's range is ever converted.
int ScaleAndClamp(double v, int size)
{
    if (v >= size)
        return size - 1;
    if (v < 0)
        return 0;
    return static_cast<int>(v);
}

}  // namespace

bool MapClickToPixel(const QPoint& pos, int titleH, const FitRect& fit, int imageW, int imageH,
                     QPoint* pixel)
{
    if (fit.IsEmpty() || imageW <= 0 || imageH <= 0)
        return false;
    const double rx = double(imageW) / fit.width;
    const double ry = double(imageH) / fit.height;
    // With a fit 400 wide at offsetX 50 over a 640-wide image, rx is 1.6. A click at x 250 maps to
    // (250-50)*1.6 = 320, and x 450 (the right edge, which IsInsideImage accepts) gives 640,
    // clamped to 639.
    pixel->setX(ScaleAndClamp((pos.x() - fit.offsetX) * rx, imageW));
    pixel->setY(ScaleAndClamp((pos.y() - titleH - fit.offsetY) * ry, imageH));
    return true;
}

bool MapPixelToView(const QPoint& pixel, int titleH, const FitRect& fit, int imageW, int imageH,
                    QPoint* pos)
{
    if (fit.IsEmpty() || imageW <= 0 || imageH <= 0)
        return false;
    // Pixel 320 with fit width 400 and imageW 640 gives 50 + 320*400/640 = 250. Where the scale is
    // not whole, a round trip can land one pixel off: a click at 251 gives pixel 321, which maps
    // back to 250.
    pos->setX(fit.offsetX + static_cast<int>(int64_t(pixel.x()) * fit.width / imageW));
    pos->setY(titleH + fit.offsetY + static_cast<int>(int64_t(pixel.y()) * fit.height / imageH));
    return true;
}

bool ReadSample(const void* samples, int width, int height, const QPoint& pixel, int* value)
{
    if (!samples || width <= 0 || height <= 0)
        return false;
    // Negative coordinates such as kNoPixel make the index negative, so the call returns false and
    // value is left untouched.
    const int64_t index = int64_t(pixel.y()) * width + pixel.x();
    if (index < 0 || index >= int64_t(width) * height)
        return false;
    *value = static_cast<const uint16_t*>(samples)[index];
    return true;
}

bool FeedSampleWindow(std::vector<int>& window, QPoint& lastPixel, const QPoint& pixel, int value)
{
    // The first frame at a new pixel only resets the window, and collection starts with the
    // second. So WindowStdDev first succeeds on the fourth consecutive frame at one pixel.
    if (pixel != lastPixel) {
        lastPixel = pixel;
        window.clear();
        return false;
    }
    // The window never holds more than kSampleWindow values, so the erase shifts at most 14 of
    // them.
    if (window.size() >= static_cast<size_t>(kSampleWindow))
        window.erase(window.begin());
    window.push_back(value);
    return true;
}

bool WindowStdDev(const std::vector<int>& window, double* sd)
{
    const int64_t n = static_cast<int64_t>(window.size());
    if (n < 3)
        return false;
    int64_t sum = 0;
    for (int s : window)
        sum += s;
    // Samples are 16-bit and never negative, so this is the floor of the true mean.
    const int64_t mean = sum / n;
    // Worked case for the window 100, 101, 103: sum 304, mean 101, squares 1 + 0 + 4 = 5, q = 5 /
    // 2 = 2, sd = sqrt(2) = 1.414.
    int64_t sq = 0;
    for (int s : window) {
        const int64_t d = s - mean;
        sq += d * d;
    }
    const int64_t q = sq / (n - 1);  // the fraction is dropped before the root, as always shown
    *sd = std::sqrt(double(q));
    return true;
}

bool StdDevText(const std::vector<int>& window, QString* text)
{
    double sd = 0.0;
    if (!WindowStdDev(window, &sd))
        return false;
    *text = QStringLiteral("%1 mm").arg(QString::number(sd, 'f', 3));
    return true;
}

std::string FormatTimeStamp(long long ms)
{
    if (ms == 0)
        return "--";
    const long long seconds = ms / 1000;
    const long long rest = ms % 1000;
    // ms is split into whole seconds for time_t and the leftover milliseconds. localtime_r keeps
    // the conversion free of shared static state.
    const time_t t = static_cast<time_t>(seconds);
    struct tm local;
    if (!localtime_r(&t, &local))
        return "--";
    char date[64];
    if (std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "--";
    char text[96];
    // The leftover is padded to three digits, so 1500 ms ends in ".500" and 1005 ms in ".005".
    std::snprintf(text, sizeof text, "%s.%03lld", date, rest);
    return text;
}

QString FpsText(int frames)
{
    // The decimals are fixed text: the frame count is whole, so nothing is rounded.
    return QString::number(frames) + QStringLiteral(".00");
}

QString ResolutionText(int width, int height)
{
    return QString::number(width) + QLatin1Char('*') + QString::number(height);
}

QString InfoTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd/hh:mm:ss"));
}

void PaintColorBar(QWidget* bar)
{
    QPainter painter(bar);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The gradient runs from corner to corner, so a point's colour depends on both its x and its
    // y.
    QLinearGradient gradient(0, 0, bar->width(), bar->height());
    gradient.setColorAt(0.0, Qt::blue);
    gradient.setColorAt(0.36, Qt::green);
    gradient.setColorAt(0.46, Qt::yellow);
    gradient.setColorAt(1.0, Qt::red);
    painter.setBrush(gradient);
    painter.setPen(Qt::transparent);
    // The rectangle starts at y 1 with the bar's full height, so its last row lies outside the
    // widget and is clipped.
    painter.drawRect(QRect(0, 1, bar->width(), bar->height()));
}

void PlaceColorBar(QWidget* bar, const QSize& area, int fitHeight)
{
    constexpr int kBarWidth = 20;
    // The top is (area height - fitHeight) / 2, the same truncated offsetY that ComputeFit gives,
    // so the bar spans exactly the picture's rows.
    bar->setGeometry(area.width() - kBarWidth, (area.height() - fitHeight) / 2, kBarWidth,
                     fitHeight);
}

QImage WrapRgb888(const void* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return QImage();
    // The explicit bytes-per-line matters because without it QImage expects rows aligned to 32
    // bits. A 641-pixel row would then be misread.
    return QImage(static_cast<const uchar*>(data), width, height, 3 * width, QImage::Format_RGB888);
}

QImage WrapGray8(const void* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return QImage();
    return QImage(static_cast<const uchar*>(data), width, height, width, QImage::Format_Grayscale8);
}

QPixmap PixmapFromRgb888(const void* data, int width, int height)
{
    return QPixmap::fromImage(WrapRgb888(data, width, height));
}

QPixmap PixmapFromGray8(const void* data, int width, int height)
{
    return QPixmap::fromImage(WrapGray8(data, width, height));
}

// The photo boxes are translated in the calling view's context, which lupdate cannot follow
// through the parameter; naming the texts here keeps them in regenerated translation sources.
[[maybe_unused]] static const char* const kPhotoTexts[] = {
    QT_TRANSLATE_NOOP("GraphCloudWidget", "Info"),
    QT_TRANSLATE_NOOP("GraphCloudWidget", "Currently saving"),
    QT_TRANSLATE_NOOP("GraphCloudWidget", "Warning"),
    QT_TRANSLATE_NOOP("GraphCloudWidget", "Save failed,Please check save folder"),
    QT_TRANSLATE_NOOP("GraphIRWidget", "Info"),
    QT_TRANSLATE_NOOP("GraphIRWidget", "Currently saving"),
    QT_TRANSLATE_NOOP("GraphIRWidget", "Warning"),
    QT_TRANSLATE_NOOP("GraphIRWidget", "Save failed,Please check save folder"),
    QT_TRANSLATE_NOOP("GraphRGBDWidget", "Info"),
    QT_TRANSLATE_NOOP("GraphRGBDWidget", "Currently saving"),
    QT_TRANSLATE_NOOP("GraphRGBDWidget", "Warning"),
    QT_TRANSLATE_NOOP("GraphRGBDWidget", "Save failed,Please check save folder"),
    QT_TRANSLATE_NOOP("GraphRGBWidget", "Info"),
    QT_TRANSLATE_NOOP("GraphRGBWidget", "Currently saving"),
    QT_TRANSLATE_NOOP("GraphRGBWidget", "Warning"),
    QT_TRANSLATE_NOOP("GraphRGBWidget", "Save failed,Please check save folder"),
};

bool RequestPhoto(int deviceId, uint8_t mask, const char* context, QWidget* view)
{
    DeviceControl* control = DeviceControl::GetInstance();
    // The view's int id is cast once and used for both the saving check and the request.
    const uint32_t id = static_cast<uint32_t>(deviceId);
    if (control->IsSaving(id)) {
        DialogSeam::ShowMessage(QMessageBox::Information,
                                QCoreApplication::translate(context, "Info"),
                                QCoreApplication::translate(context, "Currently saving"));
        return false;
    }
    // Any result other than EC_SUCCESS shows the warning and returns false, with no retry.
    if (SaveRequestWatcher::Start(view, id, mask) != EC_SUCCESS) {
        DialogSeam::ShowMessage(
            QMessageBox::Warning, QCoreApplication::translate(context, "Warning"),
            QCoreApplication::translate(context, "Save failed,Please check save folder"));
        return false;
    }
    return true;
}

void ShowDepthReadout(QLabel* location, QLabel* distance, QLabel* stddev, const QPoint& pixel,
                      int value, std::vector<int>& window, QPoint& lastPixel)
{
    location->setText(QStringLiteral("%1x%2").arg(pixel.x()).arg(pixel.y()));
    // A pixel in row or column 0 leaves the distance and deviation labels as they were and never
    // enters the window, so lastPixel keeps the previous pixel.
    if (pixel.x() < 1 || pixel.y() < 1)
        return;
    distance->setText(QStringLiteral("%1 mm").arg(value));
    if (FeedSampleWindow(window, lastPixel, pixel, value)) {
        QString text;
        if (StdDevText(window, &text))
            stddev->setText(text);
    } else {
        // False means the window was just reset for a new pixel. While it then holds fewer than
        // three samples, StdDevText fails and the label keeps this text.
        stddev->setText(QStringLiteral("0.000 mm"));
    }
}

void FillInfoLine(QLabel* fps, QLabel* resolution, QLabel* time, int frames, int width, int height)
{
    fps->setText(FpsText(frames));
    resolution->setText(ResolutionText(width, height));
    time->setText(InfoTimeText());
}

bool ToggleInfoLine(QWidget* line, const QWidget* area, QAbstractButton* button)
{
    if (line->isHidden()) {
        // The line is shown before it is moved, so its current height places it flush with the
        // area's bottom.
        line->show();
        line->move(0, area->height() - line->height());
        button->setIcon(QIcon(QStringLiteral(":/MainFrame/Image/info_off.png")));
        return true;
    }
    button->setIcon(QIcon(QStringLiteral(":/MainFrame/Image/info_on.png")));
    line->hide();
    return false;
}

void TogglePause(std::atomic<bool>& displaying, QAbstractButton* button)
{
    // pause holds the state before the click: a displaying view becomes paused and gets the play
    // icon.
    const bool pause = displaying.load();
    button->setIcon(QIcon(pause ? QStringLiteral(":/MainFrame/Image/play_on.png")
                                : QStringLiteral(":/MainFrame/Image/play_off.png")));
    displaying = !pause;
}

}  // namespace GraphView
