/*
 * Builds the view container once, wires the two relayed signals to it and adds it to the form's
 * layout; the two public methods forward to it.
 */
#include "MainView.h"

#include "ViewContainerWidget.h"
#include "ui_MainView.h"

MainView::MainView(QWidget* parent) : QWidget(parent), ui(new Ui::MainViewClass)
{
    ui->setupUi(this);
    InitWidget();
}

MainView::~MainView()
{
    delete ui;
}

void MainView::InitWidget()
{
    // The guard keeps a second call from creating a second container.
    if (!m_pViewContainerWidget)
        m_pViewContainerWidget = new ViewContainerWidget(this);
    connect(this, &MainView::sig_change_language, m_pViewContainerWidget,
            &ViewContainerWidget::slot_change_language);
    connect(this, &MainView::sig_forbid_retrainslate, m_pViewContainerWidget,
            &ViewContainerWidget::slot_forbid_retrainslate);
    ui->horizontalLayout->addWidget(m_pViewContainerWidget, 0);
}

void MainView::RefitExpandedViews()
{
    m_pViewContainerWidget->RefitExpandedViews();
}

void MainView::DetachAllViews()
{
    m_pViewContainerWidget->DetachAllViews();
}
