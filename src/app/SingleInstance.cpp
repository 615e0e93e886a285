#include "app/SingleInstance.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>

namespace {

constexpr int kLockWaitMs = 100;
// A socket path longer than this does not fit sockaddr_un on every system.
constexpr int kMaxSocketPath = 100;
const char kRaise[] = "raise\n";
const char kRaised[] = "raised\n";
const char kOpen[] = "open ";
constexpr qint64 kMaxRequestLine = 64 * 1024;
constexpr int kMaxHandedFiles = 100;

// The text of id with each "%s" filled by the next argument, in order.
QString Fill(int id, const QStringList &args)
{
    QString text = LoadString(id);
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

// Why the lock file cannot be made, in the system's words.
QString CreateError(const QString &path)
{
    const bool existed = QFileInfo::exists(path);
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite))
        return probe.errorString();
    probe.close();
    if (!existed)
        probe.remove();
    return QString();
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent) : QObject(parent)
{
    QDir().mkpath(dataFolder);
    // Two paths to one folder (a link, another XDG_DATA_HOME spelling) are one folder.
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    folder_ = canonical.isEmpty() ? QDir::cleanPath(QDir(dataFolder).absolutePath()) : canonical;
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockPath() const
{
    return folder_ + QStringLiteral("/Quillow.lock");
}

QString SingleInstance::ServerName() const
{
    const QString beside = folder_ + QStringLiteral("/Quillow.socket");
    if (QFile::encodeName(beside).size() <= kMaxSocketPath)
        return beside;
    // Too long for a socket path: a name in the temporary folder that only this data folder gives.
    const QByteArray hash = QCryptographicHash::hash(folder_.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("Quillow-") + QString::fromLatin1(hash.left(24));
}

SingleInstance::Outcome SingleInstance::Acquire()
{
    lock_ = std::make_unique<QLockFile>(LockPath());
    lock_->setStaleLockTime(0); // stale only when its process is provably gone
    for (;;) {
        if (lock_->tryLock(kLockWaitMs)) {
            Listen();
            return Outcome::Acquired;
        }
        switch (lock_->error()) {
        case QLockFile::LockFailedError:
            if (const Outcome held = LockHeld(); held != Outcome::Acquired)
                return held;
            continue; // the user had the lock removed: try again
        case QLockFile::PermissionError:
            return LockUnwritable();
        case QLockFile::NoError:
        case QLockFile::UnknownError:
            break;
        }
        QString reason = CreateError(LockPath());
        if (reason.isEmpty())
            reason = LoadString(IDS_ERR_OPERATION_FAILED);
        ShowMessage(Fill(IDS_ERR_LOCK_FAILED, {reason, QDir::toNativeSeparators(LockPath())}), MsgIcon::Stop);
        return Outcome::Refused;
    }
}

// Another process holds the lock. QLockFile has already removed it when it
// named a process of this computer that no longer runs.
SingleInstance::Outcome SingleInstance::LockHeld()
{
    qint64 pid = 0;
    QString host, application;
    const bool known = lock_->getLockInfo(&pid, &host, &application);
    const QString path = QDir::toNativeSeparators(LockPath());
    if (known && (host.isEmpty() || host == QSysInfo::machineHostName())) {
        if (NotifyRunning())
            return Outcome::Raised;
        ShowMessage(Fill(IDS_ERR_INSTANCE_NO_ANSWER, {QString::number(pid), path}), MsgIcon::Stop);
        return Outcome::Refused;
    }
    // Held from another computer, or by no one that can be named: only the
    // user can know that it is gone.
    const QString question = known ? Fill(IDS_ASK_LOCK_OTHER_HOST, {QString::number(pid), host, path})
                                   : Fill(IDS_ASK_LOCK_UNKNOWN_HOLDER, {path});
    if (ShowMessage(question, MsgIcon::Warning, MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return Outcome::Refused;
    if (!lock_->removeStaleLockFile()) {
        ShowMessage(Fill(IDS_ERR_LOCK_FAILED, {CreateError(LockPath()), path}), MsgIcon::Stop);
        return Outcome::Refused;
    }
    return Outcome::Acquired;
}

// The folder takes no lock file (read-only, full): the data cannot be
// guarded, and the user decides whether to go on without.
SingleInstance::Outcome SingleInstance::LockUnwritable()
{
    QString reason = CreateError(LockPath());
    if (reason.isEmpty())
        reason = LoadString(IDS_ERR_OPERATION_FAILED);
    const QString question = Fill(IDS_ASK_LOCK_UNWRITABLE, {reason, QDir::toNativeSeparators(LockPath())});
    if (ShowMessage(question, MsgIcon::Warning, MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return Outcome::Refused;
    lock_.reset();
    return Outcome::Acquired;
}

void SingleInstance::Listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(ServerName()); // left behind by a copy that crashed: we hold the lock
    if (!server_->listen(ServerName()))
        return; // later starts then find no one to raise and say so
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, this, [this, peer] { pending_.remove(peer); });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] { ReadRequest(peer); });
        }
    });
}

// A later start's lines: "open <percent-encoded path>" for each file, then
// "raise". Anything else is ignored; a request is bounded in size.
void SingleInstance::ReadRequest(QLocalSocket *peer)
{
    QStringList &files = pending_[peer];
    while (peer->canReadLine()) {
        const QByteArray line = peer->readLine(kMaxRequestLine).trimmed();
        if (line.startsWith(kOpen) && files.size() < kMaxHandedFiles) {
            files << QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(int(qstrlen(kOpen)))));
        } else if (line + '\n' == kRaise) {
            const QStringList handed = pending_.take(peer);
            emit raiseRequested();
            if (!handed.isEmpty())
                emit filesHanded(handed);
            peer->write(kRaised);
            peer->flush();
            return;
        }
    }
    if (peer->bytesAvailable() > kMaxRequestLine)
        peer->abort(); // not one of ours
}

// Asks the running copy to come forward and waits for its answer while
// events go on, so that a copy that hangs is told apart from one that answers.
bool SingleInstance::NotifyRunning() const
{
    QLocalSocket socket;
    QEventLoop loop;
    bool answered = false;
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine() && socket.readLine() == kRaised) {
            answered = true;
            loop.quit();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(answerTimeoutMs_, &loop, &QEventLoop::quit);
    socket.connectToServer(ServerName());
    if (socket.state() == QLocalSocket::UnconnectedState)
        return false;
    for (const QString &path : filesToHand_)
        socket.write(kOpen + path.toUtf8().toPercentEncoding() + '\n');
    socket.write(kRaise);
    loop.exec();
    socket.abort();
    return answered;
}
