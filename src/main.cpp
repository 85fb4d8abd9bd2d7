#include "MainFrame.h"
#include <QApplication>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainFrame frame;
    return app.exec();
}
