#include "platform/ObjectStore.h"
#include "storage/DeviceDatabase.h"
#include "storage/FileDatabase.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>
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

// SQLite's own check of the whole file: "ok" or what is broken.
QString IntegrityOf(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result = QStringLiteral("cannot open for the integrity check");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result == QLatin1String("ok") ? QString() : QStringLiteral("integrity: ") + result;
}

// One lane: a store and a file of its own, a helper started and killed
// `kills` times. Returns what went wrong, or nothing.
QString RunLane(const QString &folder, int kills, quint32 seed)
{
    const QString storePath = folder + QStringLiteral("/store.sqlite");
    const QString filePath = folder + QStringLiteral("/reliable.xml");
    if (!ObjectStore::Create(storePath))
        return QStringLiteral("cannot create the store");
    // The versions the copies held after the last kill (-1: none yet).
    int prevDevice = -1, prevFile = -1;
    QRandomGenerator random(seed);
    for (int run = 0; run < kills; ++run) {
        QProcess helper;
        helper.start(QStringLiteral(QUILLOW_SAVE_LOOP), {storePath, filePath, QString::number(prevDevice + 1)});
        if (!helper.waitForReadyRead(30000))
            return QStringLiteral("the helper did not start");
        // Every other run waits for a first save, so that the versions move
        // on however loaded the machine is; then the kill falls at random.
        QByteArray early;
        if (run % 2 == 1) {
            early = helper.readAllStandardOutput(); // "start", then one line per save
            while (early.count('\n') < 2 && helper.waitForReadyRead(30000))
                early += helper.readAllStandardOutput();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(16000)));
        ::kill(pid_t(helper.processId()), SIGKILL);
        if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::CrashExit)
            return QStringLiteral("the helper ended by itself: %1").arg(helper.exitCode());
        int reported = -1;
        for (const QByteArray &line : (early + helper.readAllStandardOutput()).split('\n'))
            if (!line.isEmpty() && line != "start")
                reported = line.toInt();

        int code = 0;
        QString error;
        auto store = ObjectStore::Open(storePath, &code, &error);
        if (!store)
            return QStringLiteral("run %1: the store does not open: %2").arg(run).arg(error);
        DeviceDatabase device(std::shared_ptr<ObjectStore>(std::move(store)));
        const bool deviceLoaded = Succeeded(device.Load());
        FileDatabase file(filePath);
        const bool fileLoaded = Succeeded(file.Load());
        const int deviceVersion = deviceLoaded ? VersionOf(device) : -1;
        const int fileVersion = fileLoaded ? VersionOf(file) : -1;
        // Each copy holds the last version reported or the one in flight;
        // before the first report, what the last run left or the first new
        // version. The device copy is written first.
        const QString where = QStringLiteral("run %1 reported %2 device %3 file %4")
                                  .arg(run).arg(reported).arg(deviceVersion).arg(fileVersion);
        const int first = prevDevice + 1;
        auto allowed = [&](int version, int previous) {
            return reported >= 0 ? version == reported || version == reported + 1
                                 : version == previous || version == first;
        };
        if (!allowed(deviceVersion, prevDevice) || !allowed(fileVersion, prevFile) || fileVersion > deviceVersion)
            return where;
        prevDevice = deviceVersion;
        prevFile = fileVersion;
    }
    // Kills must fall among saves, not all before the first one.
    if (prevDevice <= kills / 10)
        return QStringLiteral("the helper saved too little between kills to test anything: %1 versions")
            .arg(prevDevice);
    return IntegrityOf(storePath);
}

} // namespace

class TestReliability : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSavingKeepsOldOrNew()
    {
        // 2,000 kills in all, in lanes that run side by side.
        constexpr int kLanes = 8;
        constexpr int kKillsPerLane = 250;
        QTemporaryDir dir;
        std::vector<QString> failures(kLanes);
        std::vector<std::thread> lanes;
        for (int lane = 0; lane < kLanes; ++lane) {
            const QString folder = dir.filePath(QString::number(lane));
            QVERIFY(QDir().mkpath(folder));
            lanes.emplace_back([&failures, lane, folder] {
                failures[lane] = RunLane(folder, kKillsPerLane, 20240612 + lane);
            });
        }
        for (std::thread &t : lanes)
            t.join();
        for (int lane = 0; lane < kLanes; ++lane)
            QVERIFY2(failures[lane].isEmpty(), qPrintable(QStringLiteral("lane %1: %2").arg(lane).arg(failures[lane])));
    }
};

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
