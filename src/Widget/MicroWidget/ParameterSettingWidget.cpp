/*
 * Drives camera settings from one panel whose behaviour depends on its own object name and on its
 * section's name, writing through the DeviceControl singleton for whichever device is current at
 * that moment. Resolution picks flow from the combo into slot_change_resolution. Sections call
 * slot_set_resolution before a stream starts. RGB-D panels push their output size to the depth and
 * RGB panels through sig_set_depth_rgb_resolution. Fills from the device go through the set
 * methods, with signals blocked wherever a write back would be wrong. Slider steps write the
 * distance range at once, and write integration time or frame rate after a timer deferral tracked
 * by a timer id and device id pair per setting.
 */
#include "ParameterSettingWidget.h"

#include "ui_ParameterSettingWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QListView>
#include <QSignalBlocker>
#include <QTimerEvent>

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "LogEvent.h"

namespace {

// Delay between the last slider step and the deferred device write; every new step restarts it.
constexpr int kDeferralMs = 200;

// Reads the global on each call, so a device switch between two calls sends the next write to the
// new device.
uint32_t CurrentDeviceId()
{
    return static_cast<uint32_t>(g_nCurrentDeviceId);
}

// True for twin-lens device types, which change the default picks, the RGB-D sizes and the RGB
// follow-up size throughout this file.
bool IsDualType(int type)
{
    return DeviceTypeFactsOf(type).twinLens;
}

// Device types whose frame rate follows the slider with a deferral.
bool DefersFrameRate(int type)
{
    // Network device types take the deferred path in slot_set_frame_rate; all others write on
    // every slider step.
    return DeviceTypeFactsOf(type).network;
}

ResolutionInfo MakeResolution(uint32_t width, uint32_t height, uint32_t code)
{
    ResolutionInfo r;
    r.nWidth = width;
    r.nHeight = height;
    r.nCode = code;
    return r;
}

// Item text has the form W*H, e.g. 640 by 480 gives "640*480"; every substring search on item text
// in this file relies on this form.
QString ResolutionText(const ResolutionInfo& r)
{
    return QStringLiteral("%1*%2").arg(r.nWidth).arg(r.nHeight);
}

// Returns DeviceControl's result code unchanged; callers compare it with EC_SUCCESS or EC_FAILED.
int SetResolution(uint32_t id, int kind, const ResolutionInfo& r)
{
    return DeviceControl::GetInstance()->SetFrameResolution(id, kind, &r);
}

}  // namespace

ParameterSettingWidget::ParameterSettingWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::ParameterSettingWidgetClass)
{
    ui->setupUi(this);
    // The pair sent with every distance write starts from what the sliders show, so the first
    // write never carries a bound nobody chose.
    m_nDistanceMin = ui->slider_distance_range_min->value();
    m_nDistanceMax = ui->slider_distance_range_max->value();

    // Each distance slider has two connections, the label-and-write slot first and the gap-keeping
    // slot second, so a step is written before the other slider is pushed, and that push then
    // triggers its own write.
    connect(ui->slider_integral_time, &QSlider::valueChanged, this,
            &ParameterSettingWidget::slot_update_integralTime_label);
    connect(ui->slider_distance_range_min, &QSlider::valueChanged, this,
            &ParameterSettingWidget::slot_update_distanceMin_label);
    connect(ui->slider_distance_range_max, &QSlider::valueChanged, this,
            &ParameterSettingWidget::slot_update_distanceMax_label);
    // Connected again with Qt::UniqueConnection in setResolutionList, which adds no second
    // connection while this one stands.
    connect(ui->combo_resolution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ParameterSettingWidget::slot_change_resolution);
    connect(ui->slider_distance_range_max, &QSlider::valueChanged, this,
            &ParameterSettingWidget::slot_slider_distance_range_max_change);
    connect(ui->slider_distance_range_min, &QSlider::valueChanged, this,
            &ParameterSettingWidget::slot_slider_distance_range_min_change);
    connect(ui->slider_frame_rate, &QSlider::valueChanged, this,
            &ParameterSettingWidget::slot_set_frame_rate);
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ParameterSettingWidget::slot_change_mapping_mode);

    // Initial text only; the slider value and m_nFrameRate are not changed here.
    ui->label_frame_rate->setText(QStringLiteral("30fps"));
}

ParameterSettingWidget::~ParameterSettingWidget() = default;

// --- who am I ------------------------------------------------------------------------------------

