#include "MainFrame.h"

#include "ui_MainFrame.h"

MainFrame::MainFrame(QWidget* parent) : QWidget(parent), ui(new Ui::MainFrameClass)
{
    ui->setupUi(this);
    showMaximized();
}

MainFrame::~MainFrame()
{
    delete ui;
}
