// Batch conversion of a folder of ".ste" files to text files: files per second, against the
// cost of only reading and writing the same bytes (the disk's share).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model/ExportText.h"
#include "model/ParDoc.h"
#include "model/ParameterAntrieb.h"
#include "model/ParameterSet.h"

namespace {

constexpr int kFiles = 3000;

struct Folder {
    QTemporaryDir dir;
    QString src, dst;
    QStringList names;
    Folder() {
        src = dir.path() + QStringLiteral("/src");
        dst = dir.path() + QStringLiteral("/dst");
        QDir().mkpath(src);
        QDir().mkpath(dst);
        CParDoc doc;
        doc.InitParameterGlobals();
        const QString first = src + QStringLiteral("/p00000.ste");
        doc.OnSaveDocument(first);
        for (int i = 1; i < kFiles; ++i)
            QFile::copy(first, src + QStringLiteral("/p%1.ste").arg(i, 5, 10, QLatin1Char('0')));
        names = FindSteFiles(src);
    }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

void BM_BatchConvert(benchmark::State& state) {
    Folder& f = TheFolder();
    for (auto _ : state) {
        const BatchConversionReport r = ConvertSteFiles(
            [&](int i) { return i <= f.names.size() ? f.src + QLatin1Char('/') + f.names[i - 1] : QString(); },
            [&](int i) { return f.dst + QLatin1Char('/') + f.names[i - 1] + QStringLiteral(".txt"); });
        benchmark::DoNotOptimize(r.converted);
    }
    state.SetItemsProcessed(state.iterations() * f.names.size());
}
BENCHMARK(BM_BatchConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: read every source and write a text file of the same size, without converting.
void BM_DiskOnly(benchmark::State& state) {
    Folder& f = TheFolder();
    const QByteArray text(101 * 2 * 50, 'x');
    for (auto _ : state) {
        for (const QString& name : f.names) {
            QFile in(f.src + QLatin1Char('/') + name);
            in.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(in.readAll());
            QFile out(f.dst + QLatin1Char('/') + name + QStringLiteral(".raw"));
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * f.names.size());
}
BENCHMARK(BM_DiskOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion alone, in memory: read one record, build its text.
void BM_ConvertInMemory(benchmark::State& state) {
    Folder& f = TheFolder();
    CParameterAntrieb record;
    record.ReadSteFile(f.src + QLatin1Char('/') + f.names[0]);
    for (auto _ : state) {
        const ExportSource s{&record.m_Set, &record.m_Flags, &record.m_Date, true};
        benchmark::DoNotOptimize(EncodeTextExport(BuildTextExport(s)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertInMemory);

}  // namespace

BENCHMARK_MAIN();
