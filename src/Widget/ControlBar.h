// ControlBar: the device list panel, the left column of the main window, with two tabs.
//
// Tab "DeviceList": a scrollable column of device cards above the refresh button. Tab
// "ParamSetting": the settings column of the current device, created 500 ms after the panel.
//
// Source files, by concern:
//   ControlBar.cpp          construction, the parameter tab, language change, destruction
//   ControlBar_Refresh.cpp  refresh, discovery, the open-all task, the cards, device removal
//
// Threads
// - GUI thread: everything except the two tasks below.
// - the discovery task runs DeviceControl::FindDevice into m_vecDeviceInfo while the GUI thread
//   waits for it and touches nothing;
// - the open-all task (Qt's global pool) opens a copy of the list; it touches no member. Its end
//   reaches the GUI thread through a future watcher; the destructor waits for it.
// m_bRefreshing is set and cleared on the GUI thread only: it is cleared at the end of building
// the cards (or by the timer after a failed discovery), so a refresh press can never build a
// second set of cards for a list still being opened.
//
// Lifetimes: the panel is the Qt parent of the process-wide event bus (it creates it), of the
// settings column, of the cards and of the loading animation. Cards taken out of the list are
// destroyed later, never while a firmware upload started from them runs. The destructor closes
// every listed device; the main window has stopped every stream and detached every view before.
#pragma once

#include "DeviceParam.h"

#include <QFuture>
#include <QList>
#include <QWidget>

#include <atomic>
#include <vector>

class MicroDeviceCardWidget;
class ModuleParamSettingWidget;
class QLabel;
class QMovie;

namespace Ui {
class ControlBarClass;
}

class ControlBar : public QWidget {
    Q_OBJECT
public:
    explicit ControlBar(QWidget* parent = nullptr);
    ~ControlBar() override;

signals:
    void sig_update_param_widget(DeviceParam devParam);
    void sig_change_save_fold_visible(DeviceParam devParam);
    void sig_change_language(int index);
    void sig_forbid_retrainslate(bool forbid);

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void on_pBtn_refresh_device_clicked();
    void slot_set_device_card_state(int nDeviceId);
    void slot_change_device_param_setting(int index);
    void slot_open_all_device();
    void slot_show_device_cards();
    void slot_update_device_param();
    void slot_update_device_list(int nDeviceId, bool bDeviceState);

private:
    static void OpenDeviceList(std::vector<DeviceInfo> list);
    static void CloseDeviceList(const std::vector<DeviceInfo>& list);
    static void PrintOpenDeviceResult(int result, uint32_t nDeviceId);
    void ClearDeviceCards();
    void SetDevParamChildWidgetVisible(bool visible);
    void InitParamSettingWidget();
    bool IsFirmwareUploadRunning() const;

    Ui::ControlBarClass* ui;
    std::vector<DeviceInfo> m_vecDeviceInfo;
    QList<MicroDeviceCardWidget*> m_listDeviceCards;
    int m_nCurrentDeviceId = -1;
    ModuleParamSettingWidget* m_pModuleParamSettingWidget = nullptr;
    QMovie* m_pLoadingMovie = nullptr;
    QLabel* m_pLoadingLabel = nullptr;
    int m_nRefreshTimerId = 0;
    std::atomic<bool> m_bRefreshing{false};
    QFuture<void> m_openFuture;  // the open-all task of the last refresh
};
