// ModuleParamSettingWidget: the settings column of the current device, the content of the
// parameter tab. A scrolling column of collapsible sections (MicroFoldWidget) holding the
// device information, save options, trigger, the depth, RGB, RGB-D and RGB-D-with-AI stream
// sections with their parameter panels, the filter panel and the AI model panel.
//
// Source files, by concern:
//   ModuleParamSettingWidget.cpp         construction: sections, panels and their connections;
//                                        the slots that lock the depth and RGB sections during
//                                        an RGB-D stream
//   ModuleParamSettingWidgetUpdate.cpp   slot_update_param: refill from a device's DeviceParam
//   ModuleParamSettingWidgetViews.cpp    slot_set_switch_state: a closed view switches its
//                                        section off
//
// How the creator (ControlBar) uses it: constructs it once, connects its own
// sig_update_param_widget(DeviceParam) to slot_update_param, sig_change_save_fold_visible to
// slot_change_save_fold_visible, and this column's sig_change_language(int) to its own signal.
// The column itself subscribes to DeviceControl::sig_device_state (queued) and
// sig_update_param_widget (after an import), to list event 4 of the bus (a view closed), and to
// its stream sections' sig_sync_live_stream (a refused switch procedure changed the stream).
//
// Every section and panel is a child of the column and dies with it. GUI thread only.
// A refill that arrives while a section's stream switch is in its procedure is applied once the
// procedure has ended, so a switch never shows one device's outcome on another's column.
#pragma once

#include "DeviceParam.h"
#include "SettingTypes.h"

#include <QList>
#include <QVariantList>
#include <QWidget>

#include <memory>

class AiParameterSettingWidget;
class DeviceInfoWidget;
class FilterSettingWidget;
class MicroFoldWidget;
class ParameterSettingWidget;
class QTimer;
class TriggerControlWidget;

namespace Ui {
class ModuleParamSettingWidgetClass;
}

class ModuleParamSettingWidget : public QWidget {
    Q_OBJECT

public:
    explicit ModuleParamSettingWidget(QWidget* parent = nullptr);
    ~ModuleParamSettingWidget() override;

signals:
    void sig_change_language(int);

public slots:
    void slot_update_param(DeviceParam devParam);
    void slot_set_switch_state(QVariantList list);
    void slot_dislocation_set_resolution(PublicGraphType graphType);
    void slot_change_save_fold_visible(DeviceParam devParam);
    void slot_sync_depth_rgb_widget(bool on);
    void slot_sync_depth_rgb_rgbd_widget(bool on);
    void slot_set_resolution(PublicGraphType graphType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Narrows the sections and their panels to a scroll area narrower than the sections are
    // drawn for, so that what sits at their right ends stays in view; a wide enough area gets
    // the drawn widths back.
    void fitSectionsToWidth(int width);

    void initUI();
    void initSaveSections();
    void initTriggerSection();
    void initDepthSection();
    void initRgbSection();
    void initRgbdSection();
    void initRgbdAiSection();
    // A section of the column or nested in one, with its title bar set up.
    MicroFoldWidget* makeSection(const QString& title, const QString& color, bool showSwitch,
                                 int kind, bool showFold, bool showExport, bool showImport,
                                 QWidget* parent = nullptr);

    void onDeviceStateChanged(int nDeviceId, bool bState);
    void onFilterHeightChanged(int height);
    void onFilterListHeightChanged(int delta);
    // A switch procedure on `nDeviceId` was refused after the stream had changed: every switch
    // and the depth section's import and export buttons follow what the device streams now, and
    // a section whose stream ended folds.
    void onLiveStreamChanged(int nDeviceId, StreamType live);
    // The shared part of the two RGB-D lock slots; the folds it makes are recorded for `deviceId`.
    void syncFusionLock(bool on, MicroFoldWidget* foldsToo, MicroFoldWidget* locked, int deviceId);

    // Steps of slot_update_param.
    void applyDeviceTypeVisibility(const DeviceParam& devParam);
    void applyFilterPanel(const DeviceParam& devParam);
    void applyResolutions(const DeviceParam& devParam);
    void applyLiveStreamSwitches(StreamType live);
    void applyFoldStates(const DeviceParam& devParam);

    std::unique_ptr<Ui::ModuleParamSettingWidgetClass> ui;
    DeviceInfoWidget* m_pDeviceInfoWidget = nullptr;
    QList<MicroFoldWidget*> m_listSaveFold;
    MicroFoldWidget* m_pDepthCameraFold = nullptr;
    MicroFoldWidget* m_pDepthFold = nullptr;
    ParameterSettingWidget* m_pDepthParameter = nullptr;
    MicroFoldWidget* m_pFilterFold = nullptr;
    MicroFoldWidget* m_pIrFold = nullptr;
    FilterSettingWidget* m_pFilterSettingWidget = nullptr;
    QList<MicroFoldWidget*> m_listDepthInner;
    MicroFoldWidget* m_pRgbCameraFold = nullptr;
    MicroFoldWidget* m_pRgbFold = nullptr;
    ParameterSettingWidget* m_pRgbParameter = nullptr;
    QList<MicroFoldWidget*> m_listRgbInner;
    MicroFoldWidget* m_pRgbdFold = nullptr;
    ParameterSettingWidget* m_pRgbdParameter = nullptr;
    MicroFoldWidget* m_pRgbdFusionFold = nullptr;
    QList<MicroFoldWidget*> m_listRgbdInner;
    MicroFoldWidget* m_pRgbdAiFold = nullptr;
    ParameterSettingWidget* m_pRgbdAiParameter = nullptr;
    AiParameterSettingWidget* m_pAiParameter = nullptr;
    MicroFoldWidget* m_pRgbdAiFusionFold = nullptr;
    QList<MicroFoldWidget*> m_listRgbdAiInner;
    MicroFoldWidget* m_pDepthSaveFold = nullptr;
    MicroFoldWidget* m_pRgbSaveFold = nullptr;
    MicroFoldWidget* m_pRgbdSaveFold = nullptr;
    MicroFoldWidget* m_pSaveSettingFold = nullptr;
    MicroFoldWidget* m_pTriggerFold = nullptr;
    TriggerControlWidget* m_pTriggerControlWidget = nullptr;
    PublicGraphType m_lastResolutionType = PUBLIC_GRAPH_NONE;

    // The device the column was last filled for: its RGB-D lock ends when that device goes, even
    // though the device list has already made another device current by then.
    int m_nShownDeviceId = -1;

    // A refill that waits for a running stream-switch procedure to end.
    std::unique_ptr<DeviceParam> m_pendingParam;
    QTimer* m_pendingTimer = nullptr;
};
