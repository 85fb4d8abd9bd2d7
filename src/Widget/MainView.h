// MainView: the host of the view container, to the right of the device list.
//
// It relays two signals of the device list panel to the container: the UI language index and the
// flag that forbids retranslation while a refresh runs. GUI thread only.
#pragma once

#include <QWidget>

class ViewContainerWidget;

namespace Ui {
class MainViewClass;
}

class MainView : public QWidget {
    Q_OBJECT
public:
    explicit MainView(QWidget* parent = nullptr);
    ~MainView() override;

    // After the device list was hidden or shown: a depth view expanded over the whole view area
    // goes back into the grid.
    void RefitExpandedViews();
    // Shutdown: no frame reaches any stream view once this returns.
    void DetachAllViews();

signals:
    void sig_change_language(int index);
    void sig_forbid_retrainslate(bool forbid);

private:
    void InitWidget();

    Ui::MainViewClass* ui;
    ViewContainerWidget* m_pViewContainerWidget = nullptr;
};
