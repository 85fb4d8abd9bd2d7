// The mechanics every stream view shares: fit rectangle, click mapping, popup placement, the
// sample window and its deviation, time-stamp text and images over packed rows.
#include "GraphViewCommon.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <cstdlib>
#include <ctime>
#include <vector>

using GraphView::FitRect;

namespace {

struct FitCase {
    QSize area;
    int imageW, imageH;
    FitRect expected;
};

TEST(GraphViewFit, LetterboxesAndCentres)
{
    const FitCase cases[] = {
        {{600, 400}, 640, 480, {33, 0, 533, 400}},  // wider area: bands left and right
        {{640, 600}, 640, 480, {0, 60, 640, 480}},  // taller area: bands above and below
        {{600, 400}, 0, 480, {0, 0, 600, 400}},     // no image size: the whole area
        {{0, 0}, 640, 480, {0, 0, 0, 0}},           // never painted at a size
        {{1920, 1080}, 1920, 1080, {0, 0, 1920, 1080}},
    };
    for (const FitCase& c : cases) {
        const FitRect fit = GraphView::ComputeFit(c.area, c.imageW, c.imageH);
        EXPECT_EQ(fit.offsetX, c.expected.offsetX) << c.area.width() << "x" << c.area.height();
        EXPECT_EQ(fit.offsetY, c.expected.offsetY);
        EXPECT_EQ(fit.width, c.expected.width);
        EXPECT_EQ(fit.height, c.expected.height);
    }
}

TEST(GraphViewClick, InsideTestHasInclusiveRightAndExclusiveBottomEdges)
{
    const FitRect fit{33, 10, 533, 380};
    const int titleH = 30, barY = 430;  // image rows run from y 40 to 419
    EXPECT_TRUE(GraphView::IsInsideImage({33, 40}, titleH, barY, fit));
    EXPECT_TRUE(GraphView::IsInsideImage({566, 100}, titleH, barY, fit));  // x = offset + width
    EXPECT_FALSE(GraphView::IsInsideImage({567, 100}, titleH, barY, fit));
    EXPECT_FALSE(GraphView::IsInsideImage({32, 100}, titleH, barY, fit));  // left letterbox
    EXPECT_FALSE(GraphView::IsInsideImage({100, 39}, titleH, barY, fit));  // title bar band
    EXPECT_TRUE(GraphView::IsInsideImage({100, 419}, titleH, barY, fit));
    EXPECT_FALSE(GraphView::IsInsideImage({100, 420}, titleH, barY, fit));  // y = barY - offset
    // Before the first paint the fit is empty: nothing is inside, not even the origin.
    EXPECT_FALSE(GraphView::IsInsideImage({0, 0}, 0, 0, FitRect{}));
}

TEST(GraphViewClick, MapsThroughTheFitRectangleAndClamps)
{
    struct Case {
        QPoint click;
        QPoint pixel;
    };
    const FitRect fit{33, 0, 533, 400};  // 640 x 480 image in a 600 x 400 area
    const int titleH = 30;
    const Case cases[] = {
        {{33, 30}, {0, 0}},
        {{566, 430}, {639, 479}},  // right edge line and bottom line clamp to the last pixel
        {{566, 429}, {639, 478}},
        {{299, 230}, {319, 240}},  // (266 * 640/533, 200 * 1.2)
        {{10, 20}, {0, 0}},        // left of the image and in the title bar clamp to 0
        {{700, 900}, {639, 479}},
    };
    for (const Case& c : cases) {
        QPoint pixel(-5, -5);
        ASSERT_TRUE(GraphView::MapClickToPixel(c.click, titleH, fit, 640, 480, &pixel));
        EXPECT_EQ(pixel, c.pixel) << c.click.x() << "," << c.click.y();
    }
    QPoint untouched(7, 8);
    EXPECT_FALSE(GraphView::MapClickToPixel({0, 0}, 0, FitRect{}, 640, 480, &untouched));
    EXPECT_FALSE(GraphView::MapClickToPixel({5, 5}, 0, fit, 0, 0, &untouched));
    EXPECT_EQ(untouched, QPoint(7, 8));
}

TEST(GraphViewClick, PixelToViewLandsOnTheSamePixelInAnotherTileSize)
{
    // A pixel sent from one tile and mapped into a differently sized tile maps back to itself.
    const FitRect small = GraphView::ComputeFit({300, 200}, 1280, 720);
    const FitRect large = GraphView::ComputeFit({1000, 900}, 1280, 720);
    for (const QPoint pixel :
         {QPoint(0, 0), QPoint(640, 360), QPoint(1279, 719), QPoint(17, 700)}) {
        for (const FitRect& fit : {small, large}) {
            QPoint pos;
            ASSERT_TRUE(GraphView::MapPixelToView(pixel, 30, fit, 1280, 720, &pos));
            QPoint back;
            ASSERT_TRUE(GraphView::MapClickToPixel(pos, 30, fit, 1280, 720, &back));
            EXPECT_NEAR(back.x(), pixel.x(), 1280 / fit.width + 1);
            EXPECT_NEAR(back.y(), pixel.y(), 720 / fit.height + 1);
        }
    }
    QPoint pos(3, 4);
    EXPECT_FALSE(GraphView::MapPixelToView({10, 10}, 30, FitRect{}, 1280, 720, &pos));
    EXPECT_FALSE(GraphView::MapPixelToView({10, 10}, 30, large, 0, 0, &pos));
    EXPECT_EQ(pos, QPoint(3, 4));
}

TEST(GraphViewClick, PopupFlipsAwayFromTheRightAndBottomEdges)
{
    const QSize popup(151, 61), page(600, 400);
    const int titleH = 30, barH = 30;
    EXPECT_EQ(GraphView::PlacePopup({100, 130}, titleH, popup, page, barH), QPoint(100, 100));
    EXPECT_EQ(GraphView::PlacePopup({500, 130}, titleH, popup, page, barH), QPoint(349, 100));
    // 340 - 30 + 61 > 400 - 30: opens above the click.
    EXPECT_EQ(GraphView::PlacePopup({100, 340}, titleH, popup, page, barH), QPoint(100, 249));
    EXPECT_EQ(GraphView::PlacePopup({100, 339}, titleH, popup, page, barH), QPoint(100, 309));
}

TEST(GraphViewSamples, ReadsOnlyInsideThePlane)
{
    const std::vector<uint16_t> plane = {1, 2, 3, 4, 5, 65535};  // 3 x 2
    int value = -1;
    EXPECT_TRUE(GraphView::ReadSample(plane.data(), 3, 2, {2, 1}, &value));
    EXPECT_EQ(value, 65535);  // zero-extended
    value = -1;
    EXPECT_FALSE(GraphView::ReadSample(plane.data(), 3, 2, {0, 2}, &value));
    EXPECT_FALSE(GraphView::ReadSample(plane.data(), 3, 2, {-1, 0}, &value));
    EXPECT_FALSE(GraphView::ReadSample(nullptr, 3, 2, {0, 0}, &value));
    EXPECT_EQ(value, -1);
}

TEST(GraphViewSamples, WindowRestartsOnANewPixelAndKeepsFifteen)
{
    std::vector<int> window;
    QPoint last;
    EXPECT_FALSE(GraphView::FeedSampleWindow(window, last, {5, 6}, 100));
    EXPECT_TRUE(window.empty());
    EXPECT_EQ(last, QPoint(5, 6));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(GraphView::FeedSampleWindow(window, last, {5, 6}, i));
    ASSERT_EQ(window.size(), 15u);
    EXPECT_EQ(window.front(), 1);  // the 16th dropped the first
    EXPECT_EQ(window.back(), 15);
    EXPECT_FALSE(GraphView::FeedSampleWindow(window, last, {5, 7}, 3));
    EXPECT_TRUE(window.empty());
}

TEST(GraphViewSamples, StandardDeviationTable)
{
    struct Case {
        std::vector<int> window;
        const char* text;  // null: fewer than 3 samples, no text
    };
    const Case cases[] = {
        {{1000, 1001, 1003}, "1.414 mm"},
        {{1200, 1200, 1200}, "0.000 mm"},
        {{1000, 1003}, nullptr},
        {{}, nullptr},
        // Differences above 46340: the sum of squares leaves 32 bits and stays exact.
        {{0, 65535, 0}, "37836.650 mm"},
        {{65535, 65535, 65535, 65535}, "0.000 mm"},
        {std::vector<int>(15, 65535), "0.000 mm"},
        {{65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535},
         "33842.128 mm"},
    };
    for (const Case& c : cases) {
        QString text = "unchanged";
        const bool shown = GraphView::StdDevText(c.window, &text);
        if (c.text) {
            EXPECT_TRUE(shown);
            EXPECT_EQ(text, QString(c.text)) << c.window.size();
        } else {
            EXPECT_FALSE(shown);
            EXPECT_EQ(text, QString("unchanged"));
        }
    }
}

class GraphViewTimeStamp : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz)
            m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(GraphViewTimeStamp, FormatsLocalTimeWithMilliseconds)
{
    EXPECT_EQ(GraphView::FormatTimeStamp(0), "--");
    EXPECT_EQ(GraphView::FormatTimeStamp(1000000000007LL), "2001-09-09 01:46:40.007");
    EXPECT_EQ(GraphView::FormatTimeStamp(1000000000120LL), "2001-09-09 01:46:40.120");
    EXPECT_EQ(GraphView::FormatTimeStamp(1000), "1970-01-01 00:00:01.000");
}

TEST(GraphViewImages, OddWidthsAreNeitherShearedNorOverread)
{
    // 7 x 3 RGB: rows of 21 bytes, not a multiple of 4. The buffer is exactly the pixel bytes,
    // so reading past the end would show under AddressSanitizer.
    const int w = 7, h = 3;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(10 * x);
            p[1] = uint8_t(50 * y);
            p[2] = uint8_t(x + y);
        }
    const QImage image = GraphView::PixmapFromRgb888(rgb.data(), w, h).toImage();
    ASSERT_EQ(image.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(image.pixel(x, y), qRgb(10 * x, 50 * y, x + y)) << x << "," << y;

    std::vector<uint8_t> gray(size_t(w) * h);
    for (size_t i = 0; i < gray.size(); ++i)
        gray[i] = uint8_t(i * 11);
    const QImage grayImage = GraphView::PixmapFromGray8(gray.data(), w, h).toImage();
    ASSERT_EQ(grayImage.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(qGray(grayImage.pixel(x, y)), (y * w + x) * 11) << x << "," << y;

    EXPECT_TRUE(GraphView::WrapRgb888(nullptr, w, h).isNull());
    EXPECT_TRUE(GraphView::WrapGray8(gray.data(), 0, h).isNull());
}

}  // namespace