ParameterSettingWidget::Role ParameterSettingWidget::role() const
{
    // The name is read on every call, so it must be set before the first fill; an unset or unknown
    // name gives Other, which writes no resolution in slot_change_resolution.
    const QString name = objectName();
    if (name == QLatin1String("DepthParameter"))
        return Role::Depth;
    if (name == QLatin1String("RgbParameter"))
        return Role::Rgb;
    if (name == QLatin1String("RgbdParameter"))
        return Role::Rgbd;
    if (name == QLatin1String("RgbdAIParameter"))
        return Role::RgbdAI;
    return Role::Other;
}

QString ParameterSettingWidget::sectionName() const
{
    // Empty when the panel has no parent or grandparent, which makes slot_set_resolution skip both
    // section-specific follow-up writes.
    const QWidget* holder = parentWidget();
    const QWidget* section = holder ? holder->parentWidget() : nullptr;
    return section ? section->objectName() : QString();
}

ResolutionInfo ParameterSettingWidget::recordAt(int index) const
{
    // Out-of-range indices, including -1 from an empty combo, give a default-constructed record
    // without reading item data.
    if (index < 0 || index >= ui->combo_resolution->count())
        return ResolutionInfo();
    return ui->combo_resolution->itemData(index).value<ResolutionInfo>();
}

ResolutionInfo ParameterSettingWidget::currentRecord() const
{
    return recordAt(ui->combo_resolution->currentIndex());
}

void ParameterSettingWidget::selectItemsContaining(const QString& text)
{
    QComboBox* combo = ui->combo_resolution;
    // There is no break, so every match becomes current in turn and the last one stays; with
    // signals unblocked, each change reaches slot_change_resolution and writes to the device.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).contains(text))
            combo->setCurrentIndex(i);
    }
}

// --- resolution list -----------------------------------------------------------------------------

void ParameterSettingWidget::setResolutionList(std::vector<ResolutionInfo> vecResolution)
{
    QComboBox* combo = ui->combo_resolution;
    {
        // Blocking keeps clear(), addItem() and the default pick from reaching
        // slot_change_resolution, so a refill never writes a resolution.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const ResolutionInfo& r : vecResolution) {
            // Zero-sized records are skipped, so the combo can hold fewer items than the vector.
            if (r.nWidth != 0 && r.nHeight != 0)
                combo->addItem(ResolutionText(r), QVariant::fromValue(r));
        }
        const int type = g_nCurrentDeviceType;
        const Role me = role();
        // Depth and Rgbd panels on twin-lens, TR9 and TR9MAX devices default to the last item
        // containing "640". Depth panels on TR5 devices default to the last item containing "320".
        // All others keep the first item added.
        const bool picks640 =
            IsDualType(type) || type == DEVICE_TYPE_TR9 || type == DEVICE_TYPE_TR9MAX;
        if (picks640 && (me == Role::Depth || me == Role::Rgbd))
            selectItemsContaining(QStringLiteral("640"));
        else if ((type == DEVICE_TYPE_TR5_DUAL || type == DEVICE_TYPE_TR5_SINGLE) &&
                 me == Role::Depth)
            selectItemsContaining(QStringLiteral("320"));
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &ParameterSettingWidget::slot_change_resolution, Qt::UniqueConnection);
    }
    // Outside the blocker, the Rgbd panel hides its 640*480 rows as in DepthToRGB mode, on device
    // types with the rgb fact.
    if (role() == Role::Rgbd)
        slot_set_resolution_disable_selected(true);
}

void ParameterSettingWidget::setCurrentResolution(const ResolutionInfo& resolution)
{
    QComboBox* combo = ui->combo_resolution;
    const QSignalBlocker blocker(combo);
    for (int i = 0; i < combo->count(); ++i) {
        // Matches by code, not by text. Without a match the current item is left as it was; with
        // several matches the last one wins.
        if (recordAt(i).nCode == resolution.nCode)
            combo->setCurrentIndex(i);
    }
}

void ParameterSettingWidget::setMappingMode(bool bDepthToRgb)
{
    {
        const QSignalBlocker blocker(ui->comboBox);
        // Blocked, so slot_change_mapping_mode sends nothing to the device.
        ui->comboBox->setCurrentIndex(bDepthToRgb ? 0 : 1);
    }
    // Row hiding still follows the mode even though the combo's signal was blocked.
    slot_set_resolution_disable_selected(bDepthToRgb);
}

