/*
 * Builds the settings column: a device info panel followed by foldable sections for saving,
 * trigger, depth camera, RGB camera, RGB-D fusion and RGB-D AI fusion, each nesting parameter
 * panels in inner sections. The init steps run in that order, and later steps wire signals to
 * sections and panels that earlier steps built. Inner sections forward their resize signals to
 * their outer section. The fusion sections fan resolution changes out to the depth and RGB panels
 * and lock those sections through syncFusionLock. A resize filter on the viewport narrows
 * fixed-width sections to the visible width, and live-stream and device-state signals keep the
 * switches tied to m_nShownDeviceId.
 */
#include "ModuleParamSettingWidget.h"
#include "ui_ModuleParamSettingWidget.h"

#include "AiParameterSettingWidget.h"
#include "CGlobalBroadcast.h"
#include "DeviceControl.h"
#include "DeviceInfoWidget.h"
#include "FilterSettingWidget.h"
#include "GlobalDefine.h"
#include "MicroFoldWidget.h"
#include "ParameterSettingWidget.h"
#include "SaveSettingWidget.h"
#include "TriggerControlWidget.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>

#include <array>

namespace {

// Title-bar colours of the outer sections and of the nested ones.
const char* const kOuterColor = "rgb(107, 107, 107)";
const char* const kInnerColor = "black";

// Section widths and the parts of their heights that are not their panels'.
constexpr int kSectionWidth = 370;
// Height of a section title bar; sections sized to only this show no content, such as Trigger and
// IR.
constexpr int kTitleHeight = 35;
// onFilterHeightChanged keeps this width whenever it resizes the filter panel.
constexpr int kFilterPanelWidth = 310;
constexpr int kFilterPanelHeightOn = 335;
constexpr int kFilterFrameBase = 125;  // filter panel without its per-filter frame

// The fixed width a widget was drawn with, kept while the column narrows it.
const char* const kDrawnWidth = "drawnWidth";

// Where `child` starts in the layout tree under `layout` (-1 when it is not there): the left margin
// of its row plus what stands before it, with the row's spacing between widgets (a box layout
// puts none next to a spacer). Read from the layouts, not from the child's geometry, which is
// stale while its section is folded (a hidden widget is not laid out), so that a section
// unfolded later still fits its panels into its width.
int ChildAreaLeft(QLayout* layout, QWidget* child)
{
    // Returns -1 both for a null layout and when the child is in no layout under it; the caller
    // clamps that to 0.
    if (!layout)
        return -1;
    const int index = layout->indexOf(child);
    // The child is not directly in this layout, so the search recurses into nested layouts and
    // adds this layout's left margin to a hit.
    if (index < 0) {
        for (int i = 0; i < layout->count(); ++i) {
            const int left = ChildAreaLeft(layout->itemAt(i)->layout(), child);
            if (left >= 0)
                return left + layout->contentsMargins().left();
        }
        return -1;
    }
    int left = layout->contentsMargins().left();
    auto* row = qobject_cast<QBoxLayout*>(layout);
    // Only a left-to-right row places widgets before the child; in any other layout the child
    // starts at the margin.
    if (!row || row->direction() != QBoxLayout::LeftToRight)
        return left;
    bool widgetBefore = false;
    // Example: margin 9, spacing 6, items [label 40 wide, child] gives 9 + 40 = 49, then + 6
    // before the child = 55. With [spacer 20, child], the result is 9 + 20 = 29, since no spacing
    // follows a spacer.
    for (int i = 0; i < index; ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->spacerItem()) {
            left += item->sizeHint().width();
            widgetBefore = false;
        } else if (!(item->widget() && item->widget()->isHidden())) {
            left += item->sizeHint().width() + (widgetBefore ? qMax(0, row->spacing()) : 0);
            widgetBefore = true;
        }
    }
    return left + (widgetBefore ? qMax(0, row->spacing()) : 0);
}

