#include "platform/gui/SingleInstance.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
constexpr int kListenBacklog = 50;
constexpr int kConnectRetryMs = 20;

// The address of a socket at path; false when the path does not fit.
bool SocketAddress(const QByteArray &path, sockaddr_un *address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Reads what the socket has now onto buffer; false once the other side has
// gone (end of stream or an error).
bool ReadAvailable(int fd, QByteArray *buffer)
{
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0)
            buffer->append(chunk, qsizetype(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The first line of buffer, taken off it: up to and with its line feed, at
// most maxSize bytes of it; empty when buffer holds no whole line.
QByteArray TakeLine(QByteArray *buffer, qsizetype maxSize)
{
    const qsizetype end = buffer->indexOf('\n');
    if (end < 0)
        return QByteArray();
    const qsizetype take = std::min(end + 1, maxSize);
    QByteArray line = buffer->left(take);
    buffer->remove(0, take);
    return line;
}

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

// Whether a lock this copy could flock may be taken without asking: the file
// says nothing, or names a copy of this computer, which is gone (every
// holder keeps the flock while it runs).
bool TakenWithoutAsking(const LockHolder &holder)
{
    return holder.empty || (holder.known && holder.sameHost);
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

// A later start's connection: the bytes it sent that are no whole line yet,
// and the files of its request.
struct SingleInstance::Peer {
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QByteArray buffer;
    QStringList files;
};

SingleInstance::~SingleInstance()
{
    StopListening(); // while the lock is held, so that the socket removed is ours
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

QString SingleInstance::SocketPath() const
{
    const QString name = ServerName();
    return name.startsWith(u'/') ? name : QDir::cleanPath(QDir::tempPath()) + u'/' + name;
}

bool SingleInstance::AcquireQuietly()
{
    const QByteArray path = QFile::encodeName(LockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsStillAt(fd, path)) {
        const LockHolder holder = ReadHolder(fd);
        lockFd_ = fd;
        if (TakenWithoutAsking(holder) && WriteOwnContent()) {
            OpenSocket();
            return true;
        }
        lockFd_ = -1;
    }
    ::close(fd);
    return false;
}

SingleInstance::Outcome SingleInstance::Acquire()
{
    if (lockFd_ >= 0) { // taken by AcquireQuietly
        WatchSocket();
        return Outcome::Acquired;
    }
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
    if (!TakenWithoutAsking(holder) && !MayTakeOver(holder)) {
        ReleaseLock(false);
        return Outcome::Refused;
    }
    if (!WriteOwnContent()) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ReleaseLock(true);
        ShowMessage(Fill(IDS_ERR_LOCK_FAILED, {reason, QDir::toNativeSeparators(LockPath())}), MsgIcon::Stop);
        return Outcome::Refused;
    }
    Listen();
    return Outcome::Acquired;
}

bool SingleInstance::WriteOwnContent()
{
    const QByteArray content = OwnLockContent();
    return ::ftruncate(lockFd_, 0) == 0
           && ::pwrite(lockFd_, content.constData(), size_t(content.size()), 0) == content.size();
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
    OpenSocket();
    WatchSocket();
}

// A local socket that only this user can reach. It is made in a private
// folder beside its place and moved there once it is owner-only, so that no
// one can connect to it before.
void SingleInstance::OpenSocket()
{
    const QByteArray path = QFile::encodeName(SocketPath());
    ::unlink(path.constData()); // left behind by a copy that crashed: we hold the lock
    QByteArray folder = path.left(path.lastIndexOf('/') + 1) + ".XXXXXX";
    if (!::mkdtemp(folder.data()))
        return; // later starts then find no one to raise and say so
    const QByteArray made = folder + "/s";
    sockaddr_un address;
    const int fd = SocketAddress(made, &address) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1;
    const bool listening = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
                           && ::listen(fd, kListenBacklog) == 0 && ::chmod(made.constData(), S_IRWXU) == 0
                           && ::rename(made.constData(), path.constData()) == 0;
    if (!listening) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(made.constData());
    }
    ::rmdir(folder.constData());
    if (listening)
        listenFd_ = fd;
}

// Watching needs this thread's event loop: after the application object.
void SingleInstance::WatchSocket()
{
    if (listenFd_ < 0 || listener_)
        return;
    listener_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &SingleInstance::Accept);
}

void SingleInstance::StopListening()
{
    while (!peers_.empty())
        Drop(peers_.back().get());
    if (listenFd_ < 0)
        return;
    delete listener_;
    listener_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(QFile::encodeName(SocketPath()).constData());
}

void SingleInstance::Accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        Peer *p = peer.get();
        connect(peer->notifier, &QSocketNotifier::activated, this, [this, p] { ReadRequest(p); });
        peers_.push_back(std::move(peer));
    }
}