void ParameterSettingWidget::setResolutionEnabled(bool bEnabled)
{
    ui->combo_resolution->setEnabled(bEnabled);
}

void ParameterSettingWidget::setMappingModeVisible(bool bVisible)
{
    ui->widget_mappingMode->setVisible(bVisible);
}

void ParameterSettingWidget::setRangeRowsVisible(bool bVisible)
{
    // Unlike setFrameRateVisible, this touches slider_frame_rate and label_frame_rate directly
    // instead of widget_frameRate.
    for (QWidget* w :
         {static_cast<QWidget*>(ui->label_integral_time), ui->widget_IntegralTime,
          static_cast<QWidget*>(ui->label_distance_range), ui->widget_minDistance,
          static_cast<QWidget*>(ui->label_distance_range_2), ui->widget_maxDistance,
          static_cast<QWidget*>(ui->label_frameRate), static_cast<QWidget*>(ui->slider_frame_rate),
          static_cast<QWidget*>(ui->label_frame_rate)})
        w->setVisible(bVisible);
}

// --- resolution writes ---------------------------------------------------------------------------

void ParameterSettingWidget::slot_change_resolution(int index)
{
    if (index < 0)
        return;  // the list was emptied; there is nothing to write
    const ResolutionInfo record = recordAt(index);
    const uint32_t id = CurrentDeviceId();
    DeviceControl* control = DeviceControl::GetInstance();
    // Read before the writes; ChangeStreaming is later given this same type.
    const StreamType streamType = control->GetCurrentStreamType(id);

    switch (role()) {
    case Role::Depth:
        // Depth and IR get the same record. Their results are not checked; only the
        // ChangeStreaming result gates the parameter read.
        SetResolution(id, RESOLUTION_KIND_DEPTH, record);
        SetResolution(id, RESOLUTION_KIND_IR, record);
        if (control->ChangeStreaming(id, streamType) == EC_SUCCESS) {
            // The integration-time range follows the depth resolution. A failed read must not
            // push a default record into the camera.
            DeviceParam param;
            // setIntegralTimeRange is not signal-blocked, so a changed integration value here also
            // schedules a deferred integration-time write, while the distance bounds are only
            // shown.
            if (control->GetDeviceParam(id, param) == EC_SUCCESS)
                updateSlidersFromParam(param);
        }
        break;
    case Role::Rgb:
        // The RGB write result is ignored; ChangeStreaming runs either way.
        SetResolution(id, RESOLUTION_KIND_RGB, record);
        control->ChangeStreaming(id, streamType);
        break;
    case Role::Rgbd:
    case Role::RgbdAI:
        SetResolution(id, RESOLUTION_KIND_RGBD, record);
        // Emitted before ChangeStreaming, so with a direct connection the depth and RGB panels
        // write their matching resolutions before the stream changes.
        emit sig_set_depth_rgb_resolution(record);
        control->ChangeStreaming(id, streamType);
        break;
    case Role::Other: break;
    }
}

