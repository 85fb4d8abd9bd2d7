// Helpers of the IR, RGB-D and RGB view tests: hand-made frame sets delivered from a worker thread
// as the acquisition task does, a host window for the tiles, and pixel look-ups on grabs.
#pragma once

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "Eventually.h"
#include "GlobalDefine.h"
#include "GraphViewCommon.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace view_test {

// Puts an item of `kind` into `set`: width x height values of T, from value(x, y).
template <typename T>
void SetPlane(FrameSet& set, int kind, int width, int height,
              const std::function<T(int x, int y)>& value)
{
    uint8_t* bytes =
        set.PrepareItem(kind, width, height, size_t(width) * size_t(height) * sizeof(T));
    T* out = reinterpret_cast<T*>(bytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] = value(x, y);
}

struct Rgb {
    uint8_t r, g, b;
};

// An RGB888 plane (3 bytes per pixel, rows packed) from colour(x, y).
inline void SetRgbPlane(FrameSet& set, int kind, int width, int height,
                        const std::function<Rgb(int x, int y)>& colour)
{
    SetPlane<Rgb>(set, kind, width, height, colour);
}

// A pixel colour that tells its position apart (odd widths show any row shear).
inline Rgb PatternColour(int x, int y)
{
    return Rgb{uint8_t(x * 37 + 11), uint8_t(y * 53 + 7), uint8_t((x + y) * 19 + 3)};
}

inline void SetBlock(FrameSet& set, int kind, const void* data, size_t bytes)
{
    std::memcpy(set.PrepareItem(kind, 0, 0, bytes), data, bytes);
}

// Dispatches `set` on a worker thread, as the device's acquisition task does, then delivers the
// queued signals the views emitted.
inline void Deliver(uint32_t id, const FrameSet& set)
{
    std::thread worker([&] { DeviceControl::GetInstance()->Dispatch(id, &set); });
    worker.join();
    QCoreApplication::sendPostedEvents();
}

// The area-pixel centre of image pixel (x, y) in view coordinates (title bar included).
inline QPoint ViewPointOf(int x, int y, const GraphView::FitRect& fit, int imageW, int imageH,
                          int titleH)
{
    return QPoint(fit.offsetX + int((x + 0.5) * fit.width / imageW),
                  titleH + fit.offsetY + int((y + 0.5) * fit.height / imageH));
}

inline void LeftClick(QWidget* view, const QPoint& pos)
{
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pos);
    QCoreApplication::sendPostedEvents();
}

// A fresh controller and globals, a bus, and a shown host window for the tiles.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HVSim_Reset();
        DeviceControl::ResetForTests();
        ResetGlobalsForTests();
        m_host = std::make_unique<QWidget>();
        CGlobalBroadcast::InitInstance(m_host.get());
        m_host->resize(1360, 800);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), kPatienceMs));
    }
    void TearDown() override
    {
        m_host.reset();  // the views detach in their destructors
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CGlobalBroadcast::ResetForTests();
        DeviceControl::ResetForTests();
        HVSim_Reset();
        ResetGlobalsForTests();
    }

    // Lays the tile out at `size` and paints it once, so it has a fit rectangle.
    void Place(QWidget* view, const QSize& size)
    {
        view->setGeometry(QRect(QPoint(0, 0), size));
        view->show();
        view->grab();
    }

    std::unique_ptr<QWidget> m_host;
};

}  // namespace view_test
