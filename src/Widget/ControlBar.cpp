/*
 * Builds the device-list panel, wires its tab widget, the event bus and the device-state signal,
 * and creates the settings column 500 ms later through a single-shot timer. When the parameter tab
 * is chosen, or the bus announces the graph list, the current device's parameters are read from
 * DeviceControl: on success the settings column is shown and fed through sig_update_param_widget,
 * otherwise it is hidden. A language change retranslates the form and relabels the cards by
 * position. Showing the panel splits the tab widget's width among its tabs. The destructor waits
 * for the open-all task before closing the listed devices.
 */
#include "ControlBar.h"

#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "LogEvent.h"
#include "MessageDispatcher.h"
#include "MicroDeviceCardWidget.h"
#include "ModuleParamSettingWidget.h"
#include "ui_ControlBar.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QTimer>

namespace {
// The loading label is a 100 px square whose top edge sits 150 px below the top of the panel.
constexpr int kLoadingSize = 100;
constexpr int kLoadingTop = 150;
constexpr int kSettingColumnDelayMs = 500;
}  // namespace

ControlBar::ControlBar(QWidget* parent) : QWidget(parent), ui(new Ui::ControlBarClass)
{
    ui->setupUi(this);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this,
            &ControlBar::slot_change_device_param_setting);

    // Outside any layout and created after the form, so it lies above the tab widget.
    m_pLoadingMovie =
        new QMovie(QStringLiteral(":/MainFrame/Image/loading_new.gif"), QByteArray(), this);
    m_pLoadingLabel = new QLabel(this);
    m_pLoadingLabel->setObjectName(QStringLiteral("label_loading"));
    m_pLoadingLabel->setFixedSize(kLoadingSize, kLoadingSize);
    m_pLoadingLabel->setMovie(m_pLoadingMovie);
    // Placed once, from the width the panel has while it is being constructed; the centred x is
    // then shifted 25 px to the right.
    m_pLoadingLabel->move((width() - kLoadingSize) / 2 + 25, kLoadingTop);

    // Creates the bus this panel parents, so it has to come before the ConnectListEvent call
    // below, which subscribes to it.
    CGlobalBroadcast::InitInstance(this);
    CGlobalBroadcast::ConnectListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, this,
                                       [this](const QVariantList&) { slot_update_device_param(); });
    // Queued, so slot_update_device_list, which opens a modal box and edits the card list, runs
    // later from this panel's event loop, whatever thread emits the signal.
    connect(DeviceControl::GetInstance(), &DeviceControl::sig_device_state, this,
            &ControlBar::slot_update_device_list, Qt::QueuedConnection);

    // Bound to this panel, so the timer does not fire after the panel is gone.
    QTimer::singleShot(kSettingColumnDelayMs, this, [this] { InitParamSettingWidget(); });
}

ControlBar::~ControlBar()
{
    // The open-all task must not open a device while the list below is being closed.
    m_openFuture.waitForFinished();
    CloseDeviceList(m_vecDeviceInfo);
    delete ui;
}

void ControlBar::InitParamSettingWidget()
{
    // A second call is a no-op, so the column is never built twice.
    if (m_pModuleParamSettingWidget)
        return;
    m_pModuleParamSettingWidget = new ModuleParamSettingWidget(this);
    connect(this, &ControlBar::sig_update_param_widget, m_pModuleParamSettingWidget,
            &ModuleParamSettingWidget::slot_update_param);
    connect(this, &ControlBar::sig_change_save_fold_visible, m_pModuleParamSettingWidget,
            &ModuleParamSettingWidget::slot_change_save_fold_visible);
    connect(m_pModuleParamSettingWidget, &ModuleParamSettingWidget::sig_change_language, this,
            &ControlBar::sig_change_language);
    ui->vLayout_setting->addWidget(m_pModuleParamSettingWidget, 0);
}

void ControlBar::SetDevParamChildWidgetVisible(bool visible)
{
    for (QObject* child : ui->tab_param_setting->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // The class name has to match exactly, so subclasses are left alone; only direct children
        // of the parameter tab are checked.
        if (widget && qstrcmp(widget->metaObject()->className(), "ModuleParamSettingWidget") == 0)
            widget->setVisible(visible);
    }
}