void ParameterSettingWidget::slot_set_resolution(PublicGraphType graphType)
{
    // Taken before any RGB-D adjustment; with an empty combo this is recordAt's default record.
    ResolutionInfo record = currentRecord();
    // Kept for logSuccess, which applyResolutionToDevice also uses later.
    m_graphType = graphType;
    const uint32_t id = CurrentDeviceId();
    // Graph types without a case leave this at -1 and make no write.
    int result = -1;  // no write made

    switch (graphType) {
    case PUBLIC_GRAPH_DEPTH:
        result = SetResolution(id, RESOLUTION_KIND_DEPTH, record);
        // A failed depth write returns before IR is written.
        if (result == EC_FAILED) {
            LOG_ERROR << "Device_" << id << " Info:set GRAPHTYPE_DEPTH resolution " << record.nWidth
                      << "*" << record.nHeight << " failed";
            return;
        }
        result = SetResolution(id, RESOLUTION_KIND_IR, record);
        if (result == EC_FAILED) {
            LOG_ERROR << "Device_" << id << " Info:set GRAPHTYPE_IR resolution " << record.nWidth
                      << "*" << record.nHeight << " failed";
            return;
        }
        break;
    case PUBLIC_GRAPH_RGB:
        result = SetResolution(id, RESOLUTION_KIND_RGB, record);
        if (result == EC_FAILED) {
            LOG_ERROR << "Device_" << id << " Info:set GRAPHTYPE_RGB resolution " << record.nWidth
                      << "*" << record.nHeight << " failed";
            return;
        }
        break;
    case PUBLIC_GRAPH_RGBD: {
        // sender() is the object whose signal started this call; a null sender leaves the combo's
        // record as it is.
        record = deriveRgbdRecord(sender(), record);
        // This result is replaced by the section follow-up writes below; outside those sections it
        // is the one checked for the success line.
        result = SetResolution(id, RESOLUTION_KIND_RGBD, record);
        // On a Depth or Rgb panel this moves its own combo, and with signals live,
        // slot_change_resolution writes that choice too.
        selectDerivedResolution(record);
        const QString section = sectionName();
        if (section == QLatin1String("DepthFold")) {
            // The DepthFold section always follows with depth 640×480, code 2, whatever record was
            // derived.
            const ResolutionInfo depth = MakeResolution(640, 480, 2);
            result = SetResolution(id, RESOLUTION_KIND_DEPTH, depth);
            if (result == EC_FAILED) {
                LOG_ERROR << "Device_" << id << " Info:set RGBD GRAPHTYPE_DEPTH resolution "
                          << depth.nWidth << "*" << depth.nHeight << " failed";
                return;
            }
        } else if (section == QLatin1String("RGBFold")) {
            ResolutionInfo rgb;
            // Width decides the RGB follow-up. For example, a derived 1920 record writes 1920×1080
            // code 4, and 640 writes 960×540 code 3 on twin-lens devices or 640×480 code 2
            // otherwise; any other width writes no RGB.
            switch (record.nWidth) {
            case 1920: rgb = MakeResolution(1920, 1080, 4); break;
            case 960: rgb = MakeResolution(960, 540, 3); break;
            case 1600: rgb = MakeResolution(1600, 1200, 5); break;
            case 800: rgb = MakeResolution(800, 600, 6); break;
            case 640:
                rgb = IsDualType(g_nCurrentDeviceType) ? MakeResolution(960, 540, 3)
                                                       : MakeResolution(640, 480, 2);
                break;
            default: break;
            }
            if (rgb.nWidth != 0) {
                result = SetResolution(id, RESOLUTION_KIND_RGB, rgb);
                if (result == EC_FAILED) {
                    LOG_ERROR << "Device_" << id << " Info:set RGBD GRAPHTYPE_RGB resolution "
                              << rgb.nWidth << "*" << rgb.nHeight << " failed";
                    return;
                }
            }
        }
        break;
    }
    default: break;
    }
    // The line prints the derived RGB-D record, even when the last write was the depth or RGB
    // follow-up.
    if (result == EC_SUCCESS)
        logSuccess(record);
}

ResolutionInfo ParameterSettingWidget::deriveRgbdRecord(QObject* section, ResolutionInfo record)
{
    if (!section)
        return record;
    const int type = g_nCurrentDeviceType;
    // findChildren searches recursively, so matching folds at any depth are checked; if both RGB-D
    // folds qualify, the later one's record wins.
    const QList<QWidget*> nested = section->findChildren<QWidget*>();
    for (QWidget* fold : nested) {
        const QString name = fold->objectName();
        if (name != QLatin1String("RGBDFold") && name != QLatin1String("RGBDAIFold"))
            continue;
        QComboBox* resolutions = fold->findChild<QComboBox*>(QStringLiteral("combo_resolution"));
        QComboBox* mapping = fold->findChild<QComboBox*>(QStringLiteral("comboBox"));
        // A fold lacking either combo is skipped.
        if (!resolutions || !mapping)
            continue;
        const QString mode = mapping->currentText();
        int pick = -1;
        // RGBToDepth picks the first item containing "640*480"; a mode text matching neither name
        // picks nothing.
        if (mode == QLatin1String("RGBToDepth")) {
            for (int i = 0; i < resolutions->count() && pick < 0; ++i) {
                if (resolutions->itemText(i).contains(QLatin1String("640*480")))
                    pick = i;
            }
        } else if (mode == QLatin1String("DepthToRGB")) {
            if (IsDualType(type)) {
                for (int i = 0; i < resolutions->count() && pick < 0; ++i) {
                    if (resolutions->itemText(i).contains(QLatin1String("960*540")))
                        pick = i;
                }
            } else {
                // Non-twin devices take the last item, e.g. index 2 of three; an empty list gives
                // -1 and no pick.
                pick = resolutions->count() - 1;
            }
        }
        if (pick >= 0) {
            resolutions->setCurrentIndex(pick);  // live: that panel writes its own choice
            // The returned record is that fold's item data, not this panel's.
            record = resolutions->itemData(pick).value<ResolutionInfo>();
        }
    }
    return record;
}

