/*
 * Drives the filter panel. Check boxes switch the filter, hardware mode, flip, mirror and the two
 * undistortions on the current device; one check box per filter type adds that filter to or
 * removes it from the device's filter chain; and per-type spin boxes send parameters. User clicks
 * reach the device through clicked signals, while the refill methods only set widget state with
 * signals quiet. m_vecFilterChain mirrors the chain order and supplies the position each add or
 * delete passes to DeviceControl. The amplitude row stands for either the amplitude or the IR
 * filter, as chosen by m_nAmplitudeFilterType.
 */
#include "FilterSettingWidget.h"

#include <QEvent>
#include <QSignalBlocker>

#include <algorithm>

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "FilterCardAddWidget.h"
#include "GlobalDefine.h"
#include "MessageDispatcher.h"
#include "ui_FilterSettingWidget.h"

namespace {

// Used for the undistortion check boxes: white text when enabled, grey when disabled, with the
// same indicator images in both.
const char* const kStyleWhite =
    "QCheckBox{color: rgb(255, 255, 255);}\n"
    "QCheckBox::indicator:unchecked{image: url(:/MainFrame/Image/checkbox_unselect.png);}\n"
    "QCheckBox::indicator:checked{image: url(:/MainFrame/Image/checkbox_select.png);}";
const char* const kStyleGrey =
    "QCheckBox{color: rgb(128, 128, 128);}\n"
    "QCheckBox::indicator:unchecked{image: url(:/MainFrame/Image/checkbox_unselect.png);}\n"
    "QCheckBox::indicator:checked{image: url(:/MainFrame/Image/checkbox_select.png);}";
// Zero-width buttons hide the spin box arrows. The constructor applies this style to every spin
// box.
const char* const kSpinBoxStyle =
    "QSpinBox{border: 1px solid #ffffff; color: white; padding: 0px; min-height: 0px;}\n"
    "QSpinBox::up-button, QSpinBox::down-button{width: 0px;}";

uint32_t CurrentDeviceId()
{
    return static_cast<uint32_t>(g_nCurrentDeviceId);
}

// The refill methods use this as a guard: when the current device's parameters can't be read,
// SetFilterParamInfo and SetDeviceFilterList leave the widgets as they are. The parameters read
// here are discarded.
bool CurrentParamReadable()
{
    DeviceParam param;
    return DeviceControl::GetInstance()->GetDeviceParam(CurrentDeviceId(), param) == EC_SUCCESS;
}

// The k-th range of an entry; a zero range where the entry has fewer.
FilterParamRange RangeAt(const FilterParamInfo& info, size_t k)
{
    return k < info.params.size() ? info.params[k] : FilterParamRange();
}

}  // namespace