// Gives a fixed-width widget at most `width` (or its drawn width back when `narrow` is false) and,
// for a section, fits the panels and nested sections of its child area to what is left of it.
void FitWidth(QWidget* widget, int width, bool narrow)
{
    // On the first visit, the current fixed width is stored as the drawn width. Later calls shrink
    // from or restore to that stored value, not the already narrowed one.
    if (!widget->property(kDrawnWidth).isValid()) {
        // A widget whose minimum and maximum widths differ is never stored or resized here.
        if (widget->minimumWidth() != widget->maximumWidth())
            return;  // its layout sizes it
        widget->setProperty(kDrawnWidth, widget->minimumWidth());
    }
    const int drawn = widget->property(kDrawnWidth).toInt();
    // Example: drawn 370 with a 300-wide viewport gives 300; once the viewport is 370 or wider
    // again, narrow is false and 370 comes back.
    widget->setFixedWidth(narrow ? qMin(drawn, width) : drawn);
    auto* section = qobject_cast<MicroFoldWidget*>(widget);
    if (!section)
        return;
    auto* child = section->findChild<QWidget*>(QStringLiteral("widget_child"));
    if (!child || !child->layout())
        return;
    // Example: section 300 wide, child area starting at 10, right margin 10 gives 280, so a
    // 350-wide inner panel is narrowed to 280.
    const int inside = section->width() - qMax(0, ChildAreaLeft(section->layout(), child)) -
                       child->layout()->contentsMargins().right();
    // Only direct children of widget_child are fitted; each nested section recurses with its own
    // child area.
    for (QWidget* inner : child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        FitWidth(inner, inside, narrow);
}

QSpacerItem* expandingSpacer()
{
    // The layout that receives it owns it.
    return new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace

ModuleParamSettingWidget::ModuleParamSettingWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::ModuleParamSettingWidgetClass)
{
    // Registers the device parameter types before the form and any signal connections that may
    // carry them are built.
    RegisterDeviceParamMetaTypes();
    ui->setupUi(this);
    // Horizontal overflow is handled by FitWidth narrowing the sections, so no horizontal scroll
    // bar is ever shown.
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    initUI();
    // Installed after initUI so the first resize finds every section built and fits them.
    ui->scrollArea->viewport()->installEventFilter(this);
    ui->verticalLayout->setContentsMargins(0, 0, 0, 0);
    // The trailing spacer takes the remaining height so the sections stay packed at the top.
    ui->verticalLayout->addItem(expandingSpacer());

    CGlobalBroadcast::InitInstance(this);
    CGlobalBroadcast::ConnectListEvent(BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST, this,
                                       [this](QVariantList list) { slot_set_switch_state(list); });

    DeviceControl* control = DeviceControl::GetInstance();
    // Queued delivery runs this after every directly connected handler of the same emission,
    // including the device list's, as onDeviceStateChanged relies on.
    connect(
        control, &DeviceControl::sig_device_state, this,
        [this](int nDeviceId, bool bState) { onDeviceStateChanged(nDeviceId, bState); },
        Qt::QueuedConnection);
    connect(control, &DeviceControl::sig_update_param_widget, this,
            &ModuleParamSettingWidget::slot_update_param);
    // Each of these sections reports live-stream changes synchronously, so the switch table is
    // applied before the emitting procedure goes on.
    for (MicroFoldWidget* section : {m_pDepthCameraFold, m_pIrFold, m_pRgbCameraFold,
                                     m_pRgbdFusionFold, m_pRgbdAiFusionFold}) {
        connect(
            section, &MicroFoldWidget::sig_sync_live_stream, this,
            [this](int nDeviceId, StreamType live) { onLiveStreamChanged(nDeviceId, live); },
            Qt::DirectConnection);
    }

    // Polls every 20 ms. A parameter update waits while a section's stream procedure runs, and it
    // is applied once nothing is running.
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setInterval(20);
    connect(m_pendingTimer, &QTimer::timeout, this, [this] {
        if (MicroFoldWidget::isStreamProcedureRunning() || !m_pendingParam)
            return;
        m_pendingTimer->stop();
        // Moving the parameter out empties m_pendingParam before the update runs, so the update
        // works on its own object and a later tick sees no stale one.
        std::unique_ptr<DeviceParam> param = std::move(m_pendingParam);
        slot_update_param(*param);
    });
}

ModuleParamSettingWidget::~ModuleParamSettingWidget() = default;

// The title is passed untranslated and all flags go straight to initFold; sections built without a
// parent get one when added to a layout or a section.
MicroFoldWidget* ModuleParamSettingWidget::makeSection(const QString& title, const QString& color,
                                                       bool showSwitch, int kind, bool showFold,
                                                       bool showExport, bool showImport,
                                                       QWidget* parent)
{
    auto* section = new MicroFoldWidget(parent);
    section->initFold(title, color, showSwitch, kind, showFold, showExport, showImport);
    return section;
}

bool ModuleParamSettingWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on after fitting, so the viewport still handles its own resize.
    if (watched == ui->scrollArea->viewport() && event->type() == QEvent::Resize)
        fitSectionsToWidth(ui->scrollArea->viewport()->width());
    return QWidget::eventFilter(watched, event);
}

