// Prints how long the catalogue takes to load 50 databases and how long one
// edit of a large local database takes to save, each beside the time pugixml
// alone needs to parse the same documents.
#include "platform/Registry.h"
#include "model/ScheduleDatabase.h"
#include "platform/ObjectStore.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DeviceDatabase.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// `items` items: half lectures, a fifth courses, the rest tasks.
void Fill(ScheduleDatabase &db, int items)
{
    for (int i = 0; i < items; ++i) {
        const QString course = QStringLiteral("Course %1").arg(i % 40);
        if (i % 10 < 5) {
            auto *l = new Lecture(&db);
            l->course = course;
            l->location = QStringLiteral("Room %1").arg(i);
            l->annotation = QStringLiteral("Bring the lab notes");
            l->weekday = i % 7;
            l->start = 28800 + (i % 20) * 1800;
            l->end = l->start + 5400;
            l->colorIndex = i % 8;
            l->notes = QStringLiteral("Lecture notes for item %1 & more").arg(i);
            db.lectures.push_back(l);
        } else if (i % 10 < 7) {
            auto *c = new Course(&db);
            c->name = course;
            c->code = QStringLiteral("C-%1").arg(i);
            c->url = QStringLiteral("https://example.org/courses/%1").arg(i);
            c->abbreviation = QStringLiteral("C%1").arg(i % 40);
            c->startDate = ParseDateTime(u"2024,9,1,0,0,0");
            c->endDate = ParseDateTime(u"2025,2,1,0,0,0");
            db.courses.push_back(c);
        } else {
            auto *t = new Task(&db);
            t->course = course;
            t->type = QStringLiteral("Assignment");
            t->subject = QStringLiteral("Problem set %1").arg(i);
            t->dueDate = ParseDateTime(u"2024,11,15,12,0,0");
            db.tasks.push_back(t);
        }
    }
}

