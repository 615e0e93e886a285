#pragma once
// Starting the application on empty settings and stores, and driving the
// modal options sheet from inside its event loop.
#include "app/ScheduleApp.h"
#include "options/OptionsSheet.h"
#include "platform/MessageBox.h"
#include "view/ScheduleView.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>

inline ScheduleApp *App()
{
    return ScheduleApp::Instance();
}

// Closes the program and removes its store, files and settings.
inline void ResetEverything()
{
    App()->ExitInstance();
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(dataDir).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillow").removeRecursively();
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Quillow"));
    settings.clear();
    settings.sync();
    MessageSeam::Take();
}

// Runs the options command; act gets the open sheet. A sheet that act
// leaves open is cancelled afterwards.
inline bool RunOptionsSheet(const std::function<void(COptionsSheet &)> &act)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *sheet = App()->View()->findChild<COptionsSheet *>();
        if (!sheet) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        ran = true;
        act(*sheet);
        if (sheet->isVisible())
            sheet->reject();
    });
    ShowOptionsSheet(App()->View(), *App());
    return ran;
}

template <class T> T *PageControl(QWidget *page, int id)
{
    return page->findChild<T *>(QString::number(id));
}
