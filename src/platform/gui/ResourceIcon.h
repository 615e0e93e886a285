#pragma once
#include <QIcon>
#include <QString>
#include <QStringList>

// The icon of one of the program's own PNG files, with the file's "@2x"
// form where the screen has two or more pixels to the point, as QIcon(path)
// makes it. The files are read as PNG at once: QIcon(path) first asks every
// image format plugin whether it reads the file, which loads them all, and
// the window's first icons would wait for that.
QIcon ResourceIcon(const QString &pngPath);

// The files ResourceIcon reads for pngPath. After the application object.
QStringList ResourceIconFiles(const QString &pngPath);

// Reads files (as ResourceIconFiles names them) on the calling thread, any
// thread: ResourceIcon takes what has been read by the time it is asked
// and reads the rest itself. Files ResourceIcon has asked for are left.
void ReadResourceIconsAhead(const QStringList &files);
