// ViewContainerWidget: the view area on the right of the main window and the bar below it.
//
// It creates one stream view per view type when a section has started a stream (the show-graph
// event of the bus), lays the views out in a grid whose column count follows their number, gives
// the grid up while a view is expanded, dragged or resized, rebuilds it on request, and closes
// views when a section stops its stream, before an RGB-D stream starts and when a device is lost.
// The bar carries the grid button, the time-synchronisation switch and the language combo box.
//
// Source files, by concern:
//   ViewContainerWidget.cpp           construction, layouts, closing, saving, shutdown
//   ViewContainerWidget_Create.cpp    the show-graph event: creating and wiring the views
//   ViewContainerWidget_Switches.cpp  the language combo box and the time-synchronisation switch
//
// Views: children of widget_view, each deleting itself on close (Qt::WA_DeleteOnClose). The
// container sets the dynamic properties "DeviceID" (int) and "GraphType" (int, GraphType) on every
// view it creates; m_listViews holds the views the layouts place. Every path that takes a view away
// detaches it from the frame distribution before it closes it, and DetachAllViews (shutdown and
// destructor) detaches every view, listed or not, so no frame reaches a view being destroyed.
//
// Re-entrancy: the operations that process events in the middle of their work (RefitExpandedViews,
// the grid button, the time-sync switch) walk a copy of the view list with each view guarded by a
// QPointer, skip views no longer listed, and stop when a layout was installed meanwhile.
//
// GUI thread only; sig_device_state arrives queued from whichever thread emitted it.
#pragma once

#include "GraphType.h"

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

class GraphWidgetBase;
class QLayout;

namespace Ui {
class ViewContainerWidgetClass;
}

class ViewContainerWidget : public QWidget {
    Q_OBJECT
public:
    explicit ViewContainerWidget(QWidget* parent = nullptr);
    ~ViewContainerWidget() override;

    // After the device list was hidden or shown: an expanded depth view is restored into the grid.
    void RefitExpandedViews();
    void RelayoutViews();
    void DeleteLayout(QLayout* layout);
    int CountViews() const;
    // Detaches every view under the view area from the frame distribution (shutdown).
    void DetachAllViews();

public slots:
    void slot_change_language(int index);
    void slot_forbid_retrainslate(bool forbid);

private slots:
    void on_pBtn_horizontal_clicked();
    void on_pBtn_vertical_clicked();
    void on_pBtn_grid_clicked();
    void slot_show_graph(const QVariantList& list);
    void slot_close_graph(const QVariantList& list);
    void slot_sync_close_graph(int devId, GraphType graphType);
    void slot_close_depth_rgb_widget(const QVariant& id);
    void slot_break_layout();
    void slot_hide_other_widget();
    void slot_save_current_device_all_photo();
    void slot_update_widget_list(GraphWidgetBase* view);
    void slot_reset_layout();
    void slot_close_graph_widget(int nDeviceId, bool bDeviceState);
    void on_pBtn_syncTime_clicked();

private:
    // Creates, names and attaches the view of one view type; null for a type without a view.
    GraphWidgetBase* CreateView(int viewType, int nDeviceId);
    // Every view under widget_view, listed or not, in child order.
    QList<GraphWidgetBase*> AllViews() const;
    void PlaceInGrid(QLayout* layout, bool resetExpand);
    // Removes the view from the list (keeping the open-view count right) and returns whether it
    // was listed.
    bool Unlist(GraphWidgetBase* view);
    static void DetachAndClose(GraphWidgetBase* view);
    void InstallLayout(QLayout* layout);

    Ui::ViewContainerWidgetClass* ui;
    QList<GraphWidgetBase*> m_listViews;
    QLayout* m_pLayout = nullptr;
    int m_nColumns = 2;
    bool m_bSyncTimeOn = false;
};
