#include "app/ScheduleApp.h"

#include "view/ScheduleView.h"

#include <QApplication>

int ScheduleApp::Run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScheduleView view;
    view.show();
    return app.exec();
}
