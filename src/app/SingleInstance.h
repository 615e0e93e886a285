#pragma once
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running copy per data folder, whatever the login: the first start
// holds a lock file in the folder and listens on a socket beside it; a later
// start asks the running one to come forward and ends. When the lock cannot
// be taken the user is told why (the lock file, the process and host that
// hold it) and, where the holder may be gone, asked whether to go on.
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

    QString LockPath() const;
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
    Outcome LockHeld();
    Outcome LockUnwritable();
    void Listen();
    bool NotifyRunning() const;
    void ReadRequest(QLocalSocket *peer);

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
    int answerTimeoutMs_ = 5000;
    QStringList filesToHand_;
    QHash<QLocalSocket *, QStringList> pending_; // files of requests not yet complete
};