void ControlBar::slot_change_device_param_setting(int index)
{
    LOG_DEBUG << "slot_change_device_param_setting in";
    // Index 1 is the ParamSetting tab; choosing any other tab does nothing here.
    if (index != 1)
        return;

    if (m_nCurrentDeviceId <= 0) {
        SetDevParamChildWidgetVisible(false);
        LOG_DEBUG << "slot_change_device_param_setting SetDevParamChildWidgetVisible false";
        // This emits currentChanged(0) again, and that nested call returns at the index check
        // above.
        ui->tabWidget->setCurrentIndex(0);
        DialogSeam::ShowMessage(QMessageBox::Information, tr("Info"),
                                tr("Please select a camera first"));
        return;
    }

    // Emitted to sig_change_save_fold_visible at the end whatever the read returned.
    DeviceParam param;
    const int result = DeviceControl::GetInstance()->GetDeviceParam(
        static_cast<uint32_t>(m_nCurrentDeviceId), param);
    LOG_DEBUG << "slot_change_device_param_setting GetDeviceParam";
    if (result != EC_SUCCESS) {
        SetDevParamChildWidgetVisible(false);
        LOG_DEBUG << "slot_change_device_param_setting SetDevParamChildWidgetVisible false";
    } else {
        SetDevParamChildWidgetVisible(true);
        LOG_DEBUG << "slot_change_device_param_setting SetDevParamChildWidgetVisible true";
        // The column gets the new parameters before the user-config read is broadcast and the
        // tab-shown message is sent.
        emit sig_update_param_widget(param);
        LOG_DEBUG << "slot_change_device_param_setting sig_update_param_widget";
        CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG);
        LOG_DEBUG << "slot_change_device_param_setting CUSTOM_EVENT_READ_USER_CONFIG";
        MessageDispatcher::GetInstance().Notify(MSG_PARAM_TAB_SHOWN, nullptr);
    }
    emit sig_change_save_fold_visible(param);
    LOG_DEBUG << "slot_change_device_param_setting sig_change_save_fold_visible";
}

// Reached from the graph-list bus event. Unlike a tab change it switches no tab, shows no message
// and leaves the save fold alone.
void ControlBar::slot_update_device_param()
{
    DeviceParam param;
    if (m_nCurrentDeviceId > 0 &&
        DeviceControl::GetInstance()->GetDeviceParam(static_cast<uint32_t>(m_nCurrentDeviceId),
                                                     param) == EC_SUCCESS) {
        SetDevParamChildWidgetVisible(true);
        emit sig_update_param_widget(param);
        CGlobalBroadcast::PostVoidEvent(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG);
    } else {
        SetDevParamChildWidgetVisible(false);
    }
}

bool ControlBar::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The i-th card shows the i-th device (the language is locked while a refresh makes
        // the two lists differ).
        for (int i = 0;
             i < static_cast<int>(m_vecDeviceInfo.size()) && i < m_listDeviceCards.size(); ++i) {
            // With devices 3 and 7 listed, card 0 is relabelled from device 3 and card 1 from
            // device 7; any cards beyond the device count are left as they are.
            const DeviceInfo& device = m_vecDeviceInfo[static_cast<size_t>(i)];
            m_listDeviceCards[i]->setDeviceNameAndIp(
                deviceTypeName(static_cast<uint32_t>(device.nType)), device.nIp);
        }
    }
    return QWidget::event(event);
}

void ControlBar::showEvent(QShowEvent* event)
{
    const int tabs = ui->tabWidget->count();
    // Each tab gets an equal share of the width, less 5 px: with 2 tabs in 400 px, each tab is 195
    // px wide. With no tabs the width is 0, which avoids a division by zero.
    const int width = tabs > 0 ? ui->tabWidget->width() / tabs - 5 : 0;
    setStyleSheet(QStringLiteral("QTabBar::tab{width:%1px;height:35px;}").arg(width));
    QWidget::showEvent(event);
}
