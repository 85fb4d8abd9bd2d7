/*
 * Edits the parameters of one filter type at a time. The combo box selects a record in
 * m_mapFilterParamInfo, loadRecord copies that record's ranges and values into the two spin boxes,
 * and a user change is written back into the record and then sent to the current device. Sending
 * goes through the widget's own sig_filter_param_value_changed, which is connected to
 * slot_set_filter_value; that slot reads the spin boxes, not the record. Loading blocks the spin
 * boxes' signals, so filling the list or switching type sends nothing.
 */
#include "FilterParamValueSetting.h"

#include "ui_FilterParamValueSetting.h"

#include <QEvent>
#include <QListView>
#include <QSignalBlocker>

#include <algorithm>

#include "DeviceControl.h"
#include "GlobalDefine.h"

namespace {

QString SpinBoxStyle(const QString& color)
{
    // The colour is inserted into the text rule, and the zero-width up and down buttons hide the
    // arrows.
    return QStringLiteral(
               "QSpinBox{border: 1px solid #ffffff; color: %1; padding: 0px; min-height: 0px;}\n"
               "QSpinBox::up-button, QSpinBox::down-button{width: 0px;}")
        .arg(color);
}

}  // namespace

FilterParamValueSetting::FilterParamValueSetting(QWidget* parent)
    : QWidget(parent), ui(new Ui::FilterParamValueSetting)
{
    ui->setupUi(this);
    // Changing the selected type loads that type's record into the spin boxes.
    connect(ui->comboBox_filterType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterParamValueSetting::slot_change_spinbox_value_range);
    // Every spin box in the form reports text changes to one slot, which tells the boxes apart by
    // sender.
    for (QSpinBox* spin : findChildren<QSpinBox*>())
        connect(spin, &QSpinBox::textChanged, this,
                &FilterParamValueSetting::slot_handle_spinbox_data);
    connect(this, &FilterParamValueSetting::sig_filter_param_value_changed, this,
            &FilterParamValueSetting::slot_set_filter_value);
    ui->comboBox_filterType->setView(new QListView(ui->comboBox_filterType));
}

FilterParamValueSetting::~FilterParamValueSetting() = default;

void FilterParamValueSetting::SetFilterParamList(std::vector<FilterParamInfo> vecInfo)
{
    ui->comboBox_filterType->clear();
    m_mapFilterParamInfo.clear();
    for (const FilterParamInfo& info : vecInfo) {
        // The stored name is translated in this class's context, and event() repeats this after a
        // language change.
        ui->comboBox_filterType->addItem(tr(info.name.toUtf8().constData()), info.type);
        // emplace keeps an existing key, so for a duplicate type code the first record stays,
        // although the combo still lists every item.
        m_mapFilterParamInfo.emplace(info.type, info);
    }
    // While the first item was being added the map was still empty, so the currentIndexChanged(0)
    // from addItem was dropped by the slot's size check. setCurrentIndex(0) emits nothing further,
    // so this explicit load is what fills the boxes.
    if (!vecInfo.empty()) {
        ui->comboBox_filterType->setCurrentIndex(0);
        auto it = m_mapFilterParamInfo.find(vecInfo.front().type);
        if (it != m_mapFilterParamInfo.end())
            loadRecord(it->second);
    }
}

bool FilterParamValueSetting::GetFilterParamInfo(int type, FilterParamInfo* out) const
{
    auto it = m_mapFilterParamInfo.find(type);
    // A null out also returns false, even when the type is known.
    if (it == m_mapFilterParamInfo.end() || !out)
        return false;
    *out = it->second;
    return true;
}

FilterParamInfo* FilterParamValueSetting::currentRecord()
{
    const QVariant data = ui->comboBox_filterType->currentData();
    // The data is invalid when the combo box is empty.
    if (!data.isValid())
        return nullptr;
    auto it = m_mapFilterParamInfo.find(data.toInt());
    return it == m_mapFilterParamInfo.end() ? nullptr : &it->second;
}

