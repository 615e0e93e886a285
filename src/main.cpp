#include "app/ScheduleApp.h"

int main(int argc, char *argv[])
{
    return ScheduleApp::Run(argc, argv);
}
