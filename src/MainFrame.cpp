#include "MainFrame.h"
MainFrame::MainFrame(QWidget* parent) : QWidget(parent) { showMaximized(); }
