// The column shows one device: slot_update_param and its steps.
#include "ModuleParamSettingWidget.h"

#include "DeviceControl.h"
#include "DeviceInfoWidget.h"
#include "FilterParamInfoList.h"
#include "FilterSettingWidget.h"
#include "GlobalDefine.h"
#include "MessageDispatcher.h"
#include "MicroFoldWidget.h"
#include "ParameterSettingWidget.h"
#include "TriggerControlWidget.h"

#include <QTimer>

void ModuleParamSettingWidget::slot_update_param(DeviceParam devParam)
{
    // A section is in the middle of switching a stream: show the new device once it is done.
    if (MicroFoldWidget::isStreamProcedureRunning()) {
        // Only the latest waiting refill is kept: a second call during the same procedure replaces
        // the stored copy, and start() on a running timer restarts it.
        m_pendingParam.reset(new DeviceParam(devParam));
        m_pendingTimer->start();
        return;
    }

    // The globals are set before applyLiveStreamSwitches, which looks up the live stream by
    // g_nCurrentDeviceId, so they must stay ahead of it.
    g_nCurrentDeviceId = static_cast<int>(devParam.devInfo.nId);
    m_nShownDeviceId = g_nCurrentDeviceId;
    g_nCurrentDeviceType = devParam.devInfo.nType;
    g_strCurrentDeviceSN = QString::fromUtf8(devParam.strSN.c_str());

    m_pDepthParameter->setFrameRateVisible(devParam.bFrameRateEnabled);
    // Hidden for every device here; applyDeviceTypeVisibility shows it again only for a known type
    // whose facts allow a trigger.
    m_pTriggerFold->hide();
    applyDeviceTypeVisibility(devParam);

    m_pDeviceInfoWidget->SetDeviceInfo(
        static_cast<uint32_t>(devParam.devInfo.nType), QString::fromUtf8(devParam.strSN.c_str()),
        QString::fromUtf8(devParam.strHWVersion.c_str()), devParam.devInfo.nIp);

    // Built before the filter panel is touched and handed to it only after applyFilterPanel has
    // resized the section.
    const std::vector<FilterParamInfo> filterInfo =
        MakeFilterParamInfoList(devParam.mapFilterParams);
    // The minimum and maximum distance controls share the device's measure range and differ only
    // in the user value they start at.
    m_pDepthParameter->setIntegralTimeRange(devParam.nIntegralTimeMin, devParam.nIntegralTimeMax,
                                            devParam.nIntegralTime);
    m_pDepthParameter->setDistanceMinRange(devParam.nMeasureRangeMin, devParam.nMeasureRangeMax,
                                           devParam.nUserRangeMin);
    m_pDepthParameter->setDistanceMaxRange(devParam.nMeasureRangeMin, devParam.nMeasureRangeMax,
                                           devParam.nUserRangeMax);
    // A device without a depth resolution list leaves the list the panel already held.
    const auto depthList = devParam.mapSupportedResolutions.find(RESOLUTION_KIND_DEPTH);
    if (depthList != devParam.mapSupportedResolutions.end())
        m_pDepthParameter->setResolutionList(depthList->second);

    m_pFilterSettingWidget->SetFilterState(devParam.bFilterOn, devParam.bFlip, devParam.bMirror);
    // Runs after SetFilterState so that the panel size follows the bFilterOn just shown.
    applyFilterPanel(devParam);
    m_pFilterSettingWidget->SetFilterParamInfo(filterInfo);
    m_pFilterSettingWidget->SetDeviceFilterList(
        std::vector<unsigned int>(devParam.vecFilterList.begin(), devParam.vecFilterList.end()));
    // During a recorded RGB-D or RGB-D-with-AI stream the undistortion boxes keep their check
    // state; applyDeviceTypeVisibility has already decided whether they can be changed.
    if (devParam.eStreamType != STREAM_RGBD && devParam.eStreamType != STREAM_RGBDAI) {
        m_pFilterSettingWidget->SetDepthUndistortChecked(devParam.bUndistort);
        m_pFilterSettingWidget->SetPointCloudUndistortChecked(devParam.bPointCloudUndistort);
    }

    applyResolutions(devParam);
    applyLiveStreamSwitches(DeviceControl::GetInstance()->GetCurrentStreamType(
        static_cast<uint32_t>(g_nCurrentDeviceId)));
    applyFoldStates(devParam);

    MessageDispatcher::GetInstance().Notify(MSG_PARAM_UPDATED, nullptr);
    m_pTriggerControlWidget->setTriggerModeIndex(devParam.nTriggerMode);
    emit sig_change_language(g_languageIndex);
}