FilterSettingWidget::FilterSettingWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::FilterSettingWidgetClass)
{
    ui->setupUi(this);
    // Stays amplitude until SetAmplitudeFilterType switches it to IR. Both the check box slot and
    // the spin box slot read it for the amplitude row.
    m_nAmplitudeFilterType = FILTER_AMPLITUDE;

    // Registered to receive OnMessage; the destructor unregisters before the form is freed.
    MessageDispatcher::GetInstance().Register(this);

    // Connected to clicked rather than toggled, so only user clicks reach the device and
    // setChecked in the refill methods sends nothing.
    connect(ui->check_fillter, &QCheckBox::clicked, this, &FilterSettingWidget::slot_open_filter);
    connect(ui->check_hardware_filter, &QCheckBox::clicked, this,
            &FilterSettingWidget::slot_hardware_filter);
    connect(ui->check_flip_ver, &QCheckBox::clicked, this,
            &FilterSettingWidget::slot_open_veritcal_flip);
    connect(ui->check_mirror_hor, &QCheckBox::clicked, this,
            &FilterSettingWidget::slot_open_horizontal_mirror);
    connect(ui->check_depth_distortion, &QCheckBox::clicked, this,
            &FilterSettingWidget::slot_open_undistort);
    connect(ui->check_pcl_distortion, &QCheckBox::clicked, this,
            &FilterSettingWidget::slot_open_pointcloud_distortion);
    for (QCheckBox* box : {ui->checkBox_amplititud, ui->checkBox_median, ui->checkBox_edge,
                           ui->checkBox_speckle, ui->checkBox_time})
        connect(box, &QCheckBox::clicked, this, &FilterSettingWidget::slot_handle_checkbox);

    // Only these three types are offered to the card widget, with names translated here in this
    // class's context.
    std::vector<FilterItem> items = {
        {tr("MEDIAN"), FILTER_MEDIAN}, {tr("EDGE"), FILTER_EDGE}, {tr("SPECKLE"), FILTER_SPECKLE}};
    // Created without a parent, so the unique_ptr alone owns it; only its two height signals are
    // forwarded as this widget's own.
    m_pFilterCardAddWidget = std::make_unique<FilterCardAddWidget>(nullptr);
    m_pFilterCardAddWidget->SetFilterList(items);
    connect(m_pFilterCardAddWidget.get(),
            &FilterCardAddWidget::sig_filter_list_widget_height_changed, this,
            &FilterSettingWidget::sig_filter_list_widget_height_changed);
    connect(m_pFilterCardAddWidget.get(), &FilterCardAddWidget::sig_change_height, this,
            &FilterSettingWidget::sig_change_height);

    // findChildren covers every spin box in the form. Boxes whose names slot_handle_spinbox_data
    // doesn't recognise are styled but send nothing.
    for (QSpinBox* spin : findChildren<QSpinBox*>()) {
        spin->setStyleSheet(QString::fromLatin1(kSpinBoxStyle));
        connect(spin, &QSpinBox::textChanged, this, &FilterSettingWidget::slot_handle_spinbox_data);
    }
    // A self-connection: each recognised spin box change ends in slot_set_filter_value, which
    // sends every parameter of that type.
    connect(this, &FilterSettingWidget::sig_filter_param_value_changed, this,
            &FilterSettingWidget::slot_set_filter_value);

    // The amplitude (or IR) filter is always on; the user can neither add nor remove it.
    ui->checkBox_amplititud->setEnabled(false);
}

FilterSettingWidget::~FilterSettingWidget()
{
    MessageDispatcher::GetInstance().Unregister(this);
    delete ui;
}

// AMPLITUDE and IR share one row. Any other unknown type gets nullptr, which SetDeviceFilterList
// uses to skip it.
QCheckBox* FilterSettingWidget::rowCheckBox(int nFilterType) const
{
    switch (nFilterType) {
    case FILTER_AMPLITUDE:
    case FILTER_IR: return ui->checkBox_amplititud;
    case FILTER_MEDIAN: return ui->checkBox_median;
    case FILTER_EDGE: return ui->checkBox_edge;
    case FILTER_SPECKLE: return ui->checkBox_speckle;
    case FILTER_TIME: return ui->checkBox_time;
    default: return nullptr;
    }
}

void FilterSettingWidget::showError(const char* text)
{
    // text must be an untranslated source string marked with QT_TR_NOOP, so that tr finds its
    // translation in this class's context.
    DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr(text));
}

// --- switches ------------------------------------------------------------------------------------

void FilterSettingWidget::slot_open_filter(bool checked)
{
    // The frame's height is read before the frame is hidden and is sent first, negative when
    // closing, so a listener can resize by the same amount. The frame follows the box even when
    // the device refuses; only the error is shown.
    const int height = ui->frame->height();
    emit sig_change_height(checked ? height : -height);
    ui->frame->setVisible(checked);
    if (DeviceControl::GetInstance()->SetFilter(CurrentDeviceId(), checked) != EC_SUCCESS)
        showError(QT_TR_NOOP("Open filter failed!"));
}

