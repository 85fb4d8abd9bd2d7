// Fixture of the main-window tests: a fresh controller on a chosen simulated device table, a
// fresh bus and fresh program-wide values, every dialog answered by a DialogRecorder, and the
// window built on demand.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "CGlobalBroadcast.h"
#include "Control/DeviceControlTestSupport.h"
#include "ControlBar.h"
#include "DialogRecorder.h"
#include "Eventually.h"
#include "GlobalDefine.h"
#include "MainFrame.h"
#include "MicroDeviceCardWidget.h"
#include "ModuleParamSettingWidget.h"
#include "SaveSettingWidget.h"

namespace window_test {

using control_test::CallsOf;
using control_test::MakeDevice;

// Four network and USB cameras of distinct types, in discovery order.
inline std::vector<HvSimDeviceDesc> FourCameras()
{
    return {MakeDevice(101, 1), MakeDevice(102, 5, 0x6401A8C0u),  // 192.168.1.100
            MakeDevice(103, 6, 0x6501A8C0u), MakeDevice(104, 7, 0x6601A8C0u)};
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceControl::ResetForTests();
        HVSim_Reset();
        CGlobalBroadcast::ResetForTests();
        ResetGlobalsForTests();
        ASSERT_TRUE(m_config.isValid());
        DeviceControl::GetInstance()->SetSaveConfigurationDir(m_config.path());
        SaveSettingWidget::SetConfigurationDirForTests(m_config.path());
    }

    void TearDown() override
    {
        // A test cut short while an upload waits inside a held camera call would leave its worker
        // there, to call a controller that is gone: it is let go, and has ended, first.
        HVSim_ClearFaults();
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(kPatienceMs));
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (g_translator) {
            QCoreApplication::removeTranslator(g_translator);
            delete g_translator;
        }
        DeviceControl::ResetForTests();
        HVSim_Reset();
        CGlobalBroadcast::ResetForTests();
        ResetGlobalsForTests();
        SaveSettingWidget::SetConfigurationDirForTests(QString());
    }

    void UseDevices(const std::vector<HvSimDeviceDesc>& devices)
    {
        ASSERT_EQ(0, HVSim_SetDevices(static_cast<int>(devices.size()), devices.data()));
    }

    MainFrame* Window()
    {
        if (!m_window)
            m_window = std::make_unique<MainFrame>();
        return m_window.get();
    }

    // The settings column of the current device; the window builds it after it is shown.
    ModuleParamSettingWidget* Column()
    {
        ModuleParamSettingWidget* column = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (column = Window()->findChild<ModuleParamSettingWidget*>()) != nullptr; },
            kPatienceMs));
        return column;
    }

    // The window's own widget of that name; the settings column reuses form names such as
    // "comboBox", "label" or "tabWidget", so its widgets are skipped.
    template <typename T = QWidget>
    T* Find(const char* name)
    {
        for (T* widget : Window()->findChildren<T*>(QString::fromLatin1(name))) {
            bool inColumn = false;
            for (QWidget* up = widget->parentWidget(); up && !inColumn; up = up->parentWidget())
                inColumn = qstrcmp(up->metaObject()->className(), "ModuleParamSettingWidget") == 0;
            if (!inColumn)
                return widget;
        }
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }

    // Cards the user sees, top to bottom.
    std::vector<MicroDeviceCardWidget*> Cards()
    {
        std::vector<MicroDeviceCardWidget*> cards;
        for (MicroDeviceCardWidget* card : Window()->findChildren<MicroDeviceCardWidget*>()) {
            if (card->isVisible())
                cards.push_back(card);
        }
        std::sort(cards.begin(), cards.end(),
                  [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return cards;
    }

    static QString Text(QWidget* card, const char* label)
    {
        auto* widget = card->findChild<QLabel*>(QString::fromLatin1(label));
        return widget ? widget->text() : QStringLiteral("<none>");
    }

    // Presses refresh and waits until the refresh has ended (cards built, animation hidden).
    void Refresh()
    {
        QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Find<QLabel>("label_loading")->isVisible(); },
                                    kPatienceMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets queued signals (device state) arrive.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Waits, events running, until each device has handed `count` more frame sets to its
    // observers, the open views among them. A counting observer stands beside the views meanwhile
    // (as a depth image observer, which every caller's streams feed anyway).
    static bool AwaitFramesToViews(const std::vector<uint32_t>& ids, int count)
    {
        struct Counter : IFrameDataObserver {
            std::atomic<int> sets{0};
            void OnFrameData(const FrameSet&) override { ++sets; }
        };
        DeviceControl* control = DeviceControl::GetInstance();
        std::vector<std::unique_ptr<Counter>> counters;
        for (uint32_t id : ids) {
            counters.push_back(std::make_unique<Counter>());
            control->RegisterObserver(id, OBSERVER_DEPTH_IMAGE, counters.back().get());
        }
        const bool arrived = QTest::qWaitFor(
            [&] {
                return std::all_of(counters.begin(), counters.end(),
                                   [&](const auto& c) { return c->sets.load() >= count; });
            },
            kPatienceMs);
        for (size_t i = 0; i < ids.size(); ++i)
            control->UnregisterObserver(ids[i], OBSERVER_DEPTH_IMAGE, counters[i].get());
        return arrived;
    }

    std::vector<QString> MessageTexts() const
    {
        std::vector<QString> texts;
        for (const DialogRequest& request : m_dialogs.requests)
            texts.push_back(request.text);
        return texts;
    }

    DialogRecorder m_dialogs;
    QTemporaryDir m_config;
    std::unique_ptr<MainFrame> m_window;
};

}  // namespace window_test
