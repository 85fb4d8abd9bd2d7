// The stream switch of a section: runs the plan of Control/StreamSwitchPlan.h that moves the
// device of the click from its running stream type to the one the switch asks for, then shows
// the outcome: the views announced or closed, the buttons, the switch and the fold, or what the
// user sees when the camera refuses.
#include "MicroFoldWidget.h"
#include "ui_MicroFoldWidget.h"

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "FrameDataCenter.h"
#include "GlobalDefine.h"
#include "LogEvent.h"
#include "Logger.h"
#include "StreamSwitchPlan.h"

#include <QPointer>

#include <utility>

namespace {

// The plan numbers sections and outputs as the section's kind and the panels' output type.
static_assert(static_cast<int>(stream_switch::Section::Depth) == MicroFoldWidget::DEPTH &&
                  static_cast<int>(stream_switch::Section::Rgb) == MicroFoldWidget::RGB &&
                  static_cast<int>(stream_switch::Section::Rgbd) == MicroFoldWidget::RGBD &&
                  static_cast<int>(stream_switch::Section::Ir) == MicroFoldWidget::IR &&
                  static_cast<int>(stream_switch::Section::RgbdAi) == MicroFoldWidget::RGBDAI,
              "stream_switch::Section follows MicroFoldWidget::GRAPH_TYPE");
static_assert(static_cast<int>(stream_switch::Output::Depth) == PUBLIC_GRAPH_DEPTH &&
                  static_cast<int>(stream_switch::Output::Rgb) == PUBLIC_GRAPH_RGB &&
                  static_cast<int>(stream_switch::Output::Rgbd) == PUBLIC_GRAPH_RGBD,
              "stream_switch::Output follows PublicGraphType");

bool s_procedureRunning = false;

// Marks a procedure as running for its whole extent, pauses included.
class ProcedureGuard {
public:
    ProcedureGuard() { s_procedureRunning = true; }
    ~ProcedureGuard() { s_procedureRunning = false; }
    ProcedureGuard(const ProcedureGuard&) = delete;
    ProcedureGuard& operator=(const ProcedureGuard&) = delete;
};

// The panels a procedure drives (the resolution writes, the RGB-D lock's fold records, the views
// it opens) act on the program-wide current device. While the steps run, that is the device of
// the click; afterwards the device made current during the repaint pause is current again,
// unless a step itself made another device current.
class CurrentDevicePin {
public:
    CurrentDevicePin(int id, int type, QString serial)
        : m_id(id),
          m_type(type),
          m_serial(std::move(serial)),
          m_otherId(g_nCurrentDeviceId),
          m_otherType(g_nCurrentDeviceType),
          m_otherSerial(g_strCurrentDeviceSN)
    {
        g_nCurrentDeviceId = m_id;
        g_nCurrentDeviceType = m_type;
        g_strCurrentDeviceSN = m_serial;
    }
    ~CurrentDevicePin()
    {
        if (g_nCurrentDeviceId != m_id || g_nCurrentDeviceType != m_type ||
            g_strCurrentDeviceSN != m_serial)
            return;
        g_nCurrentDeviceId = m_otherId;
        g_nCurrentDeviceType = m_otherType;
        g_strCurrentDeviceSN = m_otherSerial;
    }
    CurrentDevicePin(const CurrentDevicePin&) = delete;
    CurrentDevicePin& operator=(const CurrentDevicePin&) = delete;

private:
    const int m_id;
    const int m_type;
    const QString m_serial;
    const int m_otherId;
    const int m_otherType;
    const QString m_otherSerial;
};

// The section's part of a plan: its signals to the panels and the column, and its log lines.
class SectionHost : public stream_switch::StreamSwitchHost {
public:
    explicit SectionHost(MicroFoldWidget& section) : m_section(section) {}

    void SetResolution(stream_switch::Output output) override
    {
        emit m_section.sig_set_resolution(static_cast<PublicGraphType>(output));
    }
    void RewriteResolution(stream_switch::Output output) override
    {
        emit m_section.sig_dislocation_set_resolution(static_cast<PublicGraphType>(output));
    }
    void LockFusion() override { emit m_section.sig_sync_depth_rgb_widget(true); }
    void SwitchIrOff() override { emit m_section.sig_sync_ir_widget(false); }
    void Log(bool failure, uint32_t deviceId, const char* text) override
    {
        if (failure)
            LOG_ERROR << "Device_" << deviceId << text;
        else
            LOG_DEBUG << "Device_" << deviceId << text;
    }

private:
    MicroFoldWidget& m_section;
};

}  // namespace

