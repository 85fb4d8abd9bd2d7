// FilterParamValueSetting: a compact editor for the parameters of one filter type at a time: a
// combo box of filter types and two spin boxes. Choosing a type loads its ranges and values;
// changing a value records it and sends every parameter of the type to the current device
// (g_nCurrentDeviceId) at once.
//
// Nothing in the viewer places it today (the filter panel edits the same parameters with its own
// spin boxes); a panel that embeds it calls SetFilterParamList with the list the settings column
// builds from the device. GUI thread only.
#pragma once

#include <memory>

#include <QWidget>

#include <map>
#include <vector>

#include "SettingTypes.h"

class QLabel;
class QSpinBox;

namespace Ui {
class FilterParamValueSetting;
}

class FilterParamValueSetting : public QWidget {
    Q_OBJECT

public:
    explicit FilterParamValueSetting(QWidget* parent = nullptr);
    ~FilterParamValueSetting() override;

    // Rebuilds the type list and the records (the first record of a type code wins) and loads
    // the first record into the spin boxes without sending anything.
    void SetFilterParamList(std::vector<FilterParamInfo> vecInfo);
    // Copies the record of `type` (with the last values set) into `out`; false when unknown.
    bool GetFilterParamInfo(int type, FilterParamInfo* out) const;

signals:
    void sig_filter_param_value_changed(int nTypeIndex);

public slots:
    void slot_change_spinbox_value_range(int index);
    void slot_handle_spinbox_data();
    void slot_set_filter_value(int nFilterType);

protected:
    bool event(QEvent* e) override;

private:
    void loadRecord(const FilterParamInfo& info);
    void SetParamWidgetStyle(QLabel* label, QSpinBox* spinBox, const QString& color);
    FilterParamInfo* currentRecord();

    std::unique_ptr<Ui::FilterParamValueSetting> ui;
    std::map<int, FilterParamInfo> m_mapFilterParamInfo;
};
