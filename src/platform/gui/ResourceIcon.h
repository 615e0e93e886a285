#pragma once
#include <QIcon>
#include <QString>

// The icon of one of the program's own PNG files, with the file's "@2x"
// form where the screen has two or more pixels to the point, as QIcon(path)
// makes it. The files are read as PNG at once: QIcon(path) first asks every
// image format plugin whether it reads the file, which loads them all, and
// the window's first icons would wait for that.
QIcon ResourceIcon(const QString &pngPath);
