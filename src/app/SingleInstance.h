#pragma once
#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

// One running copy per user: the first start holds a lock file and listens;
// a later start asks the running one to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the only copy; otherwise the running copy
    // has been asked to raise its window.
    bool Acquire();

signals:
    void raiseRequested();

private:
    bool NotifyRunning() const;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};
