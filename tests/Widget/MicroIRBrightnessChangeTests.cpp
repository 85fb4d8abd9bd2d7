// The IR brightness window: its form, and every request a window of its own.
#include "MicroIRBrightnessChange.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QSlider>

// Two windows are built so the loop can check that each one gets its own slider with the same
// orientation, 0..100 range, page step and start value of 0.
TEST(MicroIRBrightnessChangeTest, FormAndIndependentWindows)
{
    MicroIRBrightnessChange first;
    MicroIRBrightnessChange second;
    EXPECT_EQ("MicroIRBrightnessChangeClass", first.objectName());
    EXPECT_EQ("MicroIRBrightnessChange", first.windowTitle());
    EXPECT_EQ(QSize(319, 29), first.size());
    auto* layout = first.findChild<QHBoxLayout*>("horizontalLayout");
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(6, layout->spacing());
    EXPECT_EQ(QMargins(11, 11, 11, 11), layout->contentsMargins());
    for (MicroIRBrightnessChange* window : {&first, &second}) {
        auto* slider = window->findChild<QSlider*>("horizontalSlider");
        ASSERT_NE(nullptr, slider);
        EXPECT_EQ(Qt::Horizontal, slider->orientation());
        EXPECT_EQ(0, slider->minimum());
        EXPECT_EQ(100, slider->maximum());
        EXPECT_EQ(1, slider->pageStep());
        EXPECT_EQ(QSlider::NoTicks, slider->tickPosition());
        EXPECT_EQ(0, slider->value());
    }
    // 40 lies inside the 0..100 range, so setValue keeps it; the second window still reading 0
    // shows that the two windows do not share a slider.
    first.findChild<QSlider*>("horizontalSlider")->setValue(40);
    EXPECT_EQ(0, second.findChild<QSlider*>("horizontalSlider")->value());
}
