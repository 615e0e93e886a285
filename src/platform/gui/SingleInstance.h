#pragma once
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

struct LockHolder;
class QSocketNotifier;

// One running copy per data folder, whatever the login: the first start
// holds a lock file in the folder and listens on a socket beside it; a later
// start asks the running one to come forward and ends. When the lock cannot
// be taken the user is told why (the lock file, the process and host that
// hold it) and, where the holder may be gone, asked whether to go on.
//
// The lock is an flock on the lock file, in QLockFile's format and with its
// native lock, so that QLockFile users of the same path (the command-line
// writer) and this class exclude each other. The kernel drops the lock with
// its process, and nothing is synced to disk on start.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Acquired, // this copy runs
        Raised,   // another copy runs and was asked to come forward
        Refused,  // the lock could not be had; the user has been told
    };

    // dataFolder: the folder of the data this copy writes (the object store's).
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome Acquire();
    // The part of Acquire() that needs neither the user nor an application
    // object: takes the lock where it is free or was left by a copy of this
    // computer that is gone, and opens the socket. Acquire() then only
    // watches it. False, with nothing held, where Acquire() has more to do.
    // May run on another thread while nothing else uses this object.
    bool AcquireQuietly();

    QString LockPath() const;
    // The socket's name: a path, or a name in the temporary folder.
    QString ServerName() const;
    // How long a later start waits for the running copy to answer.
    void SetAnswerTimeout(int ms) { answerTimeoutMs_ = ms; }
    // Files a later start hands to the running copy with its request to
    // come forward (absolute paths).
    void SetFilesToHand(const QStringList &paths) { filesToHand_ = paths; }

signals:
    void raiseRequested();
    // A later start handed these files over (before it asked to come forward).
    void filesHanded(const QStringList &paths);

private:
    Outcome AcquireLockFile();
    Outcome LockTaken();
    Outcome LockHeld(const LockHolder &holder);
    bool MayTakeOver(const LockHolder &holder) const;
    Outcome LockFailed() const;
    void ReleaseLock(bool removeFile);
    Outcome LockUnwritable();
    struct Peer;
    QString SocketPath() const;
    void Listen();
    bool WriteOwnContent();
    void OpenSocket();
    void WatchSocket();
    void StopListening();
    void Accept();
    void ReadRequest(Peer *peer);
    void Drop(Peer *peer);
    bool NotifyRunning() const;

    QString folder_;
    int lockFd_ = -1;                  // the lock file while this copy holds it
    std::unique_ptr<QLockFile> lock_; // where the file system takes no flock
    int listenFd_ = -1; // the socket later starts ask, while this copy runs
    QSocketNotifier *listener_ = nullptr;
    std::vector<std::unique_ptr<Peer>> peers_; // later starts connected now
    int answerTimeoutMs_ = 5000;
    QStringList filesToHand_;
};