void FilterSettingWidget::slot_hardware_filter(bool checked)
{
    if (DeviceControl::GetInstance()->SetHardWareFilterMode(CurrentDeviceId(), checked) !=
        EC_SUCCESS)
        showError(QT_TR_NOOP("Set hardware filter mode state failed!"));
}

void FilterSettingWidget::slot_open_veritcal_flip(bool checked)
{
    if (DeviceControl::GetInstance()->SetFlip(CurrentDeviceId(), checked) != EC_SUCCESS)
        showError(QT_TR_NOOP("Open veritcal flip failed!"));
}

void FilterSettingWidget::slot_open_horizontal_mirror(bool checked)
{
    if (DeviceControl::GetInstance()->SetMirror(CurrentDeviceId(), checked) != EC_SUCCESS)
        showError(QT_TR_NOOP("Open horizontal mirror failed!"));
}

void FilterSettingWidget::slot_open_undistort(bool checked)
{
    DeviceControl::GetInstance()->SetUndistort(CurrentDeviceId(), checked);
}

void FilterSettingWidget::slot_open_pointcloud_distortion(bool checked)
{
    DeviceControl::GetInstance()->SetPointCloudUndistort(CurrentDeviceId(), checked);
}

// --- the chain -----------------------------------------------------------------------------------

void FilterSettingWidget::slot_handle_checkbox(bool checked)
{
    // The type comes from the sender's object name. A call without a sender, or from any other
    // object, does nothing.
    const QString name = sender() ? sender()->objectName() : QString();
    int type;
    if (name == QLatin1String("checkBox_amplititud"))
        type = m_nAmplitudeFilterType;
    else if (name == QLatin1String("checkBox_median"))
        type = FILTER_MEDIAN;
    else if (name == QLatin1String("checkBox_edge"))
        type = FILTER_EDGE;
    else if (name == QLatin1String("checkBox_speckle"))
        type = FILTER_SPECKLE;
    else if (name == QLatin1String("checkBox_time"))
        type = FILTER_TIME;
    else
        return;
    // For the amplitude row this is the same box whichever of AMPLITUDE or IR is current.
    QCheckBox* box = rowCheckBox(type);
    DeviceControl* control = DeviceControl::GetInstance();

    if (checked) {
        // The new filter takes the end of the chain; it joins the chain only once the camera
        // has it, so a refusal leaves no phantom entry behind.
        const int position = static_cast<int>(m_vecFilterChain.size());
        // The position is the current chain length: with the chain {MEDIAN, EDGE}, checking
        // SPECKLE asks for position 2. On refusal, setChecked undoes the click without emitting
        // clicked, so this slot doesn't run again.
        if (control->AddOrDeleteFilter(CurrentDeviceId(), position, type, true) != 0) {
            showError(QT_TR_NOOP("Set Filter Failed!"));
            box->setChecked(false);
            return;
        }
        m_vecFilterChain.push_back(type);
        return;
    }

    // The delete uses the index of the first matching entry; for example, with {EDGE, MEDIAN,
    // TIME}, unchecking MEDIAN deletes position 1. A type not in the chain is ignored and its box
    // stays unchecked.
    auto it = std::find(m_vecFilterChain.begin(), m_vecFilterChain.end(), type);
    if (it == m_vecFilterChain.end())
        return;
    const int position = static_cast<int>(it - m_vecFilterChain.begin());
    if (control->AddOrDeleteFilter(CurrentDeviceId(), position, type, false) != 0) {
        showError(QT_TR_NOOP("Set Filter Failed!"));
        box->setChecked(true);
        return;
    }
    // Later entries' indices drop by one, so the next delete passes the shifted position; TIME in
    // the example above becomes position 1.
    m_vecFilterChain.erase(it);
}

// --- parameters ----------------------------------------------------------------------------------

