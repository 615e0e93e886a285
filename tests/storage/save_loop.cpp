// Saves one device database and one file database again and again, each save
// a new version, and reports every version once both copies hold it. The
// reliability test kills this program at random moments.
//   storage_save_loop <store path> <file path> <first version>
#include "model/ScheduleDatabase.h"
#include "platform/ObjectStore.h"
#include "storage/DeviceDatabase.h"
#include "storage/FileDatabase.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Version v: 20 + v % 30 lectures, each naming the version.
void MakeVersion(ScheduleDatabase &db, int v)
{
    const size_t count = 20 + v % 30;
    while (db.lectures.size() > count) {
        delete db.lectures.back();
        db.lectures.pop_back();
    }
    while (db.lectures.size() < count)
        db.lectures.push_back(new Lecture(&db));
    const QString tag = QString::number(v);
    for (Lecture *l : db.lectures) {
        l->course = tag;
        l->annotation = QStringLiteral("version ") + tag + QString(200, u'x');
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    std::shared_ptr<ObjectStore> store = ObjectStore::Open(QString::fromLocal8Bit(argv[1]));
    if (!store)
        return 3;
    DeviceDatabase device(store);
    store->SeekFirst();
    if (Failed(device.Load()))
        device.key = QStringLiteral("reliable");
    FileDatabase file(QString::fromLocal8Bit(argv[2]));
    file.Load();
    std::printf("start\n");
    std::fflush(stdout);
    for (int v = std::atoi(argv[3]);; ++v) {
        MakeVersion(device, v);
        MakeVersion(file, v);
        if (Failed(device.Save()) || Failed(file.Save()))
            return 4;
        std::printf("%d\n", v);
        std::fflush(stdout);
    }
}
