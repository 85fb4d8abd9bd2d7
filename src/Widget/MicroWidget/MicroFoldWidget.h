// MicroFoldWidget: one collapsible section of the settings column.
//
// A title bar (fold button, title, YAML import and export buttons, stream switch, save-all
// button) over a child area that folds down to the title bar. The settings column builds every
// section from it, nests sections inside sections and chooses per section which buttons show.
//
// Source files, by concern:
//   MicroFoldWidget.cpp        form, title-bar set-up, folding and geometry, import, export, save
//   MicroFoldWidgetStream.cpp  the stream switch: start, widen, narrow and stop the device stream
//                              by running a plan of Control/StreamSwitchPlan.h
//
// Stream switch: a click changes the icon at once, lets pending non-input events run for at
// most 100 ms so the icon repaints, then blocks in the camera call. While one procedure runs, the
// switches of every section ignore further clicks (isStreamProcedureRunning). The procedure reads
// the current device, its type and serial once, at the click, and every step acts on that device,
// even if another device was made current meanwhile: while the steps run, that device is the
// program-wide current device for the panels they drive, and the device made current meanwhile
// is current again afterwards. A refused call leaves icon and switch state showing what the
// camera streams, and the user is told; when the device's stream changed before the refusal
// (a stop went through), sig_sync_live_stream tells the column, which sets every switch and the
// depth section's import and export buttons from what the device streams now.
//
// Fold state: each fold or unfold by the user is stored per device in the controller's record
// under the section's key (DEPTH 1, RGB 2, RGBD 3, any other kind 0). Sections that are given no
// kind are IR (key 0), so nested sections never overwrite the state of the stream sections.
//
// GUI thread only.
#pragma once

#include "DeviceParam.h"
#include "SettingTypes.h"

#include <QString>
#include <QWidget>

#include <memory>

class QEvent;
class QChildEvent;
class QPushButton;
class QSpacerItem;

namespace Ui {
class MicroFoldWidgetClass;
}
namespace stream_switch {
struct Plan;
}

class MicroFoldWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(GRAPH_TYPE graphType READ graphType WRITE setGraphType)

public:
    enum GRAPH_TYPE { DEPTH = 0, RGB = 1, RGBD = 2, IR = 3, RGBDAI = 4 };
    Q_ENUM(GRAPH_TYPE)

    // Selectors of setButtonEnabled / setButtonVisible.
    enum ButtonSelector { BUTTON_FOLD = 0, BUTTON_SWITCH = 1, BUTTON_FOLD_AND_SWITCH = 2 };

    explicit MicroFoldWidget(QWidget* parent = nullptr);
    ~MicroFoldWidget() override;

    // Title-bar set-up. kind 0: save button hidden; kind 1: switch hidden, section marked folded
    // and foldable; other kinds: nothing more.
    void initFold(QString title, QString color, bool showSwitch, int kind, bool showFold,
                  bool showExport, bool showImport);
    void setContentHidden(bool hidden);
    // Adds the widget (and, when given, the spacer after it) to the child area; the child area's
    // layout takes ownership.
    void addChildWidget(QWidget* widget, QSpacerItem* spacer = nullptr);
    void appendSpacer();
    void setFoldSize(int width, int height);
    void setSwitchState(bool on);
    void setSwitchFlag(bool on);
    void setExtraHeight(int height);
    void setButtonEnabled(int which, bool enabled);
    void setButtonVisible(int which, bool visible);
    // Folds or unfolds without storing the fold state and without a signal.
    void setFolded(bool folded);
    // Folds or unfolds as the fold button does, storing the state for `deviceId`.
    void toggleFoldFor(int deviceId);
    static int getFoldId(GRAPH_TYPE type);

    GRAPH_TYPE graphType() const { return m_graphType; }
    void setGraphType(GRAPH_TYPE type) { m_graphType = type; }

    // The column sizes its sections itself.
    void setUnfoldHeight(int height) { m_nUnfoldHeight = height; }
    int unfoldHeight() const { return m_nUnfoldHeight; }
    void setAddExtraHeight(bool add) { m_bAddExtraHeight = add; }
    bool isSwitchOn() const { return m_bSwitchOn; }
    bool isUnfolded() const { return m_bUnfolded; }
    // The height of the title bar, which is also the height of a folded section.
    int titleHeight() const;

    // True while a stream-switch procedure of any section runs.
    static bool isStreamProcedureRunning();

    // Public: cleared by the column on its four stream sections.
    bool m_bAddExtraHeight = true;

signals:
    void sig_resize_widget(int);
    void sig_save_user_config();
    void sig_set_resolution(PublicGraphType);
    void sig_sync_depth_rgb_widget(bool);
    void sig_sync_ir_widget(bool);
    void sig_dislocation_set_resolution(PublicGraphType);
    void sig_sync_disable_depth_widget_importSDK_config(bool);
    void sig_sync_enable_depth_widget_exportSDK_config(bool);
    // A refused call ended a procedure after the device's stream had changed: the switches and
    // buttons of the column showing `nDeviceId` are to follow `liveStream`, what the device
    // streams now.
    void sig_sync_live_stream(int nDeviceId, StreamType liveStream);

public slots:
    void slot_resize_widget(int nExtraHeight = 0);
    void on_pBtn_switch_clicked();
    void on_pBtn_fold_clicked();
    void slot_sync_control_importSDK_config(bool bEnable);
    void slot_sync_control_exportSDK_config(bool bEnable);
    void on_pBtn_saveParam_clicked();

protected:
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void importSdkConfig();
    void exportSdkConfig();
    void setSwitchIcon(bool on);
    void pauseForRepaint();

    // Stream switch (MicroFoldWidgetStream.cpp): the start or stop procedure on the device of
    // the click, then the tail that shows its success or its failure.
    void runStreamProcedure(bool stopping);
    void startSucceeded(const stream_switch::Plan& plan);
    void stopSucceeded(const stream_switch::Plan& plan);

    GRAPH_TYPE m_graphType = IR;
    bool m_bSwitchOn = false;
    bool m_bUnfolded = true;
    int m_nUnfoldHeight = 0;
    std::unique_ptr<Ui::MicroFoldWidgetClass> ui;
    int m_nExtraHeight = 0;
    QString m_strTitle;
    bool m_bFormReady = false;

    // The device a running procedure acts on, read once at the click.
    int m_nProcDeviceId = -1;
    int m_nProcDeviceType = 0;
    QString m_strProcDeviceSN;
};
