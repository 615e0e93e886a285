#pragma once
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

#include "storage/ConflictCopy.h"
#include "storage/FileStamp.h"

class DatabaseCatalogue;

// Keeps the catalogue in step with what other programs do to the schedule
// files of the documents folder (a sync folder, version control) and to the
// object store: a file changed, added or removed there, or a record another
// process wrote, rebuilds the catalogue a moment later. Quillow's own saves
// are told apart by what the stores last wrote, and rebuild nothing.
class FolderWatcher final : public QObject {
    Q_OBJECT
public:
    // rebuild destroys and reloads the catalogue's databases the way the
    // program always does it (views drop their items first, the view
    // refreshes after). The catalogue must outlive the watcher.
    // With filesLater nothing is watched before WatchFiles(), which then
    // looks for changes made to the files, the folder and the store
    // meanwhile: none goes unseen.
    FolderWatcher(DatabaseCatalogue &catalogue, std::function<void()> rebuild, QObject *parent = nullptr,
                  bool filesLater = false);
    void WatchFiles();

    // While busy() holds (a dialog holding items is open), a rebuild waits.
    void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }

    // How long changes settle before a rebuild: a sync tool writes several
    // files, an editor saves in steps.
    static constexpr int kSettleMs = 300;

    // Looks now rather than after the next change; true when it rebuilt.
    bool CheckNow();

private:
    void Schedule();
    bool NeedsRebuild();
    bool FilesChanged();
    void PutCopiesInUse();
    void Remember(const QHash<QString, FileStamp> &before, qint64 storeVersion);
    void RememberSkipped();
    void Rewatch();
    // The folder's *.xml files, full paths.
    static QStringList FolderFiles();
    QHash<QString, FileStamp> FolderStamps() const;

    DatabaseCatalogue &catalogue_;
    std::function<void()> rebuild_;
    std::function<bool()> busy_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QHash<QString, FileStamp> skipped_; // files the last build could not load, as they were
    qint64 storeVersion_ = -1;
    bool filesLater_ = false;
    bool skippedKnown_ = false; // the stamps of the files the build skipped are taken
    QList<ConflictCopyNote> copies_; // conflict copies waiting to be put in use
};