void ParameterSettingWidget::selectDerivedResolution(const ResolutionInfo& resolution)
{
    // Same text choice as slot_set_depth_or_rgb_resolution but without an explicit write; with
    // signals live, each change still writes through slot_change_resolution. Other widths on
    // non-TR9MAX devices select nothing.
    switch (role()) {
    case Role::Depth: selectItemsContaining(QStringLiteral("640")); break;
    case Role::Rgb:
        if (g_nCurrentDeviceType == DEVICE_TYPE_TR9MAX)
            selectItemsContaining(QString::number(resolution.nWidth));
        else if (resolution.nWidth == 1920)
            selectItemsContaining(QStringLiteral("1920"));
        else if (resolution.nWidth == 960 || resolution.nWidth == 640)
            selectItemsContaining(QStringLiteral("960"));
        break;
    default: break;
    }
}

void ParameterSettingWidget::slot_set_depth_or_rgb_resolution(ResolutionInfo resolution)
{
    // Empty text means no rule applies, e.g. an Rgb panel given width 1600 on a non-TR9MAX device,
    // and the call returns without writing.
    QString text;
    int kind = 0;
    switch (role()) {
    case Role::Depth:
        text = QStringLiteral("640");
        kind = RESOLUTION_KIND_DEPTH;
        break;
    case Role::Rgb:
        kind = RESOLUTION_KIND_RGB;
        if (g_nCurrentDeviceType == DEVICE_TYPE_TR9MAX)
            text = QString::number(resolution.nWidth);
        else if (resolution.nWidth == 1920)
            text = QStringLiteral("1920");
        else if (resolution.nWidth == 960 || resolution.nWidth == 640)
            text = QStringLiteral("960");
        break;
    default: break;
    }
    if (text.isEmpty())
        return;

    const uint32_t id = CurrentDeviceId();
    QComboBox* combo = ui->combo_resolution;
    int result = EC_SUCCESS;
    // Each matching item is made current, which with live signals also runs
    // slot_change_resolution, and is then written again explicitly. result keeps only the last
    // write and stays EC_SUCCESS when nothing matches.
    for (int i = 0; i < combo->count(); ++i) {
        if (!combo->itemText(i).contains(text))
            continue;
        combo->setCurrentIndex(i);
        result = SetResolution(id, kind, recordAt(i));
    }
    if (result != EC_SUCCESS) {
        // The logged size is the incoming RGB-D record, not the one written.
        LOG_ERROR << "Device_" << id << " Info:set " << objectName().toStdString() << " resolution "
                  << resolution.nWidth << "*" << resolution.nHeight << " failed";
    }
}

void ParameterSettingWidget::applyResolutionToDevice(PublicGraphType graphType)
{
    const ResolutionInfo record = currentRecord();
    const uint32_t id = CurrentDeviceId();
    int result = EC_SUCCESS;
    // Only a refusal by the camera stops the re-apply; any other result (no parameter record, a
    // kind the controller does not know) lets the next write go, and only the success line
    // depends on the last write.
    auto write = [&](int kind, const char* what) {
        result = SetResolution(id, kind, record);
        if (result == EC_FAILED) {
            LOG_ERROR << "Device_" << id << " Info:set " << what << " resolution " << record.nWidth
                      << "*" << record.nHeight << " failed";
        }
        return result != EC_FAILED;
    };
    // Depth is written before IR; a refusal of depth skips IR.
    if (graphType == PUBLIC_GRAPH_DEPTH) {
        if (!write(RESOLUTION_KIND_DEPTH, "GRAPHTYPE_DEPTH") ||
            !write(RESOLUTION_KIND_IR, "GRAPHTYPE_IR"))
            return;
    } else if (graphType == PUBLIC_GRAPH_RGB) {
        if (!write(RESOLUTION_KIND_RGB, "GRAPHTYPE_RGB"))
            return;
    }
    if (result == EC_SUCCESS)
        logSuccess(record);
}

