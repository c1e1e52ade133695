// Fuzz target of the ".ste" reader: any input either loads completely or leaves every
// global the reader restores (set, variant flags, data-set date) exactly as it was; a set
// that loaded saves to a file that loads again.
//
// Byte 0 is a mode: with bit 0 clear the rest is the file as it stands. With bit 0 set the
// rest is a file without its checksum, and the harness appends the sum the reader will
// accept, so mutations of the content get past the checksum and reach everything a
// successful load does (decoding, flags, option updates, the round trip). The sum is the one
// the reader computes: the target is linked with the reader's checksum comparison wrapped
// (ld --wrap, see CMakeLists.txt), and the wrapper notes the computed value.

#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

// SteChecksumAccepted(double, double, uint16_t*) as the linker names it.
extern "C" bool __real__Z19SteChecksumAcceptedddPt(double stored, double computed, uint16_t* difference);

namespace {
double g_lastComputedSum = 0.0;
}

extern "C" bool __wrap__Z19SteChecksumAcceptedddPt(double stored, double computed, uint16_t* difference) {
    g_lastComputedSum = computed;
    return __real__Z19SteChecksumAcceptedddPt(stored, computed, difference);
}

namespace {

constexpr size_t kVersionOffset = 60;
constexpr uint16_t kFirstDoubleSumVersion = 206;  // older files end with a float sum

struct Globals {
    ParameterSet set;
    VariantFlags flags;
    DataSetDate date;
    int loadedFromFile;

    static Globals Take() { return {g_ParameterSet, g_VariantFlags, g_DataSetDate, g_bLoadedFromFile}; }
    bool operator==(const Globals& o) const {
        return std::memcmp(&set, &o.set, sizeof set) == 0 && std::memcmp(&flags, &o.flags, sizeof flags) == 0 &&
               std::memcmp(&date, &o.date, sizeof date) == 0 && loadedFromFile == o.loadedFromFile;
    }
};

CParDoc::LoadResult Load(CParDoc& doc, const QByteArray& file) {
    const Globals before = Globals::Take();
    plat::ArchiveReader ar(file);
    const CParDoc::LoadResult result = doc.Serialize(ar);
    if (result != CParDoc::LoadResult::Loaded && !(Globals::Take() == before))
        std::abort();  // a refused file left part of itself behind
    return result;
}

QByteArray WithSum(const QByteArray& body, double sum, bool asDouble) {
    plat::ArchiveWriter w;
    if (asDouble)
        w.F64(sum);
    else
        w.F32(float(sum));
    return body + w.Data();
}

// The body with the stored sum the reader accepts: a first load with sum 0 tells the sum
// the reader computes over this content.
QByteArray FixChecksum(CParDoc& doc, const QByteArray& body) {
    if (size_t(body.size()) < kVersionOffset + 2) return body;
    const uint16_t version = uint16_t(uint8_t(body[kVersionOffset]) | uint16_t(uint8_t(body[kVersionOffset + 1])) << 8);
    const bool asDouble = version >= kFirstDoubleSumVersion;
    const QByteArray first = WithSum(body, 0.0, asDouble);
    if (Load(doc, first) != CParDoc::LoadResult::ChecksumRefused) return first;
    return WithSum(body, g_lastComputedSum, asDouble);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static plat::MessageRecorder messages;  // answers every question with its default
    static CParDoc doc;
    messages.Clear();
    doc.OnNewDocument();
    doc.SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(12, 34)); });
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) file = FixChecksum(doc, file);
    if (Load(doc, file) != CParDoc::LoadResult::Loaded) return 0;

    // What was taken in can be saved, and the saved file is taken in again.
    plat::ArchiveWriter saved;
    doc.Serialize(saved);
    doc.OnNewDocument();
    if (Load(doc, saved.Data()) != CParDoc::LoadResult::Loaded) std::abort();
    return 0;
}
