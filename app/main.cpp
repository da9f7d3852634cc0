// The program: one window, run until it is closed.
#include "form_main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    vondal::app::TFormMain formMain;
    formMain.show();
    formMain.activateWindow();
    return application.exec();
}
