#pragma once

class ScheduleApp {
public:
    static int Run(int argc, char *argv[]);
};
