#include "platform/SettingsFile.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// A value line longer than this is not one the user typed.
constexpr qint64 kRawReadLimit = 16 * 1024 * 1024;

// Where QSettings keeps organisation "Morvane", application "Quillow" on this
// platform; computed here so that finding it does not read it.
QString UserSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Morvane/Quillow.conf");
}

} // namespace

SettingsFile &SettingsFile::Instance()
{
    static SettingsFile file;
    return file;
}

SettingsFile::SettingsFile() : path_(UserSettingsPath()) {}

SettingsFile::~SettingsFile() = default;

bool SettingsFile::Inspect(Identity *identity)
{
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    *identity = Identity{path_};
    problem_.clear();
    if (::lstat(native.constData(), &st) != 0)
        return true; // missing: reads give the defaults, the first write creates it
    if (S_ISLNK(st.st_mode)) {
        if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            problem_ = LoadString(IDS_ERR_SETTINGS_NOT_A_FILE).replace(QStringLiteral("%s"),
                                                                      QDir::toNativeSeparators(path_));
            return false;
        }
        identity->target = QFileInfo(path_).canonicalFilePath();
    } else if (!S_ISREG(st.st_mode)) {
        // A device, a pipe or a folder: opening it could block, read without
        // end or replace something that is not ours.
        problem_ = LoadString(IDS_ERR_SETTINGS_NOT_A_FILE).replace(QStringLiteral("%s"),
                                                                  QDir::toNativeSeparators(path_));
        return false;
    }
    identity->device = st.st_dev;
    identity->inode = st.st_ino;
    identity->size = st.st_size;
    identity->mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

QSettings *SettingsFile::Reader()
{
    Identity now;
    if (!Inspect(&now)) {
        settings_.reset();
        loaded_ = {};
        return nullptr;
    }
    if (!settings_ || now.target != loaded_.target) {
        settings_ = std::make_unique<QSettings>(now.target, QSettings::IniFormat);
        ++loads_;
    } else if (!(now == loaded_)) {
        settings_->sync(); // nothing of ours is pending, so this reads the file anew
        ++loads_;
    }
    loaded_ = now;
    return settings_.get();
}

void SettingsFile::Flush()
{
    if (!settings_)
        return;
    settings_->sync();
    Identity now;
    if (Inspect(&now))
        loaded_ = now; // our own write needs no second read
}

QString SettingsFile::RawText(const QString &key, const QStringList &parts) const
{
    const QString joined = parts.join(u',');
    QFile file(loaded_.target);
    if (loaded_.size < 0 || loaded_.size > kRawReadLimit || !file.open(QIODevice::ReadOnly))
        return joined;
    const QByteArray wanted = key.toUtf8();
    bool general = true; // keys before any section belong to [General]
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(kRawReadLimit).trimmed();
        if (line.startsWith('[')) {
            general = line == "[General]";
            continue;
        }
        if (!general || !line.startsWith(wanted))
            continue;
        const QByteArray rest = line.mid(wanted.size()).trimmed();
        if (rest.startsWith('='))
            return QString::fromUtf8(rest.mid(1).trimmed());
    }
    return joined;
}