void ParameterSettingWidget::logSuccess(const ResolutionInfo& resolution)
{
    // Named from m_graphType, the type of the last slot_set_resolution call, so
    // applyResolutionToDevice logs under that name rather than its own argument; before any such
    // call the name is empty.
    const char* name = m_graphType == PUBLIC_GRAPH_DEPTH  ? "DEPTH"
                       : m_graphType == PUBLIC_GRAPH_RGB  ? "RGB"
                       : m_graphType == PUBLIC_GRAPH_RGBD ? "RGBD"
                                                          : "";
    LOG_DEBUG << "Device_" << CurrentDeviceId() << " Info:set " << name << " resolution "
              << resolution.nWidth << "*" << resolution.nHeight << " success";
}

void ParameterSettingWidget::slot_send_selected_resolution(int index)
{
    // Nothing is connected here; the record is read and left alone.
    (void)recordAt(index);
}

// --- mapping mode --------------------------------------------------------------------------------

void ParameterSettingWidget::slot_change_mapping_mode(int index)
{
    // -1 arrives when the combo is cleared; only the two known items act.
    if (index != 0 && index != 1)
        return;
    const bool depthToRgb = index == 0;
    const uint32_t id = CurrentDeviceId();
    // A failed write is only logged; the resolution re-pick and the RGB-D write below still run.
    const int result = DeviceControl::GetInstance()->SetMappingMode(id, depthToRgb);
    if (result != EC_SUCCESS)
        LOG_ERROR << "Set mapping mode failed";
    else
        LOG_DEBUG << "Set mapping mode success";

    QComboBox* combo = ui->combo_resolution;
    if (depthToRgb) {
        // DepthToRGB on twin-lens devices selects the first item without "640*480"; on other
        // devices the current item stays.
        if (IsDualType(g_nCurrentDeviceType)) {
            for (int i = 0; i < combo->count(); ++i) {
                if (!combo->itemText(i).contains(QLatin1String("640*480"))) {
                    combo->setCurrentIndex(i);
                    break;
                }
            }
        }
    } else {
        // RGBToDepth selects the first "640*480" item. Signals are live, so either selection also
        // runs slot_change_resolution.
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).contains(QLatin1String("640*480"))) {
                combo->setCurrentIndex(i);
                break;
            }
        }
    }
    // Writes the RGB-D size for the new selection, then hides the rows that do not fit the mode.
    slot_set_resolution(PUBLIC_GRAPH_RGBD);
    slot_set_resolution_disable_selected(depthToRgb);
}

void ParameterSettingWidget::slot_set_resolution_disable_selected(bool bTofToRgb)
{
    QComboBox* combo = ui->combo_resolution;
    // Row hiding needs a QListView popup; any other view leaves every row shown.
    auto* view = qobject_cast<QListView*>(combo->view());
    if (!view)
        return;
    const int type = g_nCurrentDeviceType;
    // Device types whose facts lack rgb keep every row shown.
    if (!DeviceTypeFactsOf(type).rgb)
        return;
    const QSignalBlocker blocker(combo);
    for (int i = 0; i < combo->count(); ++i) {
        const bool has640 = combo->itemText(i).contains(QLatin1String("640*480"));
        bool hidden;
        // DepthToRGB hides the 640*480 rows, except on TR9MAX where all rows stay; RGBToDepth
        // hides every other row. For example, items 640*480 and 1280*720 in RGBToDepth leave only
        // 640*480 visible. Hiding affects only the popup, so a hidden row can still be current.
        if (type == DEVICE_TYPE_TR9MAX && bTofToRgb)
            hidden = false;
        else
            hidden = bTofToRgb ? has640 : !has640;
        view->setRowHidden(i, hidden);
    }
}

// --- frame rate, integration time, distance range ------------------------------------------------

void ParameterSettingWidget::setFrameRateVisible(bool bVisible)
{
    ui->label_frameRate->setVisible(bVisible);
    ui->widget_frameRate->setVisible(bVisible);
}

void ParameterSettingWidget::setFrameRateValue(int nFps)
{
    // Kept so a language change can rebuild the label; the blocker keeps the slider move from
    // reaching slot_set_frame_rate.
    m_nFrameRate = nFps;
    ui->label_frame_rate->setText(QString::number(nFps) + QStringLiteral("fps"));
    const QSignalBlocker blocker(ui->slider_frame_rate);
    ui->slider_frame_rate->setValue(nFps);
}

void ParameterSettingWidget::setIntegralTimeRange(int nMin, int nMax, int nValue)
{
    // Not blocked: setRange may clamp and setValue may move the slider, and either change runs
    // slot_update_integralTime_label, which schedules a deferred write.
    ui->slider_integral_time->setRange(nMin, nMax);
    ui->slider_integral_time->setValue(nValue);
}