void ModuleParamSettingWidget::fitSectionsToWidth(int width)
{
    // Below 370 pixels the sections are narrowed; at 370 or more every fixed width returns to its
    // drawn value.
    const bool narrow = width < kSectionWidth;
    // Only section children of the scroll contents are fitted; the device info panel is not a
    // section and keeps its size.
    for (QObject* child : ui->scrollAreaWidgetContents->children()) {
        if (auto* section = qobject_cast<MicroFoldWidget*>(child))
            FitWidth(section, width, narrow);
    }
}

// The order is both the order in the column and a build dependency: the RGB and fusion steps
// connect to m_pDepthCameraFold, m_pDepthParameter and m_pRgbParameter, which the depth and RGB
// steps create.
void ModuleParamSettingWidget::initUI()
{
    m_pDeviceInfoWidget = new DeviceInfoWidget(this);
    m_pDeviceInfoWidget->show();
    ui->verticalLayout->addWidget(m_pDeviceInfoWidget);

    initSaveSections();
    initTriggerSection();
    initDepthSection();
    initRgbSection();
    initRgbdSection();
    initRgbdAiSection();
}

void ModuleParamSettingWidget::initSaveSections()
{
    struct SavePage {
        const char* objectName;
        const char* title;
        int pageType;
        const char* graphType;
        MicroFoldWidget** member;
    };
    // The member pointers let one loop fill m_pDepthSaveFold, m_pRgbSaveFold and m_pRgbdSaveFold.
    // QT_TRANSLATE_NOOP only marks the titles for extraction and leaves them untranslated here.
    const SavePage pages[] = {
        {"DepthSaveMicroFold", QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Depth Save Setting"),
         0, "DEPTH", &m_pDepthSaveFold},
        {"RGBSaveMicroFold", QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "RGB Save Setting"), 1,
         "RGB", &m_pRgbSaveFold},
        {"RGBDSaveMicroFold", QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "RGBD Save Setting"), 2,
         "RGBD", &m_pRgbdSaveFold},
    };
    for (const SavePage& page : pages) {
        MicroFoldWidget* section =
            makeSection(QString::fromLatin1(page.title), kInnerColor, false, 0, true, false, false);
        section->setObjectName(QString::fromLatin1(page.objectName));
        // The panel starts without a parent; addChildWidget places it in the section.
        auto* panel = new SaveSettingWidget();
        panel->setPageType(page.pageType);
        // The type is set by its enum key name through the property system; until then the panel
        // stays GRAPH_NULL and writes nothing.
        panel->setProperty("graphType", QString::fromLatin1(page.graphType));
        section->addChildWidget(panel);
        section->setFoldSize(kSectionWidth, 150);
        section->setSwitchFlag(true);
        *page.member = section;
        m_listSaveFold.append(section);
    }

    // The outer Save Setting section is the only one built with this column as parent; its inner
    // sections are added below.
    m_pSaveSettingFold =
        makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Save Setting")),
                    kOuterColor, true, 1, true, false, false, this);
    m_pSaveSettingFold->setFoldSize(kSectionWidth, 450);
    m_pSaveSettingFold->setExtraHeight(50);
    m_pSaveSettingFold->appendSpacer();
    for (MicroFoldWidget* section : m_listSaveFold)
        m_pSaveSettingFold->addChildWidget(section);
    m_pSaveSettingFold->setFolded(true);
    ui->verticalLayout->addWidget(m_pSaveSettingFold);

    // A resizing inner section makes the outer one recompute its height. The outer section's own
    // signal is looped back to itself as well.
    for (MicroFoldWidget* section : m_listSaveFold)
        connect(section, &MicroFoldWidget::sig_resize_widget, m_pSaveSettingFold,
                &MicroFoldWidget::slot_resize_widget);
    connect(m_pSaveSettingFold, &MicroFoldWidget::sig_resize_widget, m_pSaveSettingFold,
            &MicroFoldWidget::slot_resize_widget);
}

