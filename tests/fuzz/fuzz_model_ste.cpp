// Fuzz target of the ".ste" reader: any input either loads completely or leaves every
// global exactly as it was.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::MessageRecorder messages;  // answers every question with its default
    static CParDoc doc;
    messages.Clear();
    doc.OnNewDocument();
    const ParameterSet setBefore = g_ParameterSet;
    const VariantFlags flagsBefore = g_VariantFlags;
    plat::ArchiveReader ar(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (doc.Serialize(ar) != CParDoc::LoadResult::Loaded) {
        if (std::memcmp(&setBefore, &g_ParameterSet, sizeof setBefore) != 0 ||
            std::memcmp(&flagsBefore, &g_VariantFlags, sizeof flagsBefore) != 0) {
            std::abort();  // a refused file left part of itself behind
        }
    }
    return 0;
}