void FilterParamValueSetting::loadRecord(const FilterParamInfo& info)
{
    QSpinBox* spins[2] = {ui->spinBox_param1, ui->spinBox_param2};
    for (size_t k = 0; k < 2; ++k) {
        QSpinBox* spin = spins[k];
        // Signals are blocked so that setValue's textChanged neither records the value nor sends
        // it.
        const QSignalBlocker blocker(spin);
        if (k < info.params.size()) {
            spin->setEnabled(true);
            spin->setRange(info.params[k].min, info.params[k].max);
            spin->setValue(info.params[k].value);
        } else {
            spin->setEnabled(false);
            // The minimum is lowered to at most 0 so that setValue(0) is not clamped. For example,
            // after SPECKLE (40-200), loading AMPLITUDE disables the second box and sets it to 0.
            spin->setMinimum(std::min(spin->minimum(), 0));
            spin->setValue(0);
        }
    }
    // The second label and box turn grey when the record has only one parameter.
    SetParamWidgetStyle(ui->label_3, ui->spinBox_param2,
                        info.params.size() > 1 ? QStringLiteral("white") : QStringLiteral("grey"));
}

void FilterParamValueSetting::slot_change_spinbox_value_range(int index)
{
    // Index -1 arrives when the combo box is cleared.
    if (index < 0 || index >= static_cast<int>(m_mapFilterParamInfo.size()))
        return;
    auto it = m_mapFilterParamInfo.find(ui->comboBox_filterType->itemData(index).toInt());
    if (it == m_mapFilterParamInfo.end())
        return;
    loadRecord(it->second);
}

void FilterParamValueSetting::slot_handle_spinbox_data()
{
    FilterParamInfo* info = currentRecord();
    if (!info)
        return;
    QObject* from = sender();
    if (from == ui->spinBox_param1) {
        const int value = ui->spinBox_param1->value();
        // The median window replaces 4 by 3. setValue re-enters this slot with 3, which is then
        // recorded and sent, so the 4 never is.
        if (info->type == FILTER_MEDIAN && value == 4) {
            ui->spinBox_param1->setValue(3);  // arrives again as a change of its own
            return;
        }
        // Only a value that differs from the record is stored and sent, so repeats of the same
        // value go nowhere.
        if (!info->params.empty() && value != info->params[0].value) {
            info->params[0].value = value;
            emit sig_filter_param_value_changed(info->type);
        }
    } else if (from == ui->spinBox_param2 && info->params.size() >= 2) {
        const int value = ui->spinBox_param2->value();
        if (value != info->params[1].value) {
            info->params[1].value = value;
            emit sig_filter_param_value_changed(info->type);
        }
    }
}

void FilterParamValueSetting::slot_set_filter_value(int nFilterType)
{
    // The values come from the spin boxes, the second only when loadRecord left it enabled, so
    // count is 1 or 2.
    float values[2] = {static_cast<float>(ui->spinBox_param1->value()), 0.0f};
    int count = 1;
    if (ui->spinBox_param2->isEnabled())
        values[count++] = static_cast<float>(ui->spinBox_param2->value());
    DeviceControl::GetInstance()->SetFilterParam(static_cast<uint32_t>(g_nCurrentDeviceId),
                                                 nFilterType, count, values, true);
}

void FilterParamValueSetting::SetParamWidgetStyle(QLabel* label, QSpinBox* spinBox,
                                                  const QString& color)
{
    label->setStyleSheet(QStringLiteral("color:%1;").arg(color));
    spinBox->setStyleSheet(SpinBoxStyle(color));
}

bool FilterParamValueSetting::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The form's retranslation renames its placeholder items by position; each item shows its
        // own record's name, translated.
        QComboBox* combo = ui->comboBox_filterType;
        for (int i = 0; i < combo->count(); ++i) {
            auto it = m_mapFilterParamInfo.find(combo->itemData(i).toInt());
            if (it != m_mapFilterParamInfo.end())
                combo->setItemText(i, tr(it->second.name.toUtf8().constData()));
        }
    }
    return QWidget::event(e);
}