// Trigger shows only its title until unfolded; the extra 35 pixels fit the 350×35 trigger panel.
void ModuleParamSettingWidget::initTriggerSection()
{
    m_pTriggerFold =
        makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Trigger")),
                    kOuterColor, false, 0, true, false, false);
    m_pTriggerFold->setFoldSize(kSectionWidth, kTitleHeight);
    m_pTriggerFold->setExtraHeight(35);
    m_pTriggerFold->setContentHidden(true);
    m_pTriggerFold->setSwitchFlag(true);
    m_pTriggerFold->appendSpacer();
    m_pTriggerControlWidget = new TriggerControlWidget();
    m_pTriggerControlWidget->setFixedSize(350, 35);
    m_pTriggerFold->addChildWidget(m_pTriggerControlWidget);
    m_pTriggerFold->setFolded(true);
    ui->verticalLayout->addWidget(m_pTriggerFold);
}

void ModuleParamSettingWidget::initDepthSection()
{
    const QString parameterTitle =
        QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Parameter Setting"));

    m_pDepthFold = makeSection(parameterTitle, kInnerColor, false, 0, true, false, false);
    m_pDepthFold->setObjectName(QStringLiteral("DepthFold"));
    m_pDepthParameter = new ParameterSettingWidget();
    m_pDepthParameter->setObjectName(QStringLiteral("DepthParameter"));
    m_pDepthParameter->setMappingModeVisible(false);
    m_pDepthParameter->setFixedSize(350, 220);
    m_pDepthFold->addChildWidget(m_pDepthParameter);
    // The section height is the panel's 220 plus one title bar, read after setFixedSize.
    m_pDepthFold->setFoldSize(kSectionWidth, m_pDepthParameter->height() + kTitleHeight);
    m_pDepthFold->setSwitchFlag(true);

    m_pFilterFold =
        makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Filter")),
                    kInnerColor, false, 0, true, false, false);
    m_pFilterSettingWidget = new FilterSettingWidget();
    m_pFilterSettingWidget->setFixedSize(kFilterPanelWidth, kFilterPanelHeightOn);
    m_pFilterFold->addChildWidget(m_pFilterSettingWidget);
    m_pFilterFold->setFoldSize(kSectionWidth, m_pFilterSettingWidget->height() + kTitleHeight);
    m_pFilterFold->setSwitchFlag(true);

    // IR has no fold button and a hidden content area, so it acts only as a switch row, 350 wide.
    m_pIrFold = makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "IR")),
                            "rgb(120, 120, 120)", true, 0, false, false, false);
    m_pIrFold->setFoldSize(350, kTitleHeight);
    m_pIrFold->setContentHidden(true);
    m_pIrFold->setGraphType(MicroFoldWidget::IR);
    m_pIrFold->setProperty("graphType", QStringLiteral("IR"));
    m_pIrFold->setSwitchFlag(false);

    // IR is left out here, so only Parameter Setting and Filter forward their resizes to Depth
    // Camera.
    m_listDepthInner = {m_pDepthFold, m_pFilterFold};

    m_pDepthCameraFold =
        makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Depth Camera")),
                    kOuterColor, true, 0, true, true, true);
    m_pDepthCameraFold->addChildWidget(m_pIrFold);
    m_pDepthCameraFold->addChildWidget(m_pDepthFold);
    m_pDepthCameraFold->addChildWidget(m_pFilterFold);
    m_pDepthCameraFold->appendSpacer();
    // Adds up the three inner sections' current heights and one title bar; it relies on each inner
    // section's size being set above.
    m_pDepthCameraFold->setFoldSize(kSectionWidth, m_pIrFold->height() + m_pDepthFold->height() +
                                                       m_pFilterFold->height() + kTitleHeight);
    m_pDepthCameraFold->setAddExtraHeight(false);
    m_pDepthCameraFold->setProperty("graphType", QStringLiteral("DEPTH"));
    m_pDepthCameraFold->setFolded(true);
    ui->verticalLayout->addWidget(m_pDepthCameraFold);

    for (MicroFoldWidget* inner : m_listDepthInner)
        connect(inner, &MicroFoldWidget::sig_resize_widget, m_pDepthCameraFold,
                &MicroFoldWidget::slot_resize_widget);
    connect(m_pDepthCameraFold, &MicroFoldWidget::sig_set_resolution, m_pDepthParameter,
            &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pDepthCameraFold, &MicroFoldWidget::sig_dislocation_set_resolution, this,
            &ModuleParamSettingWidget::slot_dislocation_set_resolution, Qt::DirectConnection);
    // The depth section's IR sync drives the IR row's switch directly.
    connect(
        m_pDepthCameraFold, &MicroFoldWidget::sig_sync_ir_widget, this,
        [this](bool on) { m_pIrFold->setSwitchState(on); }, Qt::DirectConnection);
    connect(
        m_pFilterSettingWidget, &FilterSettingWidget::sig_filter_list_widget_height_changed, this,
        [this](int delta) { onFilterListHeightChanged(delta); }, Qt::DirectConnection);
    connect(
        m_pFilterSettingWidget, &FilterSettingWidget::sig_change_height, this,
        [this](int height) { onFilterHeightChanged(height); }, Qt::DirectConnection);
}

