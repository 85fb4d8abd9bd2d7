/*
 * Builds the designer form for the brightness window and frees it when the window is destroyed.
 */
#include "MicroIRBrightnessChange.h"

#include "ui_MicroIRBrightnessChange.h"

MicroIRBrightnessChange::MicroIRBrightnessChange(QWidget* parent)
    : QWidget(parent), ui(new Ui::MicroIRBrightnessChangeClass)
{
    ui->setupUi(this);
}

MicroIRBrightnessChange::~MicroIRBrightnessChange()
{
    delete ui;
}