// Closes a later start's connection.
void SingleInstance::Drop(Peer *peer)
{
    const auto it = std::find_if(peers_.begin(), peers_.end(), [peer](const auto &p) { return p.get() == peer; });
    if (it == peers_.end())
        return;
    // It may be the notifier whose signal is being delivered.
    peer->notifier->setEnabled(false);
    peer->notifier->deleteLater();
    ::close(peer->fd);
    peers_.erase(it);
}

// A later start's lines: "open <percent-encoded path>" for each file, then
// "raise". Anything else is ignored; a request is bounded in size.
void SingleInstance::ReadRequest(Peer *peer)
{
    const bool gone = !ReadAvailable(peer->fd, &peer->buffer);
    for (QByteArray line; !(line = TakeLine(&peer->buffer, kMaxRequestLine)).isEmpty();) {
        line = line.trimmed();
        if (line.startsWith(kOpen) && peer->files.size() < kMaxHandedFiles) {
            peer->files << QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(int(qstrlen(kOpen)))));
        } else if (line + '\n' == kRaise) {
            const QStringList handed = std::exchange(peer->files, QStringList());
            emit raiseRequested();
            if (!handed.isEmpty())
                emit filesHanded(handed);
            ::send(peer->fd, kRaised, qstrlen(kRaised), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (gone)
                Drop(peer);
            return;
        }
    }
    if (gone || peer->buffer.size() > kMaxRequestLine) // gone, or not one of ours
        Drop(peer);
}

// Asks the running copy to come forward and waits for its answer while
// events go on, so that a copy that hangs is told apart from one that answers.
bool SingleInstance::NotifyRunning() const
{
    sockaddr_un address;
    if (!SocketAddress(QFile::encodeName(SocketPath()), &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto tryConnect = [fd, &address] {
        return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 || errno == EISCONN;
    };
    bool connected = tryConnect();
    if (!connected && errno != EAGAIN) { // no one listens there
        ::close(fd);
        return false;
    }
    QByteArray request;
    for (const QString &path : filesToHand_)
        request += kOpen + path.toUtf8().toPercentEncoding() + '\n';
    request += kRaise;

    bool answered = false;
    {
        QEventLoop loop;
        bool done = false;
        const auto finish = [&] {
            done = true;
            loop.quit();
        };
        QSocketNotifier readable(fd, QSocketNotifier::Read);
        QSocketNotifier writable(fd, QSocketNotifier::Write);
        QTimer retry; // a listener whose queue is full takes the connection later
        QByteArray reply;
        const auto sendSome = [&] {
            while (!request.isEmpty()) {
                const ssize_t n = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
                if (n > 0)
                    request.remove(0, qsizetype(n));
                else if (n < 0 && errno == EINTR)
                    continue;
                else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                else
                    return finish(); // the running copy has gone
            }
            writable.setEnabled(!request.isEmpty());
        };
        const auto start = [&] {
            readable.setEnabled(true);
            sendSome();
        };
        connect(&readable, &QSocketNotifier::activated, &loop, [&] {
            const bool gone = !ReadAvailable(fd, &reply);
            // One line for each arrival, as a line reader takes them.
            if (reply.contains('\n') && TakeLine(&reply, reply.size()) == kRaised) {
                answered = true;
                finish();
            } else if (gone) {
                finish();
            }
        });
        connect(&writable, &QSocketNotifier::activated, &loop, sendSome);
        connect(&retry, &QTimer::timeout, &loop, [&] {
            if (tryConnect()) {
                retry.stop();
                start();
            } else if (errno != EAGAIN) {
                finish();
            }
        });
        QTimer::singleShot(answerTimeoutMs_, &loop, finish);
        readable.setEnabled(false);
        writable.setEnabled(false);
        if (connected)
            start();
        else
            retry.start(kConnectRetryMs);
        if (!done)
            loop.exec();
        readable.setEnabled(false);
        writable.setEnabled(false);
    }
    ::close(fd);
    return answered;
}