// Built after the depth step because its import-configuration signal is wired to
// m_pDepthCameraFold.
void ModuleParamSettingWidget::initRgbSection()
{
    const QString parameterTitle =
        QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Parameter Setting"));

    m_pRgbFold = makeSection(parameterTitle, kInnerColor, false, 0, true, false, false);
    m_pRgbFold->setObjectName(QStringLiteral("RGBFold"));
    m_pRgbParameter = new ParameterSettingWidget();
    m_pRgbParameter->setObjectName(QStringLiteral("RgbParameter"));
    // The width is read before the section is sized, as the column always did.
    m_pRgbParameter->setFixedSize(m_pRgbFold->width() - 20, 33);
    m_pRgbFold->addChildWidget(m_pRgbParameter);
    // The section height is the panel's 33 plus a 33-pixel title, with 11 more pixels added
    // through setExtraHeight.
    m_pRgbFold->setFoldSize(kSectionWidth, m_pRgbParameter->height() + 33);
    m_pRgbFold->setExtraHeight(11);
    m_pRgbFold->setSwitchFlag(true);
    m_listRgbInner = {m_pRgbFold};

    m_pRgbCameraFold =
        makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "RGB Camera")),
                    kOuterColor, true, 0, true, false, false);
    m_pRgbCameraFold->addChildWidget(m_pRgbFold);
    m_pRgbCameraFold->appendSpacer();
    m_pRgbCameraFold->setFoldSize(kSectionWidth, m_pRgbFold->height() + 33);
    m_pRgbCameraFold->setAddExtraHeight(false);
    m_pRgbCameraFold->setProperty("graphType", QStringLiteral("RGB"));
    m_pRgbCameraFold->setFolded(true);
    ui->verticalLayout->addWidget(m_pRgbCameraFold);

    connect(m_pRgbCameraFold, &MicroFoldWidget::sig_set_resolution, m_pRgbParameter,
            &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pRgbCameraFold, &MicroFoldWidget::sig_dislocation_set_resolution, this,
            &ModuleParamSettingWidget::slot_dislocation_set_resolution, Qt::DirectConnection);
    connect(m_pRgbFold, &MicroFoldWidget::sig_resize_widget, m_pRgbCameraFold,
            &MicroFoldWidget::slot_resize_widget);
    connect(m_pRgbCameraFold, &MicroFoldWidget::sig_sync_disable_depth_widget_importSDK_config,
            m_pDepthCameraFold, &MicroFoldWidget::slot_sync_control_importSDK_config);
}