// Median of `runs` timings in milliseconds.
double Median(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of the timings, and the median of the per-round ratios.
void ReportRatio(const char *what, double ours, double baseline, double ratio, double target)
{
    std::printf("%-34s %8.2f ms   pugixml parse %8.2f ms   ratio %.2f (target <= %.1f) %s\n", what, ours, baseline,
                ratio, target, ratio <= target ? "ok" : "MISSED");
}

void StartUp(const QTemporaryDir &dir, const std::shared_ptr<ObjectStore> &store)
{
    constexpr int kEach = 25, kItems = 300;
    for (int i = 0; i < kEach; ++i) {
        DeviceDatabase device(store);
        device.key = QStringLiteral("local%1").arg(i);
        Fill(device, kItems);
        device.Save();
        FileDatabase file(QStringLiteral("file%1").arg(i));
        Fill(file, kItems);
        file.Save();
    }
    // The same documents as pugixml sees them: record texts and file bytes.
    std::vector<QString> texts;
    store->SeekFirst();
    ObjectStore::Properties p;
    while (store->ReadNext(nullptr, &p))
        texts.push_back(p[2].value.toString());
    std::vector<QByteArray> files;
    for (const QString &name : QDir(DocumentsFolder()).entryList({"*.xml"}, QDir::Files)) {
        QFile f(DocumentsFolder() + u'/' + name);
        f.open(QIODevice::ReadOnly);
        files.push_back(f.readAll());
    }
    const auto parseAll = [&] {
        for (const QString &t : texts) {
            pugi::xml_document doc;
            doc.load_buffer(t.utf16(), size_t(t.size()) * 2, pugi::parse_default, pugi::encoding_utf16);
        }
        for (const QByteArray &b : files) {
            pugi::xml_document doc;
            doc.load_buffer(b.constData(), size_t(b.size()));
        }
    };
    // The machine's speed drifts: the floor and a start-up are timed back to
    // back in each round, and the median of the rounds' ratios is reported.
    std::vector<double> parses, builds, ratios;
    size_t loaded = 0;
    for (int run = 0; run < 15; ++run) {
        const double parse = Median(1, parseAll);
        DatabaseCatalogue catalogue(store);
        QElapsedTimer timer;
        timer.start();
        catalogue.BuildCatalogue();
        const double build = timer.nsecsElapsed() / 1e6;
        loaded = catalogue.Databases().size();
        parses.push_back(parse);
        builds.push_back(build);
        ratios.push_back(build / parse);
    }
    std::sort(parses.begin(), parses.end());
    std::sort(builds.begin(), builds.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("start-up: %zu databases, %d items each\n", loaded, kItems);
    ReportRatio("BuildCatalogue", builds[builds.size() / 2], parses[parses.size() / 2], ratios[ratios.size() / 2], 1.5);

    // Where the time of a start-up goes: reading the stored copies, and making
    // items from documents already parsed.
    const double read = Median(9, [&] {
        store->SeekFirst();
        ObjectStore::Properties props;
        while (store->ReadNext(nullptr, &props)) {}
        for (const QString &name : QDir(DocumentsFolder()).entryList({"*.xml"}, QDir::Files)) {
            QFile f(DocumentsFolder() + u'/' + name);
            f.open(QIODevice::ReadOnly);
            f.readAll();
        }
    });
    std::vector<pugi::xml_document> docs(texts.size() + files.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ParseDocumentText(texts[i], docs[i]);
    for (size_t i = 0; i < files.size(); ++i)
        ParseDocumentBytes(files[i], docs[texts.size() + i]);
    const double items = Median(9, [&] {
        for (const pugi::xml_document &d : docs) {
            FileDatabase db(QStringLiteral("x"));
            db.LoadDocument(d);
        }
    });
    std::printf("  of which reading %.2f ms, LoadDocument of parsed documents %.2f ms\n", read, items);
    (void)dir;
}

void SaveOneEdit(const std::shared_ptr<ObjectStore> &store)
{
    DeviceDatabase db(store);
    db.key = QStringLiteral("big");
    Fill(db, 10000);
    db.Save();
    ObjectStore::Properties p;
    store->SeekTo(db.recordId);
    store->ReadNext(nullptr, &p);
    const QString text = p[2].value.toString();
    const auto parseOnce = [&] {
        pugi::xml_document doc;
        doc.load_buffer(text.utf16(), size_t(text.size()) * 2, pugi::parse_default, pugi::encoding_utf16);
    };
    int n = 0;
    std::vector<double> parses, saves, ratios;
    for (int run = 0; run < 21; ++run) {
        const double parse = Median(1, parseOnce);
        const double save = Median(1, [&] {
            db.lectures[0]->annotation = QStringLiteral("edit %1").arg(++n);
            db.Save();
        });
        parses.push_back(parse);
        saves.push_back(save);
        ratios.push_back(save / parse);
    }
    std::sort(parses.begin(), parses.end());
    std::sort(saves.begin(), saves.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("save: 10000 items, document %lld characters\n", static_cast<long long>(text.size()));
    ReportRatio("DeviceDatabase::Save of one edit", saves[saves.size() / 2], parses[parses.size() / 2],
                ratios[ratios.size() / 2], 2.0);

    // Where the time of a save goes.
    std::unique_ptr<pugi::xml_document> doc;
    const double build = Median(9, [&] { doc = db.BuildDocument(); });
    QString serialised;
    const double serialise = Median(9, [&] { serialised = SerializeDocumentText(*doc); });
    const double write = Median(9, [&] {
        store->Write(db.recordId, {{DeviceDatabase::kZeroProperty, 0}, {DeviceDatabase::kNameProperty, db.key},
                                   {DeviceDatabase::kTextProperty, serialised}});
    });
    std::printf("  of which BuildDocument %.2f ms, serialise %.2f ms, record write %.2f ms\n", build, serialise, write);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    // Keep the settings and every file of the run inside the temporary folder.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    qputenv("HOME", dir.path().toLocal8Bit());
    RegWriteString(QStringLiteral("DocumentsFolder"), dir.filePath("docs"));
    const QString path = dir.filePath("store.sqlite");
    if (!ObjectStore::Create(path))
        return 1;
    std::shared_ptr<ObjectStore> store = ObjectStore::Open(path);
    StartUp(dir, store);
    SaveOneEdit(store);
    return 0;
}
