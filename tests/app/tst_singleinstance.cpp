#include "platform/gui/SingleInstance.h"
#include "common/Seams.h"
#include "common/Tmpfs.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

QString FirstLine(const QString &text)
{
    return text.section(u'\n', 0, 0);
}

void WriteLock(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondCopyRaisesTheFirst()
    {
        QTemporaryDir data;
        Seams::Messages messages;
        SingleInstance first(data.path());
        QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        SingleInstance second(data.path());
        QCOMPARE(second.Acquire(), SingleInstance::Outcome::Raised);
        QCOMPARE(raised.size(), 1);
        QVERIFY(messages.Take().isEmpty());
    }

    // A later start with files hands them over, names with spaces and
    // non-ASCII letters whole, before the window is asked to come forward.
    void secondCopyHandsItsFilesOver()
    {
        QTemporaryDir data;
        Seams::Messages messages;
        SingleInstance first(data.path());
        QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
        QSignalSpy handed(&first, &SingleInstance::filesHanded);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        const QStringList files = {QStringLiteral("/home/u/Term plan.xml"), QStringLiteral("/tmp/Kårhuset\n%.ics")};
        SingleInstance second(data.path());
        second.SetFilesToHand(files);
        QCOMPARE(second.Acquire(), SingleInstance::Outcome::Raised);
        QCOMPARE(raised.size(), 1);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0][0].toStringList(), files);

        SingleInstance third(data.path()); // no files: only raised
        QCOMPARE(third.Acquire(), SingleInstance::Outcome::Raised);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(raised.size(), 2);
    }

    // Another login, user name or runtime folder with the same data is the
    // same program; other data is another.
    void oneCopyPerDataFolder()
    {
        QTemporaryDir data, other, runtime;
        Seams::Messages messages;
        SingleInstance first(data.path() + "/store");
        QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
        QVERIFY(QFileInfo(first.LockPath()).path() == QFileInfo(data.path() + "/store").canonicalFilePath());

        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("USER", "someone-else");
        SingleInstance sameData(data.path() + "/store");
        QCOMPARE(sameData.Acquire(), SingleInstance::Outcome::Raised);
        QVERIFY(QFile::link(data.path() + "/store", other.path() + "/link"));
        SingleInstance throughLink(other.path() + "/link");
        QCOMPARE(throughLink.Acquire(), SingleInstance::Outcome::Raised);
        SingleInstance otherData(other.path() + "/own");
        QCOMPARE(otherData.Acquire(), SingleInstance::Outcome::Acquired);
        QVERIFY(QDir(runtime.path()).isEmpty());
        QVERIFY(messages.Take().isEmpty());
    }

    // Taken on another thread, before any event loop: the lock where nothing
    // needs the user, the socket watched once Acquire() is called; otherwise
    // nothing held and nothing written.
    void quietAcquireTakesOnlyWhatNeedsNoOne()
    {
        QTemporaryDir data, elsewhere;
        Seams::Messages messages;
        SingleInstance first(data.path());
        bool quiet = false;
        std::thread([&] { quiet = first.AcquireQuietly(); }).join();
        QVERIFY(quiet);
        QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(data.path());
        QVERIFY(!second.AcquireQuietly());
        QCOMPARE(second.Acquire(), SingleInstance::Outcome::Raised);
        QCOMPARE(raised.size(), 1);

        const QByteArray fromElsewhere = "4242\nquillow\nelsewhere\n";
        SingleInstance remote(elsewhere.path());
        WriteLock(remote.LockPath(), fromElsewhere);
        QVERIFY(!remote.AcquireQuietly());
        QFile file(remote.LockPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fromElsewhere);
        QVERIFY(::flock(file.handle(), LOCK_EX | LOCK_NB) == 0); // not held
        QVERIFY(!QFileInfo::exists(remote.ServerName()));
        QVERIFY(messages.Take().isEmpty());
    }

    void lockIsFreeAgainAfterTheFirstEnds()
    {
        QTemporaryDir data;
        { SingleInstance first(data.path()); QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired); }
        SingleInstance later(data.path());
        QCOMPARE(later.Acquire(), SingleInstance::Outcome::Acquired);
    }

    // QLockFile users of the same path (the command-line writer) and a
    // running copy exclude each other, and each can name the other.
    void excludesQLockFileUsers()
    {
        QTemporaryDir data;
        Seams::Messages messages;
        {
            SingleInstance running(data.path());
            QCOMPARE(running.Acquire(), SingleInstance::Outcome::Acquired);
            QLockFile writer(running.LockPath());
            writer.setStaleLockTime(0);
            QVERIFY(!writer.tryLock(0));
            QCOMPARE(writer.error(), QLockFile::LockFailedError);
            qint64 pid = 0;
            QString host;
            QVERIFY(writer.getLockInfo(&pid, &host, nullptr));
            QCOMPARE(pid, QCoreApplication::applicationPid());
            QCOMPARE(host, QSysInfo::machineHostName());
        }
        QVERIFY(!QFile::exists(data.filePath("Quillow.lock")));
        QLockFile writer(data.filePath("Quillow.lock"));
        QVERIFY(writer.tryLock(0));
        writer.unlock();
        QVERIFY(messages.Take().isEmpty());
    }

    // A lock file left by a copy of this computer that is gone (crashed,
    // killed, or a number no process has) is taken without a word.
    void staleLockOfThisComputerIsTaken_data()
    {
        QTest::addColumn<QByteArray>("lock");
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        QTest::newRow("dead process") << "999999999\nquillow\n" + host + '\n';
        if (const QByteArray id = QSysInfo::machineUniqueId(); !id.isEmpty()) // the host renamed since
            QTest::newRow("host id") << "999999999\nquillow\nrenamed\n" + id + '\n';
        QTest::newRow("no host") << QByteArray("999999999\nquillow\n\n");
        QTest::newRow("empty") << QByteArray();
    }
    void staleLockOfThisComputerIsTaken()
    {
        QFETCH(QByteArray, lock);
        QTemporaryDir data;
        Seams::Messages messages;
        SingleInstance copy(data.path());
        WriteLock(copy.LockPath(), lock);
        QCOMPARE(copy.Acquire(), SingleInstance::Outcome::Acquired);
        QVERIFY(messages.Take().isEmpty());
        QFile file(copy.LockPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    }

    // A copy of this computer that holds the lock but does not answer (it
    // hangs, or its socket is gone) is named, and nothing starts.
    void silentHolderIsNamed_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("hangs") << true;
        QTest::newRow("no socket") << false;
    }
    void silentHolderIsNamed()
    {
        QFETCH(bool, listening);
        QTemporaryDir data;
        Seams::Messages messages;
        SingleInstance second(data.path());
        QLockFile held(second.LockPath());
        QVERIFY(held.tryLock(0));
        QLocalServer hanging; // accepts at the socket level, never answers
        if (listening) {
            QLocalServer::removeServer(second.ServerName());
            QVERIFY(hanging.listen(second.ServerName()));
        }
        second.SetAnswerTimeout(300);
        QCOMPARE(second.Acquire(), SingleInstance::Outcome::Refused);
        const auto shown = messages.Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(FirstLine(shown[0].text), FirstLine(LoadString(IDS_ERR_INSTANCE_NO_ANSWER))
                                               .replace("%s", QString::number(QCoreApplication::applicationPid())));
        QVERIFY(shown[0].text.contains(second.LockPath()));
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
        QVERIFY(QFile::exists(second.LockPath()));
    }

    // A lock whose holder cannot be checked from here is described, and the
    // user decides: No leaves it, Yes removes it and starts.
    void uncheckableHolderAsksTheUser_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<QString>("expected"); // the question's first line
        QTest::addColumn<bool>("yes");
        const QString otherHost = FirstLine(LoadString(IDS_ASK_LOCK_OTHER_HOST))
                                      .replace(QStringLiteral("%s on"), QStringLiteral("4242 on"))
                                      .replace("%s", "elsewhere");
        const QByteArray fromElsewhere = "4242\nquillow\nelsewhere\n";
        QTest::newRow("other computer, no") << fromElsewhere << otherHost << false;
        QTest::newRow("other computer, yes") << fromElsewhere << otherHost << true;
        QTest::newRow("holder unknown, yes") << QByteArray("garbage") << FirstLine(LoadString(IDS_ASK_LOCK_UNKNOWN_HOLDER))
                                             << true;
    }
    void uncheckableHolderAsksTheUser()
    {
        QFETCH(QByteArray, lock);
        QFETCH(QString, expected);
        QFETCH(bool, yes);
        QTemporaryDir data;
        Seams::Messages messages;
        SingleInstance copy(data.path());
        WriteLock(copy.LockPath(), lock);
        messages.Answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        QCOMPARE(copy.Acquire(), yes ? SingleInstance::Outcome::Acquired : SingleInstance::Outcome::Refused);
        const auto shown = messages.Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(FirstLine(shown[0].text), expected);
        QVERIFY(shown[0].text.contains(copy.LockPath()));
        QCOMPARE(shown[0].buttons, MsgButtons::YesNoDefaultNo);
        QFile file(copy.LockPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        if (yes)
            QVERIFY(now.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        else
            QCOMPARE(now, lock);
    }

    // A folder that takes no lock file: on a read-only file system the user
    // may go on without the lock; where no file can be made at all the
    // program says why and stops.
    void unwritableLock_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("expected"); // Outcome
        QTest::newRow("read-only, no") << "read-only" << false << int(SingleInstance::Outcome::Refused);
        QTest::newRow("read-only, yes") << "read-only" << true << int(SingleInstance::Outcome::Acquired);
        QTest::newRow("folder is a file") << "file" << true << int(SingleInstance::Outcome::Refused);
    }
    void unwritableLock()
    {
        QFETCH(QString, place);
        QFETCH(bool, yes);
        QFETCH(int, expected);
        QTemporaryDir own;
        TmpfsMount mount(own.filePath("mnt"), 1 << 20);
        QVERIFY(mount.IsMounted());
        QString folder = mount.Path();
        if (place == "read-only") {
            QVERIFY(mount.MakeReadOnly());
        } else {
            WriteLock(mount.Path() + "/plain", "a file, not a folder");
            folder = mount.Path() + "/plain";
        }
        Seams::Messages messages;
        messages.Answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        SingleInstance copy(folder);
        QCOMPARE(int(copy.Acquire()), expected);
        const auto shown = messages.Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(copy.LockPath()));
        if (place == "read-only") {
            QVERIFY2(shown[0].text.contains("Read-only file system"), qPrintable(shown[0].text));
            QCOMPARE(shown[0].buttons, MsgButtons::YesNoDefaultNo);
        } else {
            QCOMPARE(FirstLine(shown[0].text).left(30), LoadString(IDS_ERR_LOCK_FAILED).left(30));
            QCOMPARE(shown[0].icon, MsgIcon::Stop);
        }
    }

    // The socket is reachable by this user only, appears whole (no folder it
    // was made in is left behind), and goes with the copy; a data folder
    // whose socket path would be too long gets one in the temporary folder.
    void socketIsPrivateAndGoesWithTheCopy_data()
    {
        QTest::addColumn<bool>("longFolder");
        QTest::newRow("beside the lock") << false;
        QTest::newRow("long folder") << true;
    }
    void socketIsPrivateAndGoesWithTheCopy()
    {
        QFETCH(bool, longFolder);
        QTemporaryDir data;
        const QString folder = longFolder ? data.filePath(QString(120, u'f')) : data.path();
        Seams::Messages messages;
        QString socketPath;
        {
            SingleInstance first(folder);
            QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
            QCOMPARE(first.ServerName().startsWith(u'/'), !longFolder);
            socketPath = longFolder ? QDir::tempPath() + u'/' + first.ServerName() : first.ServerName();
            struct stat info{};
            QCOMPARE(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
            QVERIFY(S_ISSOCK(info.st_mode));
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList() << QStringLiteral("Quillow.lock") << (longFolder ? QStringList() : QStringList{"Quillow.socket"}));
            SingleInstance second(folder);
            QCOMPARE(second.Acquire(), SingleInstance::Outcome::Raised);
        }
        QVERIFY(!QFile::exists(socketPath));
        QVERIFY(messages.Take().isEmpty());
    }

    // The request is plain lines on a local stream socket: a running copy
    // that listens with Qt's local server is raised, and a later start that
    // writes with Qt's local socket, in pieces, is answered.
    void speaksTheLineProtocol()
    {
        QTemporaryDir data;
        Seams::Messages messages;
        {
            SingleInstance later(data.path());
            QLocalServer running;
            QLocalServer::removeServer(later.ServerName());
            QVERIFY(running.listen(later.ServerName()));
            QByteArray request;
            connect(&running, &QLocalServer::newConnection, &running, [&] {
                QLocalSocket *peer = running.nextPendingConnection();
                connect(peer, &QLocalSocket::readyRead, peer, [&request, peer] {
                    request += peer->readAll();
                    if (request.endsWith("raise\n"))
                        peer->write("raised\n");
                });
            });
            QLockFile held(later.LockPath());
            QVERIFY(held.tryLock(0));
            later.SetFilesToHand({QStringLiteral("/a b/c.xml")});
            QCOMPARE(later.Acquire(), SingleInstance::Outcome::Raised);
            QCOMPARE(request, QByteArray("open %2Fa%20b%2Fc.xml\nraise\n"));
        }
        SingleInstance first(data.path());
        QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
        QSignalSpy handed(&first, &SingleInstance::filesHanded);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QLocalSocket later;
        later.connectToServer(first.ServerName());
        QVERIFY(later.waitForConnected(5000));
        later.write("open %2Fx");
        later.flush();
        QTest::qWait(50);
        later.write(".ics\nunknown\nraise\n");
        QTRY_VERIFY(later.canReadLine());
        QCOMPARE(later.readLine(), QByteArray("raised\n"));
        QCOMPARE(raised.size(), 1);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0][0].toStringList(), QStringList{"/x.ics"});
        QVERIFY(messages.Take().isEmpty());
    }

    // A connection that sends more than a request can hold without ending a
    // line is not one of ours: it is closed, and nothing is raised.
    void oversizedRequestIsCutOff()
    {
        QTemporaryDir data;
        SingleInstance first(data.path());
        QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QLocalSocket peer;
        peer.connectToServer(first.ServerName());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(QByteArray(70000, 'x'));
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