// Fusion resolution changes reach the depth and RGB panels as well as this column, which records
// the last type in slot_set_resolution.
void ModuleParamSettingWidget::initRgbdSection()
{
    const QString parameterTitle =
        QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Parameter Setting"));

    m_pRgbdFold = makeSection(parameterTitle, kInnerColor, false, 0, true, false, false);
    m_pRgbdFold->setObjectName(QStringLiteral("RGBDFold"));
    m_pRgbdParameter = new ParameterSettingWidget();
    m_pRgbdParameter->setObjectName(QStringLiteral("RgbdParameter"));
    m_pRgbdParameter->setRangeRowsVisible(false);
    m_pRgbdFold->addChildWidget(m_pRgbdParameter, expandingSpacer());
    // This inner section is 290 wide, narrower than the others, and is sized before the panel is.
    m_pRgbdFold->setFoldSize(290, m_pRgbdParameter->height() + 120);
    m_pRgbdFold->setExtraHeight(10);
    m_pRgbdFold->setSwitchFlag(true);
    // Unlike in the RGB and AI steps, the width is read after setFoldSize, so it follows the width
    // given there.
    m_pRgbdParameter->setFixedSize(m_pRgbdFold->width() - 25, 120);
    m_listRgbdInner = {m_pRgbdFold};

    m_pRgbdFusionFold =
        makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "RGBD Fusion")),
                    kOuterColor, true, 0, true, false, false);
    m_pRgbdFusionFold->addChildWidget(m_pRgbdFold, expandingSpacer());
    m_pRgbdFusionFold->setFoldSize(kSectionWidth, m_pRgbdFold->height() + 120);
    m_pRgbdFusionFold->setAddExtraHeight(false);
    m_pRgbdFusionFold->setProperty("graphType", QStringLiteral("RGBD"));
    m_pRgbdFusionFold->setFolded(true);
    ui->verticalLayout->addWidget(m_pRgbdFusionFold);

    connect(m_pRgbdFold, &MicroFoldWidget::sig_resize_widget, m_pRgbdFusionFold,
            &MicroFoldWidget::slot_resize_widget);
    connect(m_pRgbdFusionFold, &MicroFoldWidget::sig_set_resolution, m_pDepthParameter,
            &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pRgbdFusionFold, &MicroFoldWidget::sig_set_resolution, m_pRgbParameter,
            &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pRgbdFusionFold, &MicroFoldWidget::sig_set_resolution, this,
            &ModuleParamSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pRgbdFusionFold, &MicroFoldWidget::sig_sync_depth_rgb_widget, this,
            &ModuleParamSettingWidget::slot_sync_depth_rgb_widget);
    // A resolution chosen in the fusion panel is pushed to both the depth and RGB panels so the
    // three stay matched.
    connect(m_pRgbdParameter, &ParameterSettingWidget::sig_set_depth_rgb_resolution,
            m_pDepthParameter, &ParameterSettingWidget::slot_set_depth_or_rgb_resolution,
            Qt::DirectConnection);
    connect(m_pRgbdParameter, &ParameterSettingWidget::sig_set_depth_rgb_resolution,
            m_pRgbParameter, &ParameterSettingWidget::slot_set_depth_or_rgb_resolution,
            Qt::DirectConnection);
    connect(m_pRgbdFusionFold, &MicroFoldWidget::sig_sync_disable_depth_widget_importSDK_config,
            m_pDepthCameraFold, &MicroFoldWidget::slot_sync_control_importSDK_config);
    connect(m_pRgbdFusionFold, &MicroFoldWidget::sig_sync_enable_depth_widget_exportSDK_config,
            m_pDepthCameraFold, &MicroFoldWidget::slot_sync_control_exportSDK_config);
}

// Same wiring as RGB-D fusion, except its depth/RGB sync goes to slot_sync_depth_rgb_rgbd_widget,
// which also folds and locks the RGB-D fusion section.
void ModuleParamSettingWidget::initRgbdAiSection()
{
    const QString parameterTitle =
        QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "Parameter Setting"));

    m_pRgbdAiFold = makeSection(parameterTitle, kInnerColor, false, 0, true, false, false);
    m_pRgbdAiFold->setObjectName(QStringLiteral("RGBDAIFold"));
    m_pRgbdAiParameter = new ParameterSettingWidget();
    m_pRgbdAiParameter->setObjectName(QStringLiteral("RgbdAIParameter"));
    // Only the resolution row fits the panel's height; the rows below would show cut in half.
    m_pRgbdAiParameter->setMappingModeVisible(false);
    m_pRgbdAiParameter->setRangeRowsVisible(false);
    m_pRgbdAiParameter->setFixedSize(m_pRgbdAiFold->width() - 25, 35);
    m_pRgbdAiFold->addChildWidget(m_pRgbdAiParameter);
    m_pAiParameter = new AiParameterSettingWidget();
    m_pAiParameter->setObjectName(QStringLiteral("AIParameter"));
    // The model panel's five rows need the height its form is drawn for.
    m_pAiParameter->setFixedSize(m_pRgbdAiFold->width() - 25, m_pAiParameter->minimumHeight());
    m_pRgbdAiFold->addChildWidget(m_pAiParameter);
    // The inner height is the resolution row's 35 plus the model panel's minimum height plus one
    // title bar.
    m_pRgbdAiFold->setFoldSize(kSectionWidth, m_pRgbdAiParameter->height() +
                                                  m_pAiParameter->height() + kTitleHeight);
    m_pRgbdAiFold->setExtraHeight(10);
    m_pRgbdAiFold->setSwitchFlag(true);
    m_listRgbdAiInner = {m_pRgbdAiFold};

    m_pRgbdAiFusionFold =
        makeSection(QStringLiteral(QT_TRANSLATE_NOOP("ModuleParamSettingWidget", "RGBDAI Fusion")),
                    kOuterColor, true, 0, true, false, false);
    m_pRgbdAiFusionFold->addChildWidget(m_pRgbdAiFold);
    m_pRgbdAiFusionFold->appendSpacer();
    m_pRgbdAiFusionFold->setFoldSize(kSectionWidth, m_pRgbdAiFold->height() + kTitleHeight);
    m_pRgbdAiFusionFold->setAddExtraHeight(false);
    m_pRgbdAiFusionFold->setProperty("graphType", QStringLiteral("RGBDAI"));
    m_pRgbdAiFusionFold->setFolded(true);
    ui->verticalLayout->addWidget(m_pRgbdAiFusionFold);

    connect(m_pRgbdAiFold, &MicroFoldWidget::sig_resize_widget, m_pRgbdAiFusionFold,
            &MicroFoldWidget::slot_resize_widget);
    connect(m_pRgbdAiFusionFold, &MicroFoldWidget::sig_set_resolution, m_pDepthParameter,
            &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pRgbdAiFusionFold, &MicroFoldWidget::sig_set_resolution, m_pRgbParameter,
            &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pRgbdAiFusionFold, &MicroFoldWidget::sig_set_resolution, this,
            &ModuleParamSettingWidget::slot_set_resolution, Qt::DirectConnection);
    connect(m_pRgbdAiFusionFold, &MicroFoldWidget::sig_sync_depth_rgb_widget, this,
            &ModuleParamSettingWidget::slot_sync_depth_rgb_rgbd_widget);
    connect(m_pRgbdAiParameter, &ParameterSettingWidget::sig_set_depth_rgb_resolution,
            m_pDepthParameter, &ParameterSettingWidget::slot_set_depth_or_rgb_resolution,
            Qt::DirectConnection);
    connect(m_pRgbdAiParameter, &ParameterSettingWidget::sig_set_depth_rgb_resolution,
            m_pRgbParameter, &ParameterSettingWidget::slot_set_depth_or_rgb_resolution,
            Qt::DirectConnection);
    connect(m_pRgbdAiFusionFold, &MicroFoldWidget::sig_sync_disable_depth_widget_importSDK_config,
            m_pDepthCameraFold, &MicroFoldWidget::slot_sync_control_importSDK_config);
    connect(m_pRgbdAiFusionFold, &MicroFoldWidget::sig_sync_enable_depth_widget_exportSDK_config,
            m_pDepthCameraFold, &MicroFoldWidget::slot_sync_control_exportSDK_config);
}

