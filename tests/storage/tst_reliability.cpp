#include "platform/ObjectStore.h"
#include "storage/DeviceDatabase.h"
#include "storage/FileDatabase.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

namespace {

// The version a stored copy holds: every lecture names it and their number
// fits it. -1 when nothing is stored, -2 when the copy is inconsistent.
int VersionOf(const ScheduleDatabase &db)
{
    if (db.lectures.empty())
        return -1;
    const QString tag = db.lectures[0]->course;
    bool ok = false;
    const int v = tag.toInt(&ok);
    if (!ok || db.lectures.size() != size_t(20 + v % 30))
        return -2;
    for (const Lecture *l : db.lectures)
        if (l->course != tag || !l->annotation.startsWith(QStringLiteral("version ") + tag))
            return -2;
    return v;
}

} // namespace

class TestReliability : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSavingKeepsOldOrNew()
    {
        QTemporaryDir dir;
        const QString storePath = dir.filePath("store.sqlite");
        const QString filePath = dir.filePath("reliable.xml");
        QVERIFY(ObjectStore::Create(storePath));
        // The versions the copies held after the last kill (-1: none yet).
        int prevDevice = -1, prevFile = -1;
        QRandomGenerator random(20240612);
        constexpr int kKills = 200;
        for (int run = 0; run < kKills; ++run) {
            QProcess helper;
            helper.start(QStringLiteral(QUILLOW_SAVE_LOOP),
                         {storePath, filePath, QString::number(prevDevice + 1)});
            QVERIFY(helper.waitForReadyRead(10000));
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(30000)));
            ::kill(pid_t(helper.processId()), SIGKILL);
            QVERIFY(helper.waitForFinished(10000));
            QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
            int reported = -1;
            for (const QByteArray &line : helper.readAllStandardOutput().split('\n'))
                if (!line.isEmpty() && line != "start")
                    reported = line.toInt();

            auto store = ObjectStore::Open(storePath);
            QVERIFY2(store, "the store must open after a kill");
            DeviceDatabase device(std::shared_ptr<ObjectStore>(std::move(store)));
            const bool deviceLoaded = Succeeded(device.Load());
            FileDatabase file(filePath);
            const bool fileLoaded = Succeeded(file.Load());
            const int deviceVersion = deviceLoaded ? VersionOf(device) : -1;
            const int fileVersion = fileLoaded ? VersionOf(file) : -1;
            // Each copy holds the last version reported or the one in flight;
            // before the first report, what the last run left or the first new
            // version. The device copy is written first.
            const QByteArray where = QByteArray("run ") + QByteArray::number(run) + " reported "
                                     + QByteArray::number(reported) + " device " + QByteArray::number(deviceVersion)
                                     + " file " + QByteArray::number(fileVersion);
            const int first = prevDevice + 1;
            auto allowed = [&](int version, int previous) {
                return reported >= 0 ? version == reported || version == reported + 1
                                     : version == previous || version == first;
            };
            QVERIFY2(allowed(deviceVersion, prevDevice), where);
            QVERIFY2(allowed(fileVersion, prevFile), where);
            QVERIFY2(fileVersion <= deviceVersion, where);
            prevDevice = deviceVersion;
            prevFile = fileVersion;
        }
        QVERIFY2(prevDevice > kKills, "the helper saved too little between kills to test anything");
    }
};

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
