#pragma once
// The running program as its tests share it: one instance for the whole run,
// closed and wiped back to an empty store, files and settings between tests.
#include "app/ScheduleApp.h"
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "storage/DatabaseCatalogue.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

inline ScheduleApp *App() { return ScheduleApp::Instance(); }
inline ScheduleDatabase *Home() { return App()->Catalogue()->DefaultDatabase(); }

// Closes the program and removes its store, its files, its settings and the
// message boxes nobody read.
inline void ResetProgram()
{
    App()->ExitInstance();
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillow").removeRecursively();
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Quillow"));
    settings.clear();
    settings.sync();
    MessageSeam::Take();
}
