// CParameterAntrieb: the ".ste" reader of the batch conversion, on the document's field
// table. It applies only the load corrections a conversion needs (no order-number decoding,
// no questions, no globals) and skips the checksum; a plausibility test decides instead.

#include "model/ParameterAntrieb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <set>

#include "model/ExportText.h"
#include "model/FirmwareNumber.h"
#include "model/MemberAccess.h"
#include "model/SpeedSteps.h"
#include "model/SteArchive.h"
#include "model/SteLayout.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

namespace {

// Scale of the works number's high field: a high element of 3 is stored as 3000000000, and the low
// case then adds its element to whatever the member holds, so a following low element of 123456789
// gives 3123456789.
constexpr uint64_t kWorksHighScale = 1000000000ull;

// The three destinations a field's owner can select, held by reference so the reader fills the
// record's own members and never the program's globals.
struct Record {
    ParameterSet& set;
    VariantFlags& flags;
    DataSetDate& date;
};

// The address is the owner's base plus the field's member offset plus the element times its
// stride: offset 10, stride 2, element 3 gives base + 16. A field owned by nothing yields null.
void* MemberOf(const Record& r, const SteField& f, int element) {
    unsigned char* base = nullptr;
    switch (f.owner) {
        case SteOwner::Set:
            base = reinterpret_cast<unsigned char*>(&r.set);
            break;
        case SteOwner::Variant:
            base = reinterpret_cast<unsigned char*>(&r.flags);
            break;
        case SteOwner::Date:
            base = reinterpret_cast<unsigned char*>(&r.date);
            break;
        case SteOwner::None:
            return nullptr;
    }
    return base + f.memberOffset + size_t(element) * f.memberStride;
}

// Signed encodings are sign-extended, so a 16-bit -1 becomes all ones. A float keeps its bit
// pattern, so storing four bytes reproduces it exactly.
uint64_t ReadRaw(plat::ArchiveReader& ar, SteEnc enc) {
    switch (enc) {
        case SteEnc::U8:
        case SteEnc::Char8:
            return ar.U8();
        case SteEnc::U16:
            return ar.U16();
        case SteEnc::I16:
            return uint64_t(int64_t(ar.I16()));
        case SteEnc::U32:
            return ar.U32();
        case SteEnc::I32:
            return uint64_t(int64_t(ar.I32()));
        case SteEnc::F32: {
            const float v = ar.F32();
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            return bits;
        }
    }
    return 0;
}

// Speed of a step code within the record's own step range (never the open document's).
uint16_t RecordStepToSpeed(const ParameterSet& ps, uint8_t code) {
    // The no-step code means speed 0.
    if (code == kSpeedStepNone) return 0;
    const uint8_t first = ps.bySpeedStepFirst;
    const uint8_t top = ps.bySpeedStepTop;
    // Codes at or below the first step give the table's first speed, and codes at or above the top
    // give row top - first, capped at the table's last entry. With first 4 and top 10, code 7
    // gives row 3 and code 12 gives row 6.
    const unsigned rows = top > first ? unsigned(top - first) : 0;
    if (code <= first) return kSpeedStepTable[0];
    if (code >= top) return kSpeedStepTable[rows < kSpeedStepTable.size() ? rows : kSpeedStepTable.size() - 1];
    const unsigned n = unsigned(code - first);
    return n < kSpeedStepTable.size() ? kSpeedStepTable[n] : 0;
}

// This reads the record's own order number, so the pair fields follow the file being converted
// rather than the open document.
bool UsesPairB(const ParameterSet& ps) {
    const char16_t c = ps.szOrderNumber[14];
    return c == u'J' || c == u'K' || c == u'L';
}

// The whole field sequence into the record. Throws plat::ArchiveError on a short file.
void ReadFields(plat::ArchiveReader& ar, const Record& r) {
    // The version read at offset 60 gates every later field through its minVersion, so the field
    // table's order is the file's order.
    ParameterSet& ps = r.set;
    const size_t length = ar.Size();
    uint16_t version = 0;
    size_t tailPos = kSteTailStart;
    double sum = 0.0;  // kept as the loader keeps it; the conversion does not compare it
    int serviceBlocks = 0;
    struct PendingStep {
        const SteField* field;
        int element;
        uint8_t code;
    };
    std::vector<PendingStep> steps;
    // Keyed by the member offset, so a step code whose member already got an exact value from the
    // tail is not overwritten by the final pass.
    std::set<uint16_t> exactSpeeds;  // members whose exact value came from the tail

    for (const SteField& f : SteFields()) {
        if (f.offset == 60) {
            version = ar.U16();
            ps.nDataSetVersion = version;
            continue;
        }
        // Fields newer than the file are skipped without reading. The process-data fields instead
        // get the standard codes, indexed by offset minus 405, and the assignment is marked
        // invalid until a later process-data field sets it back.
        if (f.minVersion && version < f.minVersion) {
            if (f.rule == SteRule::ProcessData) {
                static const uint8_t defaults[4] = {11, 70, 71, 12};
                StoreMember(MemberOf(r, f, 0), 1, defaults[f.offset - 405]);
                ps.bPzdAssignmentValid = 0;
            }
            continue;
        }
        // This word exists only before version 132, or in 132 files of exactly 341 bytes. It is
        // consumed and never stored.
        if (f.rule == SteRule::LegacyWord) {
            if (version < 132 || (version == 132 && length == 341)) sum += ar.U16();
            continue;
        }
        if ((f.rule == SteRule::PairA && UsesPairB(ps)) || (f.rule == SteRule::PairB && !UsesPairB(ps))) continue;
        if (f.rule == SteRule::HeaderText || f.rule == SteRule::Text) {
            sum += ReadByteArrayWithSum(ar, static_cast<char16_t*>(MemberOf(r, f, 0)), f.count);
            continue;
        }
        if (f.rule == SteRule::ServiceText) {
            // The second service block is tried only after the first was read, and each read
            // advances tailPos.
            if (f.offset == 1146 || serviceBlocks == 1) {
                if (ReadOptionalByteArray(ar, static_cast<char16_t*>(MemberOf(r, f, 0)), f.count, tailPos, sum))
                    ++serviceBlocks;
            }
            continue;
        }
        // Files before version 120 hold the gear code as 32 bits, and only its low 16 bits are
        // kept.
        if (f.rule == SteRule::GearCode && version < 120) {
            StoreMember(MemberOf(r, f, 0), f.memberWidth, uint16_t(uint32_t(ar.I32())));
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            // Tail elements are read only while at least 9 bytes remain from tailPos. With length
            // 700 and tailPos 690, a U16 is read and tailPos becomes 692; then 8 remain and the
            // field stops.
            if (f.flags & kSteTail) {
                if (tailPos >= length || length - tailPos < 9) break;
                tailPos += SteEncWidth(f.enc);
            }
            uint64_t raw = ReadRaw(ar, f.enc);
            void* member = MemberOf(r, f, i);
            // The element is still consumed when it has no member, so the reader stays aligned
            // with the file.
            if (!member) continue;
            switch (f.rule) {
                case SteRule::StepCode:
                    // Converted once the record's own step range has been read.
                    steps.push_back({&f, i, uint8_t(raw)});
                    continue;
                case SteRule::TorqueByte:
                    if (raw == 0xFF) raw = 5;
                    break;
                case SteRule::WorksHigh:
                    raw = raw * kWorksHighScale;
                    break;
                case SteRule::WorksLow:
                    raw = LoadMember(member, 8) + raw;
                    break;
                case SteRule::ProcessData:
                    ps.bPzdAssignmentValid = 1;
                    break;
                default:
                    break;
            }
            if (f.flags & kSteTail) exactSpeeds.insert(uint16_t(f.memberOffset + i * f.memberStride));
            StoreMember(member, f.memberWidth, raw);
        }
        // Both values below 50 mark the pair unset, as in the document's loader.
        if (f.rule == SteRule::Ofs611) ps.bOfs611Unset = ps.wOfs611[2] < 50 && ps.wOfs611[3] < 50;
    }
    ps.bServiceTextsLoaded = serviceBlocks == 2;
    // Runs after the whole field sequence, when the record's step range is complete.
    for (const PendingStep& p : steps) {
        const uint16_t at = uint16_t(p.field->memberOffset + p.element * p.field->memberStride);
        if (exactSpeeds.count(at)) continue;
        StoreMember(MemberOf(r, *p.field, p.element), p.field->memberWidth, RecordStepToSpeed(ps, p.code));
    }
    // The checksum closes the file: a file without it was cut short.
    if (version >= 206)
        (void)ar.F64();
    else
        (void)ar.F32();
}

}  // namespace

