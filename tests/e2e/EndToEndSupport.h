// Fixture of the end-to-end tests: the real main window, shown on an X server (Xvfb with Mesa's
// software OpenGL) with the program's style sheet, driven with mouse and keyboard events on the
// real widgets, on the simulated cameras.
#pragma once

#include "Widget/MainWindowTestSupport.h"
#include "gl/GlTestSupport.h"

#include "ApplyStyleSheet.h"
#include "GraphType.h"
#include "GraphWidgetBase.h"
#include "MicroFoldWidget.h"
#include "ModuleParamSettingWidget.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace e2e {

using window_test::CallsOf;
using window_test::FourCameras;
using window_test::MakeDevice;

class EndToEndTest : public window_test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        PinGlDriver();
        ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        qApp->setStyleSheet(QString());
    }

    // Shows the window at a fixed size (no window manager maximizes it under Xvfb) and waits
    // until it is on the screen.
    MainFrame* ShowWindow()
    {
        Window()->resize(1600, 900);
        Window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window(), kPatienceMs));
        return Window();
    }

    // Makes the device of the card at `index` (top to bottom) current and shows its column.
    void SelectDevice(int index)
    {
        const auto cards = Cards();
        ASSERT_LT(index, static_cast<int>(cards.size()));
        QTest::mouseClick(cards[static_cast<size_t>(index)], Qt::LeftButton, {}, QPoint(20, 60));
        OpenParameterTab();
    }

    // Clicks the "ParamSetting" tab, which fills the column for the current device. The window
    // builds the column a moment after it starts; a click before that fills nothing, so the user
    // here waits for it as a person would.
    void OpenParameterTab()
    {
        ASSERT_NE(nullptr, Column());
        auto* tabs = Find<QTabWidget>("tabWidget");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        Settle();
    }

    // The column's section titled `title` ("Depth Camera", "Filter"...), in whatever language the
    // column shows it, or failing that the section of that object name ("DepthFold": the titles of
    // the parameter sections repeat).
    MicroFoldWidget* Section(const QString& title)
    {
        const QString shown =
            QCoreApplication::translate("ModuleParamSettingWidget", title.toUtf8().constData());
        for (QLabel* label : Column()->findChildren<QLabel*>(QStringLiteral("label_title"))) {
            if (label->text() != shown && label->text() != title)
                continue;
            for (QWidget* up = label->parentWidget(); up; up = up->parentWidget()) {
                if (auto* section = qobject_cast<MicroFoldWidget*>(up))
                    return section;
            }
        }
        auto* named = Column()->findChild<MicroFoldWidget*>(title);
        EXPECT_NE(nullptr, named) << "no section " << title.toStdString();
        return named;
    }

    // The on/off switch in the title bar of the section titled `title`.
    QPushButton* SectionSwitch(const QString& title)
    {
        MicroFoldWidget* section = Section(title);
        return section ? section->findChild<QPushButton*>(QStringLiteral("pBtn_switch")) : nullptr;
    }

    // Brings `widget` into the column's scrolled view, as a user scrolls to it.
    void ScrollTo(QWidget* widget)
    {
        if (auto* area = Column()->findChild<QScrollArea*>(QStringLiteral("scrollArea")))
            area->ensureWidgetVisible(widget, 10, 10);
        Settle();
    }

    // Scrolls to the section's switch and clicks it; the stream call happens inside. Returns once
    // the column has refilled itself from the device.
    void ClickSwitch(const QString& title)
    {
        QPushButton* toggle = SectionSwitch(title);
        ASSERT_NE(nullptr, toggle);
        ASSERT_TRUE(toggle->isEnabled()) << title.toStdString();
        ScrollTo(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        Settle();
        ASSERT_TRUE(AwaitColumnRefilled());
    }

    // The column refills itself from the device once a stream switch has run; a refill that
    // arrives during the switch waits on the column's own timer. Waits until none is pending.
    bool AwaitColumnRefilled()
    {
        return QTest::qWaitFor(
            [&] {
                for (QTimer* timer :
                     Column()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (timer->isActive())
                        return false;
                }
                return true;
            },
            kPatienceMs);
    }

    // Opens a folded section with the fold button of its title bar, as a user reaches a panel
    // inside it.
    void Unfold(MicroFoldWidget* section)
    {
        ASSERT_NE(nullptr, section);
        if (section->isUnfolded())
            return;
        QWidget* bar = section->findChild<QWidget*>(QStringLiteral("widget_title"));
        auto* fold = bar ? bar->findChild<QPushButton*>(QStringLiteral("pBtn_fold")) : nullptr;
        ASSERT_NE(nullptr, fold);
        ScrollTo(fold);
        QTest::mouseClick(fold, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(section->isUnfolded()) << section->objectName().toStdString();
    }

    void Unfold(const QString& title) { Unfold(Section(title)); }

    // The open views of a device (every device for -1), in the order the grid shows them.
    std::vector<GraphWidgetBase*> Views(int deviceId = -1)
    {
        std::vector<GraphWidgetBase*> views;
        for (GraphWidgetBase* view :
             Find<QWidget>("widget_view")->findChildren<GraphWidgetBase*>()) {
            if (deviceId < 0 || view->property("DeviceID").toInt() == deviceId)
                views.push_back(view);
        }
        std::sort(views.begin(), views.end(), [](QWidget* a, QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return views;
    }

    GraphWidgetBase* View(int deviceId, GraphType type)
    {
        for (GraphWidgetBase* view : Views(deviceId)) {
            if (view->property("GraphType").toInt() == type)
                return view;
        }
        return nullptr;
    }

    // What the user sees of a widget, OpenGL content included.
    static QImage Grab(QWidget* widget) { return widget->grab().toImage(); }

    static bool IsUniform(const QImage& image)
    {
        if (image.isNull())
            return true;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != first)
                    return false;
            }
        }
        return true;
    }

    // Waits until what `widget` shows differs from `before`: a new frame reached the screen.
    static bool ChangesFrom(QWidget* widget, const QImage& before, int timeoutMs = kPatienceMs)
    {
        return QTest::qWaitFor([&] { return Grab(widget) != before; }, timeoutMs);
    }

private:
    // Mesa's driver must stay mapped until LeakSanitizer reports (see GlTestSupport.h).
    static void PinGlDriver()
    {
        static bool pinned = false;
        if (pinned)
            return;
        pinned = true;
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.create();
        if (context.create() && context.makeCurrent(&surface)) {
            KeepGlDriverLoaded();
            context.doneCurrent();
        }
    }
};

}  // namespace e2e