void ParameterSettingWidget::setDistanceMinRange(int nMin, int nMax, int nValue)
{
    // Shown without writing: the values came from the camera, and writing each bound as it
    // arrives would send it pairs mixed from two devices.
    {
        const QSignalBlocker blocker(ui->slider_distance_range_min);
        ui->slider_distance_range_min->setRange(nMin, nMax);
        ui->slider_distance_range_min->setValue(nValue);
    }
    // Read back after setRange has clamped, e.g. value 9000 with range 0..5000 shows "5000mm" and
    // stores 5000. The blocker also silences the gap-keeping slot, so the sliders are not pushed
    // apart during a fill.
    showDistanceMin(ui->slider_distance_range_min->value());
}

void ParameterSettingWidget::setDistanceMaxRange(int nMin, int nMax, int nValue)
{
    {
        const QSignalBlocker blocker(ui->slider_distance_range_max);
        ui->slider_distance_range_max->setRange(nMin, nMax);
        ui->slider_distance_range_max->setValue(nValue);
    }
    showDistanceMax(ui->slider_distance_range_max->value());
}

void ParameterSettingWidget::updateSlidersFromParam(const DeviceParam& param)
{
    // Integration time comes first, then both distance bounds from the same measure range; only
    // the integration step can reach the device.
    setIntegralTimeRange(param.nIntegralTimeMin, param.nIntegralTimeMax, param.nIntegralTime);
    setDistanceMinRange(param.nMeasureRangeMin, param.nMeasureRangeMax, param.nUserRangeMin);
    setDistanceMaxRange(param.nMeasureRangeMin, param.nMeasureRangeMax, param.nUserRangeMax);
}

void ParameterSettingWidget::showDistanceMin(int nValue)
{
    ui->edit_distance_range_min->setText(QString::number(nValue) + QStringLiteral("mm"));
    // This pair is what every distance write sends, so a blocked fill still sets the other bound
    // of the next write.
    m_nDistanceMin = nValue;
}

void ParameterSettingWidget::showDistanceMax(int nValue)
{
    ui->edit_distance_range->setText(QString::number(nValue) + QStringLiteral("mm"));
    m_nDistanceMax = nValue;
}

void ParameterSettingWidget::slot_update_integralTime_label(int nValue)
{
    ui->edit_integral_time->setText(QString::number(nValue) + QStringLiteral("us"));
    // Restarts before storing, so a pending write for another device, flushed inside, still sends
    // the old value meant for it.
    restartDeferral(m_nIntegralTimerId, m_nIntegralDeviceId, false);
    m_nIntegralTime = nValue;
}

void ParameterSettingWidget::slot_update_distanceMin_label(int nValue)
{
    showDistanceMin(nValue);
    // Written at once with both bounds, unlike the deferred settings.
    DeviceControl::GetInstance()->SetDistanceUserRange(CurrentDeviceId(), m_nDistanceMin,
                                                       m_nDistanceMax);
}

void ParameterSettingWidget::slot_update_distanceMax_label(int nValue)
{
    showDistanceMax(nValue);
    DeviceControl::GetInstance()->SetDistanceUserRange(CurrentDeviceId(), m_nDistanceMin,
                                                       m_nDistanceMax);
}

void ParameterSettingWidget::slot_slider_distance_range_min_change(int value)
{
    QSlider* minSlider = ui->slider_distance_range_min;
    QSlider* maxSlider = ui->slider_distance_range_max;
    // Example with gap 10 and a max-slider top of 5000: min dragged to 4995 is set back to 4990;
    // with max at 100, min dragged to 115 moves max to 125. Each setValue re-enters both slots of
    // the slider it moves.
    if (value + m_nDistanceGap > maxSlider->maximum())
        minSlider->setValue(maxSlider->maximum() - m_nDistanceGap);
    else if (value - maxSlider->sliderPosition() >= m_nDistanceGap)
        maxSlider->setValue(value + m_nDistanceGap);
}

void ParameterSettingWidget::slot_slider_distance_range_max_change(int value)
{
    QSlider* minSlider = ui->slider_distance_range_min;
    QSlider* maxSlider = ui->slider_distance_range_max;
    // A max below the gap is raised to it, e.g. 5 becomes 10. A max dragged below min pulls min to
    // max minus the gap, e.g. max 200 under min 250 sets min to 190.
    if (value - m_nDistanceGap < 0)
        maxSlider->setValue(m_nDistanceGap);
    else if (minSlider->sliderPosition() > value)
        minSlider->setValue(value - m_nDistanceGap);
}

