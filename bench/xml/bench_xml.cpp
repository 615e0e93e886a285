// Load and save of a 30,000-item schedule file, each against the floor a
// user would accept, timed back to back in the same rounds:
//   load:  reading the file and pugixml's parse_default of its UTF-8 form,
//          the parsed document destroyed again; ours counts destroying the
//          loaded items too (paid at catalogue rebuilds and at exit);
//   save:  pugixml serialising the document to UTF-8 and a QSaveFile write
//          with its sync (commit), the replaced file freed off the save's
//          path as the save frees it;
//   peak memory of a load against the file's size.
#include "BenchSupport.h"
#include "ScheduleGenerator.h"
#include "model/ItemDisposal.h"
#include "storage/FileDatabase.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::Milliseconds;
using bench::StringWriter;

constexpr int kPerKind = 10000;
constexpr int kRounds = 21;

class BenchDatabase final : public ScheduleDatabase {
public:
    HRESULT Load() override { return S_OK; }
    HRESULT Save() override { return S_OK; }
    HRESULT DeleteStore() override { return S_OK; }
    QString GetStoreKindName() const override { return QStringLiteral("Bench"); }
};

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Resident set size and its peak since the last reset, in bytes.
long long StatusField(const char *name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(name)) * 1024;
    return -1;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Figure {
    const char *what;
    double ours;
    double floor;
    double target;
};

void Print(const Figure &f, const char *unit)
{
    const double ratio = f.ours / f.floor;
    std::printf("%-26s %9.2f %s   floor %9.2f %s   ratio %.2f (target <= %.1f) %s\n", f.what, f.ours, unit, f.floor,
                unit, ratio, f.target, ratio <= f.target ? "ok" : "MISSED");
}

} // namespace

// In a fresh process, so that no memory freed earlier is reused: the
// resident set's high-water mark during one load, above what was resident
// before it.
int MeasurePeak(const char *path)
{
    ResetPeak();
    const long long base = StatusField("VmRSS:");
    FileDatabase db(QString::fromLocal8Bit(path));
    if (db.Load() != S_OK)
        return 1;
    std::printf("%lld\n", StatusField("VmHWM:") - base);
    return 0;
}

long long PeakOfLoad(const QString &file)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), file});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toLongLong();
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return MeasurePeak(argv[2]);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("schedule.xml"));
    const QString utf8File = dir.filePath(QStringLiteral("schedule-utf8.xml"));
    const QString savePath = dir.filePath(QStringLiteral("saved.xml"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.xml"));
    FileDatabase source(savePath);
    FillSchedule(source, kPerKind);
    if (source.Save() != S_OK || !QFile::copy(savePath, file)) {
        std::fprintf(stderr, "cannot write the schedule file\n");
        return 1;
    }
    const auto document = source.BuildDocument();
    StringWriter utf8;
    document->save(utf8, PUGIXML_TEXT(""), pugi::format_raw, pugi::encoding_utf8);
    WriteFile(utf8File, QByteArray::fromStdString(utf8.text));
    const double fileSize = static_cast<double>(QFileInfo(file).size());

    std::vector<double> loadFloor, load, teardown, freed, loadAndTeardown, saveFloor, save;
    for (int round = 0; round < kRounds; ++round) {
        loadFloor.push_back(Milliseconds([&] {
            QFile f(utf8File);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            pugi::xml_document parsed;
            parsed.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
        }));
        auto db = std::make_unique<FileDatabase>(file);
        load.push_back(Milliseconds([&] { db->Load(); }));
        if (db->tasks.size() != kPerKind) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        // Paid when the catalogue is rebuilt and at exit.
        // The items are freed on a thread of their own; until it is done.
        freed.push_back(Milliseconds([&] {
            teardown.push_back(Milliseconds([&] { db.reset(); }));
            ItemDisposal::WaitIdle();
        }));
        loadAndTeardown.push_back(load.back() + teardown.back());
        saveFloor.push_back(Milliseconds([&] {
            StringWriter out;
            document->save(out, PUGIXML_TEXT(""), pugi::format_raw, pugi::encoding_utf8);
            QSaveFile f(floorPath);
            f.open(QIODevice::WriteOnly);
            f.write(out.text.data(), qint64(out.text.size()));
            // As the save does: the replaced file held open across the
            // rename, its storage freed on a thread rather than waited for.
            const int replaced = ::open(QFile::encodeName(floorPath).constData(), O_RDONLY | O_CLOEXEC);
            f.commit();
            if (replaced >= 0)
                std::thread([replaced] { ::close(replaced); }).detach();
        }));
        source.lectures[0]->annotation = QStringLiteral("edit %1").arg(round);
        save.push_back(Milliseconds([&] { source.Save(); }));
    }

    const long long peak = PeakOfLoad(file);

    std::printf("file: %d items, %.0f bytes (UTF-16); %d rounds, medians; %d cores\n", 3 * kPerKind, fileSize,
                kRounds, QThread::idealThreadCount());
    Print({"load + teardown", Median(loadAndTeardown), Median(loadFloor), 2.0}, "ms");
    std::printf("%-26s %9.2f ms, teardown %.2f ms\n", "  of which load", Median(load), Median(teardown));
    // What the caller would pay if it waited for its items to be freed.
    std::vector<double> loadAndFreed;
    for (std::size_t i = 0; i < load.size(); ++i)
        loadAndFreed.push_back(load[i] + freed[i]);
    std::printf("%-26s %9.2f ms, %.2fx the floor (the items' own thread frees them in %.2f ms)\n",
                "  had it waited for frees", Median(loadAndFreed), Median(loadAndFreed) / Median(loadFloor),
                Median(freed));
    Print({"save (FileDatabase::Save)", Median(save), Median(saveFloor), 1.5}, "ms");
    Print({"peak memory of a load", peak / 1e6, fileSize / 1e6, 2.0}, "MB");
    return 0;
}