void ModuleParamSettingWidget::onDeviceStateChanged(int nDeviceId, bool bState)
{
    // Losing another device must not unlock the shown device's RGB-D state. The shown device, not
    // the current one: the device list's handler of the same signal runs first and has already
    // made the first remaining device current when the shown device itself was lost.
    if (!bState && nDeviceId == m_nShownDeviceId)
        syncFusionLock(false, nullptr, m_pRgbdAiFusionFold, nDeviceId);
}

void ModuleParamSettingWidget::onLiveStreamChanged(int nDeviceId, StreamType live)
{
    // The column shows the switches of one device only.
    if (nDeviceId != m_nShownDeviceId)
        return;
    const std::array<MicroFoldWidget*, 4> sections{m_pDepthCameraFold, m_pRgbCameraFold,
                                                   m_pRgbdFusionFold, m_pRgbdAiFusionFold};
    // The switch states before the table is applied tell which sections were just turned off.
    std::array<bool, 4> wasOn{};
    for (size_t i = 0; i < sections.size(); ++i)
        wasOn[i] = sections[i]->isSwitchOn();
    // The switches follow the same table as on a refill.
    applyLiveStreamSwitches(live);
    // The configuration can be imported while nothing streams and exported while something does,
    // as the tails of a stop and of a start leave the depth section's buttons.
    m_pDepthCameraFold->slot_sync_control_importSDK_config(live == STREAM_NONE);
    m_pDepthCameraFold->slot_sync_control_exportSDK_config(live != STREAM_NONE);
    // A section whose stream ended folds, as when its view is closed, and that is recorded.
    for (size_t i = 0; i < sections.size(); ++i) {
        MicroFoldWidget* section = sections[i];
        // Only a section that was on, is now off and is still unfolded gets folded; the others are
        // left alone.
        if (!wasOn[i] || section->isSwitchOn() || !section->isUnfolded())
            continue;
        section->setFolded(true);
        // The device record keeps the switch off, so a later refill of the column shows the
        // section off too.
        DeviceControl::GetInstance()->SetSwitchState(
            static_cast<uint32_t>(nDeviceId), MicroFoldWidget::getFoldId(section->graphType()),
            false);
    }
}

