#include "storage/DocumentsFolder.h"

#include "platform/SettingsTable.h"

#include <QDir>
#include <QStandardPaths>

QString DocumentsFolder()
{
    QString folder = ReadTextSetting(Setting::DocumentsFolder);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quillow");
    // Keys built from it must be absolute whatever the current folder is.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
}

bool EnsureDocumentsFolder()
{
    return QDir().mkpath(DocumentsFolder());
}
