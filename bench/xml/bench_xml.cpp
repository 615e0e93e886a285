// Load and save of a 30,000-item schedule file against pugixml's own parse of
// the same file, and the memory that the loaded items hold against its size.
// Prints the three ratios after the benchmark table.
#include "ScheduleGenerator.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <pugixml.hpp>
#include <string>

namespace {

constexpr int kPerKind = 10000;

class BenchDatabase final : public ScheduleDatabase {
public:
    HRESULT Load() override { return S_OK; }
    HRESULT Save() override { return S_OK; }
    HRESULT DeleteStore() override { return S_OK; }
    QString GetStoreKindName() const override { return QStringLiteral("Bench"); }
};

QString g_file;      // the generated schedule, UTF-16 file form
QString g_savePath;  // where the save benchmark writes
BenchDatabase *g_source = nullptr;

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void PugixmlParse(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(g_file);
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.constData()));
    }
}

void Load(benchmark::State &state)
{
    for (auto _ : state) {
        auto db = std::make_unique<BenchDatabase>();
        pugi::xml_document document;
        if (!LoadDocumentFile(g_file, document)) {
            state.SkipWithError("load failed");
            break;
        }
        db->LoadDocument(document);
        benchmark::DoNotOptimize(db->tasks.data());
        state.PauseTiming();
        db.reset(); // destruction is not loading
        state.ResumeTiming();
    }
}

// The two halves of Load, for finding where its time goes.
void LoadParseOnly(benchmark::State &state)
{
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(LoadDocumentFile(g_file, document));
    }
}

void LoadItemsOnly(benchmark::State &state)
{
    pugi::xml_document document;
    LoadDocumentFile(g_file, document);
    for (auto _ : state) {
        auto db = std::make_unique<BenchDatabase>();
        db->LoadDocument(document);
        benchmark::DoNotOptimize(db->tasks.data());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

void Save(benchmark::State &state)
{
    for (auto _ : state) {
        const auto document = g_source->BuildDocument();
        if (!document || !WriteFile(g_savePath, SerializeDocumentBytes(*document))) {
            state.SkipWithError("save failed");
            break;
        }
    }
}

// Keeps the median real time of each benchmark for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

double Milliseconds(const std::function<void()> &step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Ratios {
    double load = 0;
    double save = 0;
};

// The host's speed drifts between the benchmarks above; the ratios come from
// rounds that time the floor, the load and the save back to back.
Ratios InterleavedRatios(int rounds)
{
    const QByteArray path = QFile::encodeName(g_file);
    std::vector<double> load, save;
    for (int i = 0; i < rounds; ++i) {
        const double floor = Milliseconds([&] {
            pugi::xml_document document;
            document.load_file(path.constData());
        });
        auto db = std::make_unique<BenchDatabase>();
        load.push_back(Milliseconds([&] {
                           pugi::xml_document document;
                           LoadDocumentFile(g_file, document);
                           db->LoadDocument(document);
                       })
                       / floor);
        db.reset();
        save.push_back(Milliseconds([] {
                           const auto document = g_source->BuildDocument();
                           WriteFile(g_savePath, SerializeDocumentBytes(*document));
                       })
                       / floor);
    }
    return {Median(load), Median(save)};
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap that the items of one loaded database hold, the parsed document
// already in place and left alone.
std::size_t ItemMemory()
{
    pugi::xml_document document;
    if (!LoadDocumentFile(g_file, document))
        return 0;
    BenchDatabase db;
    const std::size_t before = HeapInUse();
    db.LoadDocument(document);
    return HeapInUse() - before;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("schedule.xml"));
    g_savePath = dir.filePath(QStringLiteral("saved.xml"));
    BenchDatabase source;
    FillSchedule(source, kPerKind);
    g_source = &source;
    const auto document = source.BuildDocument();
    if (!document || !WriteFile(g_file, SerializeDocumentBytes(*document))) {
        std::fprintf(stderr, "cannot write the schedule file\n");
        return 1;
    }
    const double fileSize = static_cast<double>(QFileInfo(g_file).size());

    // Medians of several runs: single runs of this size vary with the page cache.
    const auto add = [](const char *name, void (*function)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    add("pugixml_parse_floor", PugixmlParse);
    add("load_file_into_database", Load);
    add("load_part_parse", LoadParseOnly);
    add("load_part_items", LoadItemsOnly);
    add("save_database_to_file", Save);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double floor = reporter.times["pugixml_parse_floor"];
    const double memory = static_cast<double>(ItemMemory());
    const Ratios ratios = InterleavedRatios(21);
    std::printf("\nfile: %d items, %.0f bytes (UTF-16)\n", 3 * kPerKind, fileSize);
    std::printf("from the medians above: load / floor %.2f, save / floor %.2f\n",
                reporter.times["load_file_into_database"] / floor, reporter.times["save_database_to_file"] / floor);
    std::printf("median of 21 back-to-back rounds:\n");
    std::printf("load / floor:        %.2f  (target <= 1.5)\n", ratios.load);
    std::printf("save / floor:        %.2f  (target <= 2.0)\n", ratios.save);
    std::printf("item memory / file:  %.2f  (%.0f bytes; target <= 1.5)\n", memory / fileSize, memory);
    benchmark::Shutdown();
    return 0;
}