bool MicroFoldWidget::isStreamProcedureRunning()
{
    return s_procedureRunning;
}

void MicroFoldWidget::on_pBtn_switch_clicked()
{
    if (s_procedureRunning)
        return;
    ProcedureGuard guard;
    m_nProcDeviceId = g_nCurrentDeviceId;
    m_nProcDeviceType = g_nCurrentDeviceType;
    m_strProcDeviceSN = g_strCurrentDeviceSN;

    QPointer<MicroFoldWidget> self(this);
    const bool stopping = m_bSwitchOn;
    setSwitchIcon(!stopping);
    pauseForRepaint();
    if (!self)
        return;
    runStreamProcedure(stopping);
}

void MicroFoldWidget::runStreamProcedure(bool stopping)
{
    using namespace stream_switch;
    const auto id = static_cast<uint32_t>(m_nProcDeviceId);
    const auto section = static_cast<Section>(m_graphType);
    // Read once, before any call; an RGB-D start reads it itself, after announcing the start.
    const bool readsInRun = !stopping && StartReadsStream(section);
    const StreamType live =
        readsInRun ? STREAM_NONE : DeviceControl::GetInstance()->GetCurrentStreamType(id);
    const Plan plan = stopping ? PlanStreamStop(section, live)
                               : PlanStreamStart(section, live, m_nProcDeviceType);
    {
        CurrentDevicePin pin(m_nProcDeviceId, m_nProcDeviceType, m_strProcDeviceSN);
        SectionHost host(*this);
        const Outcome outcome = RunStreamSwitch(plan, id, live, host);
        if (outcome.ok) {
            if (stopping)
                stopSucceeded(plan);
            else
                startSucceeded(plan);
            return;
        }
        // A refused stop leaves this section's stream running; a refused start leaves it off.
        setSwitchIcon(stopping);
        if (outcome.streamChanged)
            emit sig_sync_live_stream(m_nProcDeviceId, outcome.now);
    }
    pauseForRepaint();
    DialogSeam::ShowMessage(QMessageBox::Critical, QStringLiteral("Error"),
                            stopping ? tr("Stop stream failed!") : tr("Start stream failed!"));
}

void MicroFoldWidget::startSucceeded(const stream_switch::Plan& plan)
{
    emit sig_sync_enable_depth_widget_exportSDK_config(true);
    emit sig_sync_disable_depth_widget_importSDK_config(false);
    ui->pushButton_saveSDKConfig->setEnabled(true);
    ui->pushButton_importSDKConfig->setEnabled(false);
    m_bSwitchOn = true;

    QVariantList list;
    list << m_nProcDeviceId << m_strProcDeviceSN << static_cast<qulonglong>(plan.viewKinds.size());
    for (ObserverType kind : plan.viewKinds)
        list << static_cast<int>(kind);
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, list);
}

void MicroFoldWidget::stopSucceeded(const stream_switch::Plan& plan)
{
    emit sig_sync_enable_depth_widget_exportSDK_config(false);
    emit sig_sync_disable_depth_widget_importSDK_config(true);
    ui->pushButton_saveSDKConfig->setEnabled(false);
    ui->pushButton_importSDKConfig->setEnabled(true);
    for (stream_switch::Section closed : plan.closedSections) {
        // The section's own views go by its property, as the view container reads it.
        const QVariant kind = closed == static_cast<stream_switch::Section>(m_graphType)
                                  ? property("graphType")
                                  : QVariant(static_cast<int>(closed));
        CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_CLOSE_GRAPH_LIST,
                                        QVariantList{m_nProcDeviceId, kind});
    }
    if (m_graphType == RGBD || m_graphType == RGBDAI)
        emit sig_sync_depth_rgb_widget(false);
    // Switching off always leaves the section folded and records that for the device.
    m_bUnfolded = true;
    toggleFoldFor(m_nProcDeviceId);
    m_bSwitchOn = false;
}