void ModuleParamSettingWidget::applyDeviceTypeVisibility(const DeviceParam& devParam)
{
    const DeviceTypeFacts& facts = DeviceTypeFactsOf(devParam.devInfo.nType);
    const StreamType recorded = devParam.eStreamType;
    // A type the program does not know gets every stream section, as right after construction:
    // which camera the column showed before must not decide which streams this one can start.
    const bool colourSections = facts.rgb || !facts.known;
    m_pRgbCameraFold->setVisible(colourSections);
    m_pRgbdFusionFold->setVisible(colourSections);
    // The AI section follows facts.ai alone, so the unknown-type rule above does not show it.
    m_pRgbdAiFusionFold->setVisible(facts.ai);
    // For an unknown type the trigger stays hidden and the amplitude filter type stays as the
    // previous device left it.
    if (facts.known) {
        if (facts.trigger)
            m_pTriggerFold->show();
        m_pFilterSettingWidget->SetAmplitudeFilterType(facts.amplitudeFilter);
    }
    // A recorded RGB-D stream locks undistortion off; on the RGB models so does the RGB-D stream
    // with AI detection.
    const bool undistort =
        facts.undistortion && recorded != STREAM_RGBD && !(facts.rgb && recorded == STREAM_RGBDAI);
    // Example: a known type with undistortion and no RGB that recorded STREAM_RGBDAI keeps both
    // boxes enabled; the same type with RGB gets them disabled.
    m_pFilterSettingWidget->SetDepthUndistortEnabled(undistort);
    m_pFilterSettingWidget->SetPointCloudUndistortEnabled(undistort);
}

void ModuleParamSettingWidget::applyFilterPanel(const DeviceParam& devParam)
{
    // A folded filter section keeps its sizes, and they are worked out again on a later refill
    // made while it is unfolded.
    if (!m_pFilterFold->isUnfolded())
        return;
    // The panel's height without its per-filter frame is 115 here.
    const int panelHeight = devParam.bFilterOn ? 335 : 115;
    m_pFilterSettingWidget->setFixedHeight(panelHeight);
    // The section is 35 taller than its panel: with the filter on, 335 becomes 370, with it off,
    // 115 becomes 150.
    m_pFilterFold->setFixedHeight(panelHeight + 35);
    m_pFilterFold->setUnfoldHeight(panelHeight + 35);
    // Reads the filter section's height set just above, so these lines must stay after it.
    const int depthHeight =
        m_pDepthFold->height() + m_pFilterFold->height() + m_pIrFold->height() + 35;
    m_pDepthCameraFold->setFixedHeight(depthHeight);
    m_pDepthCameraFold->setUnfoldHeight(depthHeight);
}

void ModuleParamSettingWidget::applyResolutions(const DeviceParam& devParam)
{
    const auto& supported = devParam.mapSupportedResolutions;
    const auto& current = devParam.mapCurrentResolution;

    const auto depthCurrent = current.find(RESOLUTION_KIND_DEPTH);
    // A device without a current depth resolution leaves the previous selection.
    if (depthCurrent != current.end())
        m_pDepthParameter->setCurrentResolution(depthCurrent->second);
    m_pDepthParameter->setFrameRateValue(devParam.nFrameRate);
    update();

    const auto rgbList = supported.find(RESOLUTION_KIND_RGB);
    if (rgbList != supported.end())
        m_pRgbParameter->setResolutionList(rgbList->second);
    const auto rgbCurrent = current.find(RESOLUTION_KIND_RGB);
    if (rgbCurrent != current.end())
        m_pRgbParameter->setCurrentResolution(rgbCurrent->second);

    // The RGB-D and RGB-D-with-AI panels share the RGB-D list, current resolution and mapping
    // mode; there is no separate AI kind.
    const auto rgbdList = supported.find(RESOLUTION_KIND_RGBD);
    if (rgbdList != supported.end()) {
        m_pRgbdParameter->setResolutionList(rgbdList->second);
        m_pRgbdAiParameter->setResolutionList(rgbdList->second);
    }
    const auto rgbdCurrent = current.find(RESOLUTION_KIND_RGBD);
    if (rgbdCurrent != current.end()) {
        m_pRgbdParameter->setCurrentResolution(rgbdCurrent->second);
        m_pRgbdAiParameter->setCurrentResolution(rgbdCurrent->second);
    }

    // Mapping modes are keyed by device id, not by resolution kind.
    const auto mapping = devParam.mapMappingMode.find(devParam.devInfo.nId);
    if (mapping != devParam.mapMappingMode.end()) {
        m_pRgbdParameter->setMappingMode(mapping->second);
        m_pRgbdAiParameter->setMappingMode(mapping->second);
    }
}

