#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

// The one open settings file of the process. It is read once and again only
// when something else has changed it on disk, so that a value costs a stat,
// not a parse. It is read and written only while it is a regular file (or a
// link to one, whose target is then rewritten and the link kept); anything
// else is left alone and every value reads as its default.
class SettingsFile {
public:
    static SettingsFile &Instance();

    // The settings to read, up to date with the file; null when it is left alone.
    QSettings *Reader();
    // The same for a change, which Flush then writes through.
    QSettings *Writer() { return Reader(); }
    void Flush();

    // The text of key exactly as written in the file, for a value that
    // QSettings split at its commas; joined parts when the line is not found.
    QString RawText(const QString &key, const QStringList &parts) const;

    QString Path() const { return path_; }
    QString Problem() const { return problem_; }
    int LoadCount() const { return loads_; }

private:
    SettingsFile();
    ~SettingsFile();

    struct Identity {
        QString target;
        quint64 device = 0, inode = 0;
        qint64 size = -1, mtimeNs = 0;
        bool operator==(const Identity &) const = default;
    };
    // What the path is now; false (and problem_ set) when it must be left alone.
    bool Inspect(Identity *identity);

    QString path_;
    QString problem_;
    Identity loaded_;
    std::unique_ptr<QSettings> settings_;
    int loads_ = 0;
};