void FilterSettingWidget::slot_handle_spinbox_data()
{
    // qobject_cast yields nullptr for a direct call or for a sender that is not a spin box.
    auto* spin = qobject_cast<QSpinBox*>(sender());
    if (!spin)
        return;
    const QString name = spin->objectName();
    int type;
    // Both median boxes match by substring. The other rows match by exact name, so any other box
    // returns early.
    if (name == QLatin1String("spinBox_amplititud_param1"))
        type = m_nAmplitudeFilterType;
    else if (name.contains(QLatin1String("median")))
        type = FILTER_MEDIAN;
    else if (name == QLatin1String("spinBox_edge_param1"))
        type = FILTER_EDGE;
    else if (name == QLatin1String("spinBox_speckle_param1") ||
             name == QLatin1String("spinBox_speckle_param2"))
        type = FILTER_SPECKLE;
    else if (name == QLatin1String("spinBox_time_param1"))
        type = FILTER_TIME;
    else
        return;
    // The first median parameter is a window size: 3 or 5, never 4.
    if (spin == ui->spinBox_median_param1 && spin->value() == 4)
        spin->setValue(3);
    // This is a same-thread connection, so slot_set_filter_value runs before this slot returns and
    // sends the whole parameter set of the type.
    emit sig_filter_param_value_changed(type);
}

void FilterSettingWidget::slot_set_filter_value(int nFilterType)
{
    // The values are read from the row's boxes, not from m_vecFilterParamInfo, so the device gets
    // what the panel shows; the count passed is the vector size, 1 or 2.
    std::vector<float> values;
    switch (nFilterType) {
    case FILTER_MEDIAN:
        values = {float(ui->spinBox_median_param1->value()),
                  float(ui->spinBox_median_param2->value())};
        break;
    case FILTER_AMPLITUDE:
    // IR reuses the amplitude box, matching rowCheckBox.
    case FILTER_IR: values = {float(ui->spinBox_amplititud_param1->value())}; break;
    case FILTER_EDGE: values = {float(ui->spinBox_edge_param1->value())}; break;
    case FILTER_SPECKLE:
        values = {float(ui->spinBox_speckle_param1->value()),
                  float(ui->spinBox_speckle_param2->value())};
        break;
    case FILTER_TIME: values = {float(ui->spinBox_time_param1->value())}; break;
    // Other types reach no device call.
    default: return;
    }
    DeviceControl::GetInstance()->SetFilterParam(
        CurrentDeviceId(), nFilterType, static_cast<int>(values.size()), values.data(), true);
}

void FilterSettingWidget::SetFilterParamInfo(std::vector<FilterParamInfo> vecParamInfo)
{
    if (!CurrentParamReadable())
        return;
    // The list is kept for rebuildTooltips, which runs again after a language change.
    m_vecFilterParamInfo = std::move(vecParamInfo);
    for (const FilterParamInfo& info : m_vecFilterParamInfo) {
        std::vector<QSpinBox*> spins;
        // AMPLITUDE and IR both drive the amplitude box, so when both appear, the later entry's
        // range and value stay.
        switch (info.type) {
        case FILTER_MEDIAN: spins = {ui->spinBox_median_param1, ui->spinBox_median_param2}; break;
        case FILTER_AMPLITUDE:
        case FILTER_IR: spins = {ui->spinBox_amplititud_param1}; break;
        case FILTER_EDGE: spins = {ui->spinBox_edge_param1}; break;
        case FILTER_SPECKLE:
            spins = {ui->spinBox_speckle_param1, ui->spinBox_speckle_param2};
            break;
        case FILTER_TIME: spins = {ui->spinBox_time_param1}; break;
        default: continue;
        }
        // A box without a range in the entry keeps what it shows.
        for (size_t k = 0; k < spins.size() && k < info.params.size(); ++k) {
            QSpinBox* spin = spins[k];
            // Blocked so that setting the range and value emits no textChanged, which would send
            // the value back to the device. setRange comes first, so setValue is clamped to the
            // new range: SPECKLE at 24-200 with a value of 10 shows 24.
            const QSignalBlocker blocker(spin);
            spin->setEnabled(true);
            spin->setRange(info.params[k].min, info.params[k].max);
            spin->setValue(info.params[k].value);
        }
    }
    // false selects the full-string translations.
    rebuildTooltips(false);
}