void ModuleParamSettingWidget::applyLiveStreamSwitches(StreamType live)
{
    // Which of the depth, IR, RGB and RGB-D switches show as on for one live stream.
    struct Row {
        bool depth, ir, rgb, rgbd;
    };
    Row row{false, false, false, false};
    bool known = true;
    switch (live) {
    case STREAM_DEPTH: row = {true, false, false, false}; break;
    case STREAM_RGB: row = {false, false, true, false}; break;
    case STREAM_DEPTHIR: row = {true, true, false, false}; break;
    case STREAM_DEPTHRGB: row = {true, false, true, false}; break;
    case STREAM_DEPTHIRRGB: row = {true, true, true, false}; break;
    case STREAM_RGBD:
    // Both fusion streams show depth, RGB and RGB-D on and IR off.
    case STREAM_RGBDAI: row = {true, false, true, true}; break;
    // Any other value, such as no stream at all, leaves every switch in the row off.
    default: known = false; break;
    }
    m_pDepthCameraFold->setSwitchState(row.depth);
    m_pIrFold->setSwitchState(row.ir);
    m_pRgbCameraFold->setSwitchState(row.rgb);
    m_pRgbdFusionFold->setSwitchState(row.rgbd);

    const int sw = MicroFoldWidget::BUTTON_SWITCH;
    // With no known stream the three main switches can be used again and the IR switch cannot; the
    // AI section is switched off but its button keeps its enabled state.
    if (!known) {
        m_pRgbdAiFusionFold->setSwitchState(false);
        m_pDepthCameraFold->setButtonEnabled(sw, true);
        m_pRgbCameraFold->setButtonEnabled(sw, true);
        m_pRgbdFusionFold->setButtonEnabled(sw, true);
        m_pIrFold->setButtonEnabled(sw, false);
    } else {
        // During a fusion stream the single-stream switches are locked; the RGB-D switch's button
        // is left as it was, and for any known stream but STREAM_RGBDAI the AI section's switch is
        // not touched.
        const bool fusion = live == STREAM_RGBD || live == STREAM_RGBDAI;
        m_pDepthCameraFold->setButtonEnabled(sw, !fusion);
        m_pIrFold->setButtonEnabled(sw, !fusion);
        m_pRgbCameraFold->setButtonEnabled(sw, !fusion);
        if (live == STREAM_RGBDAI) {
            m_pRgbdAiFusionFold->setSwitchState(true);
            m_pRgbdAiFusionFold->setButtonEnabled(sw, true);
        }
    }

    // The depth and RGB resolution choices are locked while either fusion stream runs, since the
    // fused stream fixes them.
    const bool resolutionFree = live != STREAM_RGBD && live != STREAM_RGBDAI;
    m_pDepthParameter->setResolutionEnabled(resolutionFree);
    m_pRgbParameter->setResolutionEnabled(resolutionFree);
}

void ModuleParamSettingWidget::applyFoldStates(const DeviceParam& devParam)
{
    // Folding all four first means a section without a stored state, and the AI section, which has
    // no key, always ends folded.
    for (MicroFoldWidget* section :
         {m_pRgbdFusionFold, m_pRgbCameraFold, m_pDepthCameraFold, m_pRgbdAiFusionFold})
        section->setFolded(true);
    // Keys 1, 2 and 3 of mapSwitchState name the depth, RGB and RGB-D sections; other keys are
    // ignored.
    const std::pair<int, MicroFoldWidget*> keyed[] = {
        {1, m_pDepthCameraFold}, {2, m_pRgbCameraFold}, {3, m_pRgbdFusionFold}};
    for (const auto& entry : keyed) {
        const auto stored = devParam.mapSwitchState.find(entry.first);
        if (stored == devParam.mapSwitchState.end())
            continue;
        // Folding to the opposite state and pressing the fold button twice leaves the stored
        // state, records it again and refits the section; a section whose switch is off keeps
        // the state set here.
        entry.second->setFolded(!stored->second);
        entry.second->on_pBtn_fold_clicked();
        entry.second->on_pBtn_fold_clicked();
    }
}