void ModuleParamSettingWidget::onFilterHeightChanged(int height)
{
    // A negative height means no per-filter frame. Example: height 90 gives a 215-pixel panel and
    // a 250-pixel Filter section; -1 gives 125 and 160.
    const int panelHeight = height < 0 ? kFilterFrameBase : kFilterFrameBase + height;
    m_pFilterSettingWidget->setFixedSize(kFilterPanelWidth, panelHeight);
    m_pFilterFold->setFixedHeight(panelHeight + kTitleHeight);
    m_pFilterFold->setUnfoldHeight(panelHeight + kTitleHeight);
    // The outer height adds two title bars to the two inner sections, one for Depth Camera itself
    // and one for the IR row.
    const int depthHeight = m_pDepthFold->height() + m_pFilterFold->height() + 2 * kTitleHeight;
    m_pDepthCameraFold->setFixedHeight(depthHeight);
    m_pDepthCameraFold->setUnfoldHeight(depthHeight);
}

void ModuleParamSettingWidget::onFilterListHeightChanged(int delta)
{
    // Example: a 370-pixel Filter section with delta 40 becomes 410; the depth section then
    // recomputes its own height.
    const int height = m_pFilterFold->height() + delta;
    m_pFilterFold->setFixedHeight(height);
    m_pFilterFold->setUnfoldHeight(height);
    m_pDepthCameraFold->slot_resize_widget(0);
}

void ModuleParamSettingWidget::slot_dislocation_set_resolution(PublicGraphType graphType)
{
    // Only depth and RGB have their own panel to apply from; any other type is ignored.
    if (graphType == PUBLIC_GRAPH_DEPTH)
        m_pDepthParameter->applyResolutionToDevice(PUBLIC_GRAPH_DEPTH);
    else if (graphType == PUBLIC_GRAPH_RGB)
        m_pRgbParameter->applyResolutionToDevice(PUBLIC_GRAPH_RGB);
}

void ModuleParamSettingWidget::slot_change_save_fold_visible(DeviceParam devParam)
{
    // The RGB and RGB-D save sections are shown only for device types with a colour camera; the
    // outer Save Setting section is then resized to fit.
    const bool colour = DeviceTypeFactsOf(devParam.devInfo.nType).rgb;
    m_pRgbSaveFold->setVisible(colour);
    m_pRgbdSaveFold->setVisible(colour);
    m_pSaveSettingFold->slot_resize_widget(0);
}

void ModuleParamSettingWidget::syncFusionLock(bool on, MicroFoldWidget* foldsToo,
                                              MicroFoldWidget* locked, int deviceId)
{
    // Unfolded depth and RGB sections, and the extra section if given, fold for the given device
    // before their switches change.
    QList<MicroFoldWidget*> folding{m_pDepthCameraFold, m_pRgbCameraFold};
    if (foldsToo)
        folding.append(foldsToo);
    for (MicroFoldWidget* section : folding) {
        if (section->isUnfolded())
            section->toggleFoldFor(deviceId);
    }
    // While on, the depth and RGB switches show on and cannot be changed, and neither panel
    // accepts a resolution change.
    for (MicroFoldWidget* section : {m_pDepthCameraFold, m_pRgbCameraFold}) {
        section->setSwitchState(on);
        section->setButtonEnabled(MicroFoldWidget::BUTTON_SWITCH, !on);
    }
    m_pDepthParameter->setResolutionEnabled(!on);
    m_pRgbParameter->setResolutionEnabled(!on);
    locked->setSwitchState(on);
    // The locked section takes the same switch state, and while on its fold and switch buttons are
    // disabled.
    locked->setButtonEnabled(MicroFoldWidget::BUTTON_FOLD_AND_SWITCH, !on);
}

// A section's switch procedure sends these while the device of its click is the current one.
void ModuleParamSettingWidget::slot_sync_depth_rgb_widget(bool on)
{
    syncFusionLock(on, nullptr, m_pRgbdAiFusionFold, g_nCurrentDeviceId);
}

void ModuleParamSettingWidget::slot_sync_depth_rgb_rgbd_widget(bool on)
{
    // Here the RGB-D fusion section is both folded and locked.
    syncFusionLock(on, m_pRgbdFusionFold, m_pRgbdFusionFold, g_nCurrentDeviceId);
}

void ModuleParamSettingWidget::slot_set_resolution(PublicGraphType graphType)
{
    // Recorded only; nothing in this column reads it back.
    m_lastResolutionType = graphType;
}