void ParameterSettingWidget::slot_set_frame_rate(int value)
{
    // The label and m_nFrameRate follow every step; whether and when the device is written depends
    // on the type.
    ui->label_frame_rate->setText(QString::number(value) + QStringLiteral("fps"));
    m_nFrameRate = value;
    if (DefersFrameRate(g_nCurrentDeviceType)) {
        restartDeferral(m_nFrameRateTimerId, m_nFrameRateDeviceId, true);
        // Stored after the restart, so a write flushed for another device still sends that
        // device's value.
        m_nPendingFrameRate = value;
        return;
    }
    // Immediate path: each step is written, and a failure raises a critical box with no parent
    // given.
    if (DeviceControl::GetInstance()->SetFrameRate(CurrentDeviceId(), value) != EC_SUCCESS) {
        LOG_ERROR << "Set frame rate failed";
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Set frame rate failed"));
    }
}

void ParameterSettingWidget::restartDeferral(int& nTimerId, uint32_t& nDeviceId, bool bFrameRate)
{
    // A timer id of 0 means no write is pending.
    const uint32_t id = CurrentDeviceId();
    if (nTimerId != 0) {
        // Killed rather than left to fire, so only one write follows the last step of a drag.
        killTimer(nTimerId);
        nTimerId = 0;
        // A value still waiting for another device goes there now, before this one replaces it.
        if (nDeviceId != id) {
            if (bFrameRate)
                writeFrameRate(nDeviceId);
            else
                writeIntegralTime(nDeviceId);
        }
    }
    nDeviceId = id;
    // A coarse timer is enough for a 200 ms settle; its id marks the pending write until
    // timerEvent clears it.
    nTimerId = startTimer(kDeferralMs, Qt::CoarseTimer);
}

void ParameterSettingWidget::writeIntegralTime(uint32_t nDeviceId)
{
    // Sends the stored value; the result is not checked.
    DeviceControl::GetInstance()->SetIntegralTime(nDeviceId, m_nIntegralTime);
}

void ParameterSettingWidget::writeFrameRate(uint32_t nDeviceId)
{
    // A deferred write fails after the drag has ended: the box is the panel's own.
    if (DeviceControl::GetInstance()->SetFrameRate(nDeviceId, m_nPendingFrameRate) != EC_SUCCESS) {
        LOG_ERROR << "Set frame rate failed";
        // Parented to this panel, unlike the box on the immediate path.
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Set frame rate failed"),
                                this);
    }
}

void ParameterSettingWidget::timerEvent(QTimerEvent* e)
{
    // Timers from startTimer repeat, so each is killed on its first tick to act once. The id is
    // zeroed before writing so restartDeferral sees nothing pending.
    if (e->timerId() == m_nIntegralTimerId) {
        killTimer(m_nIntegralTimerId);
        m_nIntegralTimerId = 0;
        writeIntegralTime(m_nIntegralDeviceId);
    } else if (e->timerId() == m_nFrameRateTimerId) {
        killTimer(m_nFrameRateTimerId);
        m_nFrameRateTimerId = 0;
        writeFrameRate(m_nFrameRateDeviceId);
    }
}

bool ParameterSettingWidget::event(QEvent* e)
{
    // Runs on every Show, so rows made visible by a fill are hidden again the next time the panel
    // appears.
    if (e->type() == QEvent::Show && (role() == Role::Rgb || role() == Role::RgbdAI)) {
        // These panels are sized to their resolution row; the rows below are not theirs, and
        // left in the layout they would squeeze that row out of shape.
        for (QWidget* row :
             {static_cast<QWidget*>(ui->widget_mappingMode),
              static_cast<QWidget*>(ui->label_frameRate), ui->widget_frameRate,
              static_cast<QWidget*>(ui->label_integral_time), ui->widget_IntegralTime,
              static_cast<QWidget*>(ui->label_distance_range), ui->widget_minDistance,
              static_cast<QWidget*>(ui->label_distance_range_2), ui->widget_maxDistance})
            row->hide();
    }
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // retranslateUi resets the value label to its designer text, so the last frame rate is put
        // back.
        ui->label_frame_rate->setText(QString::number(m_nFrameRate) + QStringLiteral("fps"));
    }
    return QWidget::event(e);
}
