#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Without a session bus in reach, D-Bus forks the program to run its X11
// launcher, dbus-launch, the first time anything asks for the bus (Qt's
// accessibility bridge does, while the window is built). Where that
// launcher is not installed the fork can only fail, and every page the
// program writes afterwards is copied once more.

// The address to name for the session bus when D-Bus would fork for a
// launcher found in none of launcherDirs: the bus's standard place in
// runtimeDir, where a bus started later is found too. Empty when D-Bus is
// to look for itself: an address is named already, something is at the
// standard place, a launcher is installed, or there is no runtime folder.
QByteArray SessionBusAddressWithoutLauncher(const QByteArray &named, const QString &runtimeDir,
                                            const QStringList &launcherDirs);

// Puts that address in the environment. Before any thread reads it.
void NameSessionBusWithoutLauncher();
