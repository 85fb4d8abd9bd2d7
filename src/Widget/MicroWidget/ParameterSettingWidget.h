// ParameterSettingWidget: the camera parameter panel inside each "Parameter Setting" section.
//
// Rows: resolution, RGB-D mapping mode, frame rate, integration time, minimum and maximum distance.
// The settings column builds four instances and tells them apart only by object name; every
// operation branches on it:
//   "DepthParameter"   in "DepthFold"   writes depth (kind 1) and IR (kind 3) resolutions, and owns
//                                        the frame-rate, integration-time and distance rows;
//   "RgbParameter"     in "RGBFold"     writes the RGB resolution (kind 4);
//   "RgbdParameter"    in "RGBDFold"    writes the RGB-D output size (kind 5) and the mapping mode;
//   "RgbdAIParameter"  in "RGBDAIFold"  writes the RGB-D output size (kind 5).
// The panel finds its section as the parent of its parent (the section's "widget_child").
//
// How the column uses it:
//   - builds it without a parent, sets the object name, places it with addChildWidget, sizes it;
//     DepthParameter: setMappingModeVisible(false); RgbdParameter: setRangeRowsVisible(false);
//   - on every fill (DepthParameter): setFrameRateVisible, setIntegralTimeRange,
//     setDistanceMinRange, setDistanceMaxRange, setResolutionList, setCurrentResolution,
//     setFrameRateValue; the other panels: setResolutionList, setCurrentResolution and, on the two
//     RGB-D panels, setMappingMode; setResolutionEnabled on DepthParameter and RgbParameter;
//   - connects (direct) a section's sig_set_resolution(PublicGraphType) to slot_set_resolution,
//     and sig_set_depth_rgb_resolution of the RGB-D panels to slot_set_depth_or_rgb_resolution of
//     DepthParameter, then RgbParameter;
//   - its slot_dislocation_set_resolution calls applyResolutionToDevice(1) on DepthParameter or
//     applyResolutionToDevice(2) on RgbParameter.
//
// Device calls go through DeviceControl for g_nCurrentDeviceId, read at the moment of the action.
// Integration time and (device types 5 to 7) frame rate are written 200 ms after the last slider
// step; a deferred write goes to the device that was current when its deferral started.
// A fill from the device shows the distance range without writing it back to the camera.
// GUI thread only.
#pragma once

#include <memory>

#include <QWidget>

#include <vector>

#include "DeviceParam.h"
#include "SettingTypes.h"

class QComboBox;

namespace Ui {
class ParameterSettingWidgetClass;
}

class ParameterSettingWidget : public QWidget {
    Q_OBJECT

public:
    explicit ParameterSettingWidget(QWidget* parent = nullptr);
    ~ParameterSettingWidget() override;

    // Refills the resolution list (records with a zero width or height are left out) and picks
    // the default item for the current device type; may write nothing.
    void setResolutionList(std::vector<ResolutionInfo> vecResolution);
    // Shows the item with the record's resolution code (signals blocked, no device call).
    void setCurrentResolution(const ResolutionInfo& resolution);
    // RGB-D panels: item 0 "DepthToRGB" for true, 1 "RGBToDepth" for false (no device call).
    void setMappingMode(bool bDepthToRgb);
    void setResolutionEnabled(bool bEnabled);
    void setMappingModeVisible(bool bVisible);
    // Shows or hides the integration-time, distance and frame-rate rows.
    void setRangeRowsVisible(bool bVisible);
    // Re-sends the selected resolution: 1 depth and IR (DepthParameter), 2 RGB (RgbParameter).
    void applyResolutionToDevice(PublicGraphType graphType);

    // Frame rate, integration time and distance rows.
    void setFrameRateVisible(bool bVisible);
    void setFrameRateValue(int nFps);  // shown only; no device call
    void setIntegralTimeRange(int nMin, int nMax, int nValue);
    void setDistanceMinRange(int nMin, int nMax, int nValue);  // shown only; no device call
    void setDistanceMaxRange(int nMin, int nMax, int nValue);  // shown only; no device call

signals:
    // An RGB-D panel chose its output size; the depth and RGB panels follow it.
    void sig_set_depth_rgb_resolution(ResolutionInfo resolution);

public slots:
    // A section is about to start a stream of this output (1 depth, 2 RGB, 3 RGB-D).
    void slot_set_resolution(PublicGraphType graphType);
    // The user picked resolution item `index`.
    void slot_change_resolution(int index);
    // The user picked mapping item `index` (0 DepthToRGB, 1 RGBToDepth).
    void slot_change_mapping_mode(int index);
    // An RGB-D panel chose `resolution`: select and write the matching depth or RGB resolution.
    void slot_set_depth_or_rgb_resolution(ResolutionInfo resolution);

protected:
    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private slots:
    void slot_update_integralTime_label(int nValue);
    void slot_update_distanceMin_label(int nValue);
    void slot_update_distanceMax_label(int nValue);
    void slot_send_selected_resolution(int index);
    void slot_slider_distance_range_min_change(int value);
    void slot_slider_distance_range_max_change(int value);
    void slot_set_frame_rate(int value);
    void slot_set_resolution_disable_selected(bool bTofToRgb);

private:
    // What the panel's object name makes it.
    enum class Role { Depth, Rgb, Rgbd, RgbdAI, Other };
    Role role() const;
    QString sectionName() const;  // object name of the section the panel sits in

    ResolutionInfo currentRecord() const;  // record of the current item; zero when empty
    ResolutionInfo recordAt(int index) const;
    // Makes every item whose text contains `text` current in turn (signals live).
    void selectItemsContaining(const QString& text);
    void selectDerivedResolution(const ResolutionInfo& resolution);
    // RGB-D start: picks the RGB-D size from the sections nested in `section`.
    ResolutionInfo deriveRgbdRecord(QObject* section, ResolutionInfo record);
    void updateSlidersFromParam(const DeviceParam& param);
    void showDistanceMin(int nValue);
    void showDistanceMax(int nValue);
    // (Re)starts a 200 ms deferral; a pending one for another device is written out first.
    void restartDeferral(int& nTimerId, uint32_t& nDeviceId, bool bFrameRate);
    void writeIntegralTime(uint32_t nDeviceId);
    void writeFrameRate(uint32_t nDeviceId);
    void logSuccess(const ResolutionInfo& resolution);

    std::unique_ptr<Ui::ParameterSettingWidgetClass> ui;

    int m_nDistanceMin = 0;
    int m_nDistanceMax = 0;
    PublicGraphType m_graphType = PUBLIC_GRAPH_NONE;
    int m_nDistanceGap = 10;
    int m_nIntegralTime = 0;
    int m_nIntegralTimerId = 0;
    int m_nPendingFrameRate = 0;
    int m_nFrameRateTimerId = 0;
    int m_nFrameRate = 0;
    uint32_t m_nIntegralDeviceId = 0;   // device of the pending integration-time write
    uint32_t m_nFrameRateDeviceId = 0;  // device of the pending frame-rate write
};
