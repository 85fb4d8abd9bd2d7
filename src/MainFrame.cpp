#include "MainFrame.h"

#include "ControlBar.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "LogEvent.h"
#include "MainView.h"
#include "ui_MainFrame.h"

#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kPanelLeftIcon = ":/MainFrame/Image/panel_left.png";
const char* const kPanelRightIcon = ":/MainFrame/Image/panel_right.png";
}  // namespace

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainFrameClass)
{
    ui->setupUi(this);
    InitWidget();
    connect(m_pCollapseButton, &QPushButton::clicked, this, &MainFrame::slot_left_expand);
    showMaximized();
}

MainFrame::~MainFrame()
{
    DeviceControl* control = DeviceControl::GetInstance();
    if (control->GetCurrentStreamType(0) != STREAM_NONE) {
        std::vector<DeviceInfo> devices;
        control->GetDeviceList(devices);
        for (const DeviceInfo& device : devices) {
            if (control->StopStreaming(device.nId) != EC_SUCCESS)
                LOG_ERROR << "Stop device:" << device.nId << " streaming failed";
        }
    }
    // Waits (bounded) for every acquisition task, so none is still inside a frame when the views
    // and the devices go below.
    control->StopAllStreams();
    if (m_pMainView)
        m_pMainView->DetachAllViews();
    delete ui;
}

void MainFrame::InitWidget()
{
    // The panel first: its constructor creates the event bus, to which the view container
    // subscribes.
    if (!m_pControlBar)
        m_pControlBar = new ControlBar(this);
    if (!m_pMainView)
        m_pMainView = new MainView(this);

    connect(m_pControlBar, &ControlBar::sig_change_language, m_pMainView,
            &MainView::sig_change_language);
    connect(m_pControlBar, &ControlBar::sig_forbid_retrainslate, m_pMainView,
            &MainView::sig_forbid_retrainslate);

    m_pCollapseBar = new QFrame(this);
    m_pCollapseBar->setObjectName(QStringLiteral("frame_collapse"));
    m_pCollapseBar->setFixedWidth(10);
    m_pCollapseBar->setStyleSheet(QStringLiteral("background-color:#a5a5a5;"));
    auto* barLayout = new QVBoxLayout(m_pCollapseBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_pCollapseButton = new QPushButton(m_pCollapseBar);
    m_pCollapseButton->setObjectName(QStringLiteral("pBtn_collapse"));
    m_pCollapseButton->setFixedSize(10, 15);
    m_pCollapseButton->setFlat(true);
    m_pCollapseButton->setIcon(QIcon(QString::fromLatin1(kPanelLeftIcon)));
    barLayout->addWidget(m_pCollapseButton, 0);

    ui->horizontalLayout->addWidget(m_pControlBar, 0);
    ui->horizontalLayout->addWidget(m_pCollapseBar, 0);
    ui->horizontalLayout->addWidget(m_pMainView, 0);
}

void MainFrame::slot_left_expand()
{
    if (m_pControlBar->isHidden()) {
        m_pControlBar->show();
        m_pCollapseButton->setIcon(QIcon(QString::fromLatin1(kPanelLeftIcon)));
    } else {
        m_pControlBar->hide();
        m_pCollapseButton->setIcon(QIcon(QString::fromLatin1(kPanelRightIcon)));
    }
    m_pMainView->RefitExpandedViews();
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    // Any device's files count, not only the current device's: a file still to be written when
    // the window closes without a question would be lost.
    DeviceControl* control = DeviceControl::GetInstance();
    if (!control->IsSaving(0))
        return;
    bool yes = m_bCloseWithoutQuestion;
    if (!yes) {
        yes = DialogSeam::AskYesNo(QMessageBox::Question, tr("Quit"), tr("Are you sure to exit"),
                                   false, this);
        // A termination signal handled while the box was open ended the box's loop: whatever
        // it returned, the program is to end.
        yes = yes || m_bCloseWithoutQuestion;
    }
    if (yes) {
        control->StopThreadPool();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainFrame::slot_close_without_question()
{
    if (m_bCloseWithoutQuestion)
        return;
    m_bCloseWithoutQuestion = true;
    LOG_DEBUG << "Closing without the exit question";
    // Inside a close that is asking, Qt does not start a second one: that close finishes with Yes.
    close();
}

void MainFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (change->oldState() == Qt::WindowMinimized)
            showNormal();
    }
}

void MainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimerId) {
        killTimer(m_nTimerId);
        m_pControlBar->show();
        m_pMainView->show();
    }
}
