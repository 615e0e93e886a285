#include "platform/gui/SingleInstance.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct LockHolder {
    bool empty = true;  // the file says nothing (just made)
    bool known = false; // names a process
    qint64 pid = 0;
    QString host;
    bool sameHost = false;
};

namespace {

constexpr int kLockWaitMs = 100;
constexpr int kLockAttempts = 10;
// A socket path longer than this does not fit sockaddr_un on every system.
constexpr int kMaxSocketPath = 100;
const char kRaise[] = "raise\n";
const char kRaised[] = "raised\n";
const char kOpen[] = "open ";
constexpr qint64 kMaxRequestLine = 64 * 1024;
constexpr int kMaxHandedFiles = 100;
constexpr qint64 kMaxLockContent = 4096;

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

// What a lock file says, read the way QLockFile reads it: process, program,
// host, then the host's identity.
LockHolder ParseHolder(const QByteArray &content)
{
    LockHolder holder;
    holder.empty = content.isEmpty();
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    holder.pid = lines.value(0).toLongLong(&ok);
    holder.known = ok && holder.pid > 0 && lines.size() > 1;
    holder.host = QString::fromUtf8(lines.value(2));
    holder.sameHost = holder.host.isEmpty() || holder.host == QSysInfo::machineHostName();
    const QByteArray hostId = lines.value(3);
    if (const QByteArray ours = QSysInfo::machineUniqueId(); !hostId.isEmpty() && !ours.isEmpty())
        holder.sameHost = hostId == ours;
    return holder;
}

LockHolder ReadHolder(int fd)
{
    char buffer[kMaxLockContent];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return ParseHolder(n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray());
}

LockHolder ReadHolder(const QString &path)
{
    QFile file(path);
    return ParseHolder(file.open(QIODevice::ReadOnly) ? file.read(kMaxLockContent) : QByteArray());
}

// Whether fd is still the file at path (its last holder removes it on leaving).
bool IsStillAt(int fd, const QByteArray &path)
{
    struct stat opened{}, named{};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

// QLockFile's content, so that QLockFile users of the path can name this copy.
QByteArray OwnLockContent()
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    QByteArray program = n > 0 ? QByteArray(exe, qsizetype(n)) : QByteArray();
    if (program.endsWith(" (deleted)"))
        program.chop(10);
    program = program.mid(program.lastIndexOf('/') + 1);
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
           + QSysInfo::bootUniqueId() + '\n';
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent) : QObject(parent)
{
    QDir().mkpath(dataFolder);
    // Two paths to one folder (a link, another XDG_DATA_HOME spelling) are one folder.
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    folder_ = canonical.isEmpty() ? QDir::cleanPath(QDir(dataFolder).absolutePath()) : canonical;
}

SingleInstance::~SingleInstance()
{
    ReleaseLock(true);
}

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
    const QByteArray path = QFile::encodeName(LockPath());
    // A few tries: a holder that ends removes the file between our open and our lock.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno == EACCES || errno == EROFS ? LockUnwritable() : LockFailed();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            const LockHolder holder = ReadHolder(fd);
            ::close(fd);
            if (!held)
                return AcquireLockFile(); // the file system takes no flock
            return LockHeld(holder);
        }
        if (IsStillAt(fd, path)) {
            lockFd_ = fd;
            return LockTaken();
        }
        ::close(fd);
    }
    return LockFailed();
}

// This copy holds the flock. What the file still says was left by a copy of
// this computer that is gone (every holder keeps the flock while it runs),
// or by one elsewhere that only the user can judge.
SingleInstance::Outcome SingleInstance::LockTaken()
{
    const LockHolder holder = ReadHolder(lockFd_);
    if (!holder.empty && !(holder.known && holder.sameHost) && !MayTakeOver(holder)) {
        ReleaseLock(false);
        return Outcome::Refused;
    }
    const QByteArray content = OwnLockContent();
    if (::ftruncate(lockFd_, 0) != 0 || ::pwrite(lockFd_, content.constData(), size_t(content.size()), 0) != content.size()) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ReleaseLock(true);
        ShowMessage(Fill(IDS_ERR_LOCK_FAILED, {reason, QDir::toNativeSeparators(LockPath())}), MsgIcon::Stop);
        return Outcome::Refused;
    }
    Listen();
    return Outcome::Acquired;
}

void SingleInstance::ReleaseLock(bool removeFile)
{
    if (lockFd_ < 0)
        return;
    if (removeFile) // before the flock goes, so that no one takes a file that is gone
        ::unlink(QFile::encodeName(LockPath()).constData());
    ::close(lockFd_);
    lockFd_ = -1;
}

// Where flock is not to be had: QLockFile's own exclusive creation.
SingleInstance::Outcome SingleInstance::AcquireLockFile()
{
    lock_ = std::make_unique<QLockFile>(LockPath());
    lock_->setStaleLockTime(0); // stale only when its process is provably gone
    for (;;) {
        if (lock_->tryLock(kLockWaitMs)) {
            Listen();
            return Outcome::Acquired;
        }
        switch (lock_->error()) {
        case QLockFile::LockFailedError: {
            // QLockFile has already removed it when it named a process of this computer that no longer runs.
            if (const Outcome held = LockHeld(ReadHolder(LockPath())); held != Outcome::Acquired)
                return held;
            if (!lock_->removeStaleLockFile())
                return LockFailed();
            continue; // the user had the lock removed: try again
        }
        case QLockFile::PermissionError:
            return LockUnwritable();
        case QLockFile::NoError:
        case QLockFile::UnknownError:
            break;
        }
        return LockFailed();
    }
}

SingleInstance::Outcome SingleInstance::LockFailed() const
{
    QString reason = CreateError(LockPath());
    if (reason.isEmpty())
        reason = LoadString(IDS_ERR_OPERATION_FAILED);
    ShowMessage(Fill(IDS_ERR_LOCK_FAILED, {reason, QDir::toNativeSeparators(LockPath())}), MsgIcon::Stop);
    return Outcome::Refused;
}

// Another process holds the lock. Acquired means the user had it taken over.
SingleInstance::Outcome SingleInstance::LockHeld(const LockHolder &holder)
{
    if (holder.known && holder.sameHost) {
        if (NotifyRunning())
            return Outcome::Raised;
        ShowMessage(Fill(IDS_ERR_INSTANCE_NO_ANSWER, {QString::number(holder.pid), QDir::toNativeSeparators(LockPath())}),
                    MsgIcon::Stop);
        return Outcome::Refused;
    }
    if (!MayTakeOver(holder))
        return Outcome::Refused;
    // A live flock cannot be taken over; only QLockFile's own file can be removed.
    return lock_ ? Outcome::Acquired : LockFailed();
}

// Held from another computer, or by no one that can be named: only the user
// can know that it is gone.
bool SingleInstance::MayTakeOver(const LockHolder &holder) const
{
    const QString path = QDir::toNativeSeparators(LockPath());
    const QString question = holder.known
                                 ? Fill(IDS_ASK_LOCK_OTHER_HOST, {QString::number(holder.pid), holder.host, path})
                                 : Fill(IDS_ASK_LOCK_UNKNOWN_HOLDER, {path});
    return ShowMessage(question, MsgIcon::Warning, MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes;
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