CParameterAntrieb::CParameterAntrieb() {
    ResetRecord();
}

void CParameterAntrieb::ResetRecord() {
    char16_t projectChars[61];
    std::memcpy(projectChars, m_Set.szProjectText, sizeof projectChars);
    m_Set = ParameterSet{};
    m_Flags = VariantFlags{};
    m_Date = DataSetDate{0, 0, 0, 100, 100};
    // The project text survives the reset; only a file of version 213 or later replaces it,
    // and the writer shows it only for such files.
    std::memcpy(m_Set.szProjectText, projectChars, sizeof projectChars);
    // The deadband, reset time, supply delay and speeds start at the values the document's reset
    // gives them.
    m_Set.fActualPosition = kNoValue;
    m_Set.wProcCtrlResetTime = 1000;
    m_Set.wPosDeadbandMin = 20;
    m_Set.wPosDeadbandMax = 250;
    m_Set.byPowerSupplyErrDelay = 60;
    m_Set.wSpeedClose = m_Set.wSpeedOpen = m_Set.wSpeedEmergencyClose = m_Set.wSpeedEmergencyOpen = 350;
}

CParameterAntrieb::ReadResult CParameterAntrieb::ReadSteFile(const QString& path) {
    QByteArray data;
    if (!plat::ReadWholeFile(plat::LocalPath(path), data)) {
        // Cleared before returning, as with a truncated read, so the previous file's record cannot
        // be exported.
        bValid = 0;  // a stale record must not be written under this file's name
        return ReadResult::Unreadable;
    }
    ResetRecord();
    bValid = 0;
    m_Set.bFileWas341Bytes = data.size() == 341;
    plat::ArchiveReader ar(std::move(data));
    try {
        ReadFields(ar, Record{m_Set, m_Flags, m_Date});
    } catch (const plat::ArchiveError&) {
        // bValid stays 0 here, so WriteAsciiFile refuses the partly filled record.
        return ReadResult::Truncated;
    }
    // No checksum is compared; plausible content alone admits the file.
    if (!Plausible()) return ReadResult::Implausible;
    bValid = 1;
    return ReadResult::Valid;
}

