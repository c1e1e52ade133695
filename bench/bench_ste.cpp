// Load and save of a newest-version ".ste" file: in memory (our code alone) and through the
// file system (read, parse; serialise, atomic write).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "model/ParDoc.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace {

// The fixture of the tests (tests/data/ste, written by make_fixtures.py).
QString FixturePath() {
    return plat::TestDataPath(QStringLiteral("/ste/full_318.ste"));
}

QByteArray Fixture() {
    QByteArray data;
    plat::ReadWholeFile(FixturePath(), data);
    return data;
}

CParDoc& Doc() {
    static plat::MessageRecorder messages;
    static CParDoc doc;
    return doc;
}

void BM_SteParse(benchmark::State& state) {
    const QByteArray data = Fixture();
    for (auto _ : state) {
        plat::ArchiveReader ar(data);
        benchmark::DoNotOptimize(Doc().Serialize(ar));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}
BENCHMARK(BM_SteParse);

void BM_SteSerialise(benchmark::State& state) {
    plat::ArchiveReader ar(Fixture());
    Doc().Serialize(ar);
    for (auto _ : state) {
        plat::ArchiveWriter w;
        Doc().Serialize(w);
        benchmark::DoNotOptimize(w.Data().size());
    }
}
BENCHMARK(BM_SteSerialise);

void BM_SteOpenFile(benchmark::State& state) {
    const QString path = FixturePath();
    for (auto _ : state) benchmark::DoNotOptimize(Doc().OnOpenDocument(path));
}
BENCHMARK(BM_SteOpenFile);

void BM_SteSaveFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ste"));
    for (auto _ : state) benchmark::DoNotOptimize(Doc().OnSaveDocument(path));
}
BENCHMARK(BM_SteSaveFile);

}  // namespace

BENCHMARK_MAIN();
