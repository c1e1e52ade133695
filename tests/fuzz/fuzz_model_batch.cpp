// The batch conversion of ".ste" files to text: any file is read into the conversion's own
// record and, when it is judged valid, written as the text export. The open document's
// globals stay untouched whatever the file holds, and a written export has its 101 lines.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/ExportText.h"
#include "model/Globals.h"
#include "model/ParameterAntrieb.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

namespace {

bool WriteFile(const QString& path, const uint8_t* data, size_t size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString source = dir.filePath(QStringLiteral("in.ste"));
    static const QString target = dir.filePath(QStringLiteral("out.txt"));
    if (!WriteFile(source, data, size)) std::abort();

    const ParameterSet setBefore = g_ParameterSet;
    const VariantFlags flagsBefore = g_VariantFlags;
    const DataSetDate dateBefore = g_DataSetDate;
    CParameterAntrieb record;
    const auto read = record.ReadSteFile(source);
    const auto written = record.WriteAsciiFile(target);
    if (std::memcmp(&setBefore, &g_ParameterSet, sizeof setBefore) != 0 ||
        std::memcmp(&flagsBefore, &g_VariantFlags, sizeof flagsBefore) != 0 ||
        std::memcmp(&dateBefore, &g_DataSetDate, sizeof dateBefore) != 0)
        std::abort();  // the conversion reached the open document's set
    if ((read == CParameterAntrieb::ReadResult::Valid) != (written == CParameterAntrieb::WriteResult::Written))
        std::abort();
    if (written == CParameterAntrieb::WriteResult::Written) {
        QFile f(target);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        const QByteArray bytes = f.readAll();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        if (text.count(QStringLiteral("\r\n")) != kExportLineCount) std::abort();
        QFile::remove(target);
    }
    return 0;
}
