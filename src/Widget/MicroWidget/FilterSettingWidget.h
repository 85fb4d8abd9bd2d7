// FilterSettingWidget: the filter panel, the content of the "Filter" section of "Depth Camera".
//
// Image switches (vertical flip, horizontal mirror, depth and point-cloud undistortion), the
// filter switch with the hardware filter mode, and one row per depth filter (amplitude or IR,
// median, edge, speckle, time). A row's check box adds its filter to the camera's chain or deletes
// it; the row's spin boxes send the filter's parameters. Every camera action is for
// g_nCurrentDeviceId at the moment of the action, through DeviceControl; failures show an "Error"
// box through DialogSeam.
//
// The chain (m_vecFilterChain) mirrors the camera's filter list: it changes only when the camera
// accepted the add or the delete, and every deletion is sent with the filter's position in it.
//
// How the column uses it:
//   - builds it without a parent, places it in the "Filter" section, fixed size 310 x 335;
//   - connects sig_change_height(int h) (filter rows shown with height h, hidden with -h) and
//     sig_filter_list_widget_height_changed(int) to its height handling;
//   - on every fill: SetFilterState(filter on, flip, mirror), SetFilterParamInfo(list built from
//     the device's filter parameters), SetDeviceFilterList(the device's filter list),
//     SetDepthUndistortEnabled/SetPointCloudUndistortEnabled, SetDepthUndistortChecked/
//     SetPointCloudUndistortChecked, SetAmplitudeFilterType(2 or 11). None of these calls the
//     camera.
// It registers with MessageDispatcher for its whole life (MSG_RGBD_STARTING unchecks both
// undistortion boxes) and unregisters in its destructor. GUI thread only.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "IMessageObserver.h"
#include "SettingTypes.h"

namespace Ui {
class FilterSettingWidgetClass;
}
class FilterCardAddWidget;
class QCheckBox;
class QLabel;
class QSpinBox;

class FilterSettingWidget : public QWidget, public IMessageObserver {
    Q_OBJECT

public:
    explicit FilterSettingWidget(QWidget* parent = nullptr);
    ~FilterSettingWidget() override;

    // Filter switch (and the rows' visibility, without sig_change_height), flip and mirror; the
    // hardware filter mode row is shown with the device's state when the device offers the mode.
    void SetFilterState(bool bFilterOn, bool bFlip, bool bMirror);
    // Rebuilds the chain and the row check boxes from the device's filter list (camera order).
    // Nothing changes when the current device's parameters cannot be read.
    void SetDeviceFilterList(std::vector<unsigned int> vecFilterTypes);
    // Spin box ranges and values (nothing sent) and the range tooltips. Nothing changes when the
    // current device's parameters cannot be read.
    void SetFilterParamInfo(std::vector<FilterParamInfo> vecParamInfo);
    // What the amplitude row stands for: 2 (amplitude) or 11 (IR); other values are ignored.
    void SetAmplitudeFilterType(int nType);
    void SetDepthUndistortChecked(bool bChecked);
    void SetPointCloudUndistortChecked(bool bChecked);
    void SetDepthUndistortEnabled(bool bEnabled);
    void SetPointCloudUndistortEnabled(bool bEnabled);

    void OnMessage(int messageType, void* data) override;

signals:
    void sig_filter_list_widget_height_changed(int nDelta);
    void sig_change_height(int nHeight);
    void sig_filter_param_value_changed(int nTypeIndex);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void slot_open_filter(bool checked);
    void slot_hardware_filter(bool checked);
    void slot_open_veritcal_flip(bool checked);
    void slot_open_horizontal_mirror(bool checked);
    void slot_open_pointcloud_distortion(bool checked);
    void slot_open_undistort(bool checked);
    void slot_handle_spinbox_data();
    void slot_handle_checkbox(bool checked);
    void slot_set_filter_value(int nFilterType);

private:
    QCheckBox* rowCheckBox(int nFilterType) const;  // null for a type without a row
    void rebuildTooltips(bool bAfterLanguageChange);
    void showError(const char* text);

    Ui::FilterSettingWidgetClass* ui;
    std::unique_ptr<FilterCardAddWidget> m_pFilterCardAddWidget;  // never shown
    std::vector<int> m_vecFilterChain;
    std::vector<FilterParamInfo> m_vecFilterParamInfo;
    int m_nAmplitudeFilterType = FILTER_AMPLITUDE;
};