bool CParameterAntrieb::Plausible() const {
    const char16_t* on = m_Set.szOrderNumber;
    if (on[0] != u'8' || on[1] != u'Q') return false;
    if (on[3] != u'5' && on[3] != u'7') return false;
    // The unsigned wrap admits only 100 to 999: version 99 becomes 65535 and 1000 becomes 900, and
    // both are rejected.
    if (uint16_t(m_Set.nDataSetVersion - 100) > 899) return false;
    if (m_Set.byMotorTempOffset > 30) return false;
    // Both bytes are taken as signed and must lie within ±20, so 0xEC (-20) passes and 0xEB (-21)
    // fails.
    if (std::abs(int(int8_t(m_Set.byParam98))) > 20 || std::abs(int(int8_t(m_Set.byP078Right))) > 20) return false;
    for (uint8_t b : {m_Set.byP081Left, m_Set.byP081Right}) {
        if (b < 80 || b > 120) return false;
    }
    // Nine characters go into a zero-filled buffer of ten, so the number parser always meets a
    // terminator even when the stored text fills its field.
    char16_t fw[10] = {};
    std::memcpy(fw, m_Set.szFirmwareVersion, 9 * sizeof(char16_t));
    const int64_t n = FirmwareNumberOf(fw);
    return n >= 100000000 && n <= 399000000;
}

CParameterAntrieb::WriteResult CParameterAntrieb::WriteAsciiFile(const QString& path) const {
    if (!bValid) return WriteResult::NotValid;
    const ExportSource source{&m_Set, &m_Flags, &m_Date, true};
    const QByteArray bytes = EncodeTextExport(BuildTextExport(source));
    // Written aside and renamed: a failed write leaves an earlier text file as it was.
    return plat::WriteFileAtomically(plat::LocalPath(path), bytes) ? WriteResult::Written : WriteResult::Failed;
}

// source(i) is asked from 1 until it returns an empty string. One record is reused for every file,
// and each read resets it except for the project text.
BatchConversionReport ConvertSteFiles(const std::function<QString(int)>& source,
                                      const std::function<QString(int)>& target) {
    BatchConversionReport report;
    CParameterAntrieb record;
    std::set<QString> written;  // the text files of this run, by absolute path
    for (int i = 1;; ++i) {
        const QString src = source(i);
        if (src.isEmpty()) break;
        const QString dst = target(i);
        // An absolute path makes different spellings of one target collide. A second source aimed
        // at an already written target is refused without being read.
        const QString key = dst.isEmpty() ? QString() : QFileInfo(plat::LocalPath(dst)).absoluteFilePath();
        if (!key.isEmpty() && written.count(key)) {
            report.failures.push_back({src, dst, CParameterAntrieb::ReadResult::Valid, false, true});
            continue;
        }
        const CParameterAntrieb::ReadResult read = record.ReadSteFile(src);
        if (read != CParameterAntrieb::ReadResult::Valid) {
            report.failures.push_back({src, dst, read, false});
            continue;
        }
        // An empty target still reads the source first, so its failure reports a valid read.
        if (dst.isEmpty() || record.WriteAsciiFile(dst) != CParameterAntrieb::WriteResult::Written) {
            report.failures.push_back({src, dst, read, true});
            continue;
        }
        // Only targets actually written are recorded, so a failed write does not block a later
        // source with the same target.
        written.insert(key);
        ++report.converted;
    }
    return report;
}

QStringList FindSteFiles(const QString& folder) {
    QDir dir(plat::LocalPath(folder));
    dir.setNameFilters({QStringLiteral("*.ste")});
    // Hidden files are included, and the entries come back as names sorted by name.
    dir.setFilter(QDir::Files | QDir::Hidden);
    // Name filters ignore letter case by default, so "A.STE" and "b.Ste" are found as well.
    return dir.entryList(QDir::NoFilter, QDir::Name);
}
