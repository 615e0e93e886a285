#include "storage/DocumentsFolder.h"

#include "platform/SettingsTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Everything the answer depends on. Asking the system for the documents folder
// parses user-dirs.dirs, so it is asked again only when one of these changed.
struct Inputs {
    QString setting;
    QByteArray home, configHome, userDirsStamp;
    bool operator==(const Inputs &) const = default;
};

Inputs Current(const QString &setting)
{
    Inputs in{setting, qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), {}};
    if (setting.isEmpty()) {
        const QFileInfo dirs(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/user-dirs.dirs"));
        if (dirs.exists())
            in.userDirsStamp = QByteArray::number(dirs.lastModified().toMSecsSinceEpoch()) + ' '
                + QByteArray::number(dirs.size());
    }
    return in;
}

QString Resolve(const QString &setting)
{
    QString folder = setting;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quillow");
    else if (QDir::isRelativePath(folder))
        folder = QDir::home().filePath(folder); // a hand-written "Schedules" means the one in the home folder
    // Keys built from it must be absolute whatever the current folder is.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
}

} // namespace

QString DocumentsFolder()
{
    static Inputs cachedInputs;
    static QString cached;
    const Inputs in = Current(ReadTextSetting(Setting::DocumentsFolder));
    if (cached.isEmpty() || !(in == cachedInputs)) {
        cached = Resolve(in.setting);
        cachedInputs = in;
    }
    return cached;
}

bool EnsureDocumentsFolder()
{
    return QDir().mkpath(DocumentsFolder());
}