void FilterSettingWidget::rebuildTooltips(bool bAfterLanguageChange)
{
    // One tooltip per entry, on its type's row label. Entries of other types are skipped and
    // change no label.
    for (const FilterParamInfo& info : m_vecFilterParamInfo) {
        const FilterParamRange p0 = RangeAt(info, 0);
        const FilterParamRange p1 = RangeAt(info, 1);
        QLabel* label = nullptr;
        QString tip;
        const QString param = tr("Param");
        switch (info.type) {
        case FILTER_MEDIAN:
        case FILTER_SPECKLE:
            label = info.type == FILTER_MEDIAN ? ui->label_median : ui->label_speckle;
            // For MEDIAN with 3-5 and 0-5, both branches give "Param1:3-5Param2:0-5" in the source
            // language. After a language change only tr("Param") is translated, and the digits and
            // ranges are appended literally.
            if (bAfterLanguageChange) {
                // %3 and %4 still work with two arg calls each, because arg fills the
                // lowest-numbered placeholder left.
                tip = param + QStringLiteral("1:%1-%2").arg(p0.min).arg(p0.max) + param +
                      QStringLiteral("2:%3-%4").arg(p1.min).arg(p1.max);
            } else if (info.type == FILTER_MEDIAN) {
                tip = tr("Param1") + QStringLiteral(":%1-%2").arg(p0.min).arg(p0.max) +
                      tr("Param2") + QStringLiteral(":%3-%4").arg(p1.min).arg(p1.max);
            } else {
                // Unlike the median text, this one puts a space between the two parts:
                // "Param1:24-200 Param2:40-200" for SPECKLE.
                tip =
                    tr("Param1:%1-%2 Param2:%3-%4").arg(p0.min).arg(p0.max).arg(p1.min).arg(p1.max);
            }
            break;
        case FILTER_AMPLITUDE:
        case FILTER_IR:
        case FILTER_EDGE:
        case FILTER_TIME:
            // IR and AMPLITUDE both set the amplitude label.
            label = info.type == FILTER_EDGE   ? ui->label_edge
                    : info.type == FILTER_TIME ? ui->label_time
                                               : ui->label_amplitude;
            if (bAfterLanguageChange)
                tip = param + QStringLiteral(":%1-%2").arg(p0.min).arg(p0.max);
            else
                tip = tr("Param:%1-%2").arg(p0.min).arg(p0.max);
            break;
        default: continue;
        }
        // label is never null here, because every other type continues above.
        label->setToolTip(tip);
    }
}

// --- refill --------------------------------------------------------------------------------------

void FilterSettingWidget::SetFilterState(bool bFilterOn, bool bFlip, bool bMirror)
{
    // setChecked emits no clicked, so neither the switch slots nor sig_change_height run; the
    // frame is shown or hidden directly.
    ui->check_fillter->setChecked(bFilterOn);
    ui->frame->setVisible(bFilterOn);
    ui->check_flip_ver->setChecked(bFlip);
    ui->check_mirror_hor->setChecked(bMirror);

    DeviceParam param;  // stays default (no hardware filter mode) when the read fails
    DeviceControl::GetInstance()->GetDeviceParam(CurrentDeviceId(), param);
    // The hardware mode box and its tip are hidden for devices without the mode, and the box's
    // state is then left untouched.
    ui->check_hardware_filter->setVisible(param.bHasHardwareFilterMode);
    ui->label_tip_hardware_mode->setVisible(param.bHasHardwareFilterMode);
    if (param.bHasHardwareFilterMode) {
        const QSignalBlocker blocker(ui->check_hardware_filter);
        ui->check_hardware_filter->setChecked(param.bHardwareFilterMode);
    }
}

void FilterSettingWidget::SetDeviceFilterList(std::vector<unsigned int> vecFilterTypes)
{
    if (!CurrentParamReadable())
        return;
    // A full rebuild: the mirrored chain is emptied and every removable box cleared, then both are
    // refilled in the list's order, so index i in m_vecFilterChain is the list's position i.
    m_vecFilterChain.clear();
    for (QCheckBox* box :
         {ui->checkBox_median, ui->checkBox_edge, ui->checkBox_speckle, ui->checkBox_time})
        box->setChecked(false);
    // The amplitude row is always shown on and editable, whether or not the list holds AMPLITUDE
    // or IR.
    ui->spinBox_amplititud_param1->setEnabled(true);
    ui->checkBox_amplititud->setChecked(true);
    for (unsigned int type : vecFilterTypes) {
        // The bound check skips larger codes before the switch. A listed AMPLITUDE or IR goes into
        // the chain under its own code, and a duplicate code is pushed twice; deletes find the
        // first.
        QCheckBox* box = type <= unsigned(FILTER_IR) ? rowCheckBox(int(type)) : nullptr;
        if (!box)
            continue;
        box->setChecked(true);
        m_vecFilterChain.push_back(int(type));
    }
}

void FilterSettingWidget::SetAmplitudeFilterType(int nType)
{
    // Any other code changes nothing, neither the label nor m_nAmplitudeFilterType.
    if (nType == FILTER_AMPLITUDE)
        ui->label_5->setText(tr("Amplitude"));
    else if (nType == FILTER_IR)
        ui->label_5->setText(tr("IR"));
    else
        return;
    ui->checkBox_amplititud->setEnabled(false);
    m_nAmplitudeFilterType = nType;
}

void FilterSettingWidget::SetDepthUndistortChecked(bool bChecked)
{
    // setChecked only: clicked is not emitted, so SetUndistort is not called.
    ui->check_depth_distortion->setChecked(bChecked);
}

void FilterSettingWidget::SetPointCloudUndistortChecked(bool bChecked)
{
    ui->check_pcl_distortion->setChecked(bChecked);
}

void FilterSettingWidget::SetDepthUndistortEnabled(bool bEnabled)
{
    ui->check_depth_distortion->setEnabled(bEnabled);
    // The style sheet follows the enabled state: white text when enabled, grey otherwise.
    ui->check_depth_distortion->setStyleSheet(
        QString::fromLatin1(bEnabled ? kStyleWhite : kStyleGrey));
}

void FilterSettingWidget::SetPointCloudUndistortEnabled(bool bEnabled)
{
    ui->check_pcl_distortion->setEnabled(bEnabled);
    ui->check_pcl_distortion->setStyleSheet(
        QString::fromLatin1(bEnabled ? kStyleWhite : kStyleGrey));
}

// --- messages and language -----------------------------------------------------------------------

void FilterSettingWidget::OnMessage(int messageType, void* /*data*/)
{
    // Every other message type is ignored.
    if (messageType != MSG_RGBD_STARTING)
        return;
    // Only the boxes: no click, so the controller keeps its undistortion flags.
    ui->check_depth_distortion->setChecked(false);
    ui->check_pcl_distortion->setChecked(false);
}

void FilterSettingWidget::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange)
        return;
    // retranslateUi can reset label_5 to the form's text, so the amplitude label is set again
    // afterwards from m_nAmplitudeFilterType. The tooltips are rebuilt from the stored list in
    // their after-language-change form.
    ui->retranslateUi(this);
    rebuildTooltips(true);
    ui->label_5->setText(m_nAmplitudeFilterType == FILTER_IR ? tr("IR") : tr("Amplitude"));
}
