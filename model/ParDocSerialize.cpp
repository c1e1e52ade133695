// CParDoc: the ".ste" parameter file, read and written field by field from the field table.

#include <QFileInfo>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "model/DocumentState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/MemberAccess.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SpeedSteps.h"
#include "model/SteArchive.h"
#include "model/SteLayout.h"
#include "model/VariantFlags.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"

namespace {

constexpr uint64_t kBillion = 1000000000ull;

// One element as the file holds it: the raw bits (sign-extended for signed encodings) and
// the value it adds to the checksum.
struct Element {
    uint64_t raw = 0;
    double sumValue = 0.0;
};

Element ReadElement(plat::ArchiveReader& ar, SteEnc enc) {
    Element e;
    switch (enc) {
        case SteEnc::U8:
        case SteEnc::Char8: {
            const uint8_t v = ar.U8();
            e.raw = v;
            e.sumValue = v;
            break;
        }
        case SteEnc::U16: {
            const uint16_t v = ar.U16();
            e.raw = v;
            e.sumValue = v;
            break;
        }
        case SteEnc::I16: {
            const int16_t v = ar.I16();
            e.raw = uint64_t(int64_t(v));
            e.sumValue = v;
            break;
        }
        case SteEnc::U32: {
            const uint32_t v = ar.U32();
            e.raw = v;
            e.sumValue = v;
            break;
        }
        case SteEnc::I32: {
            const int32_t v = ar.I32();
            e.raw = uint64_t(int64_t(v));
            e.sumValue = v;
            break;
        }
        case SteEnc::F32: {
            const float v = ar.F32();
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            e.raw = bits;
            e.sumValue = v;
            break;
        }
    }
    return e;
}

double WriteElement(plat::ArchiveWriter& ar, SteEnc enc, uint64_t raw) {
    switch (enc) {
        case SteEnc::U8:
        case SteEnc::Char8: {
            const uint8_t v = uint8_t(raw);
            ar.U8(v);
            return v;
        }
        case SteEnc::U16: {
            const uint16_t v = uint16_t(raw);
            ar.U16(v);
            return v;
        }
        case SteEnc::I16: {
            const int16_t v = int16_t(uint16_t(raw));
            ar.I16(v);
            return v;
        }
        case SteEnc::U32: {
            const uint32_t v = uint32_t(raw);
            ar.U32(v);
            return v;
        }
        case SteEnc::I32: {
            const int32_t v = int32_t(uint32_t(raw));
            ar.I32(v);
            return v;
        }
        case SteEnc::F32: {
            float v;
            const uint32_t bits = uint32_t(raw);
            std::memcpy(&v, &bits, 4);
            ar.F32(v);
            return v;
        }
    }
    return 0.0;
}

bool CharOneOf(char16_t c, std::u16string_view set) {
    return set.find(c) != std::u16string_view::npos;
}

// Pair B (at offset 364) belongs to the travel-dependent positioning-time functions.
bool UsesTravelPairB(const ParameterSet& ps = g_ParameterSet) {
    return CharOneOf(ps.szOrderNumber[14], u"JKL");
}

bool PairSkipped(const SteField& f, const ParameterSet& ps = g_ParameterSet) {
    return (f.rule == SteRule::PairA && UsesTravelPairB(ps)) || (f.rule == SteRule::PairB && !UsesTravelPairB(ps));
}

// File versions are the program's version as three digits ("x.yy"); above this none exists.
constexpr uint16_t kHighestProgramVersion = 999;

// Old files whose checksum does not match are still taken when their content is plausible.
bool Plausible(uint16_t version, uint8_t correction94) {
    const ParameterSet& ps = g_ParameterSet;
    const char16_t* on = ps.szOrderNumber;
    if (on[0] != u'8' || on[1] != u'Q' || !(on[3] == u'5' || on[3] == u'7')) return false;
    if (version < 100 || version > kHighestProgramVersion) return false;
    if (ps.byMotorTempOffset > 30) return false;
    if (std::abs(int(int8_t(correction94))) > 20 || std::abs(int(int8_t(ps.byP078Right))) > 20) return false;
    for (uint8_t b : {ps.byP081Left, ps.byP081Right}) {
        if (b < 80 || b > 120) return false;
    }
    const int64_t n = StoredFirmwareNumber();
    return n >= 100000000 && n <= 399000000;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Store

void CParDoc::Serialize(plat::ArchiveWriter& ar) {
    UpdateAllViews(0);
    WriteSet(ar, m_now ? m_now() : QDateTime::currentDateTime());
}

void CParDoc::WriteSet(plat::ArchiveWriter& ar, const QDateTime& now) const {
    WriteSetOf(ar, now, g_ParameterSet, g_VariantFlags, g_DataSetDate);
}

void CParDoc::WriteSetOf(plat::ArchiveWriter& ar, const QDateTime& now, const ParameterSet& ps, const VariantFlags& vf,
                         const DataSetDate& d) {
    // Everything below comes from the copy itself: the image of a set must not change with the
    // set the globals hold meanwhile (a running read decodes another actuator's range there).
    const int64_t firmware = FirmwareNumberOf(ps.szFirmwareVersion);
    const SpeedStepRange steps = SpeedStepRangeOf(ps, vf);
    const bool dateSet = d.year != 0 && d.month != 0 && d.day != 0;
    const bool timeValid = d.hour < 24 && d.minute < 60;
    double sum = 0.0;

    for (const SteField& f : SteFields()) {
        if (f.rule == SteRule::LegacyWord || PairSkipped(f, ps)) continue;
        if (f.rule == SteRule::FullCounter && firmware < FirmwareThreshold(317)) continue;
        if (f.offset == 60) {
            ar.U16(kProgramVersion);
            sum = kProgramVersion;
            continue;
        }
        if (f.rule == SteRule::HeaderText) {
            WriteByteArrayWithSum(ar, static_cast<const char16_t*>(SteMemberAddress(f, 0, ps, vf, d)), f.count);
            continue;
        }
        if (f.rule == SteRule::Text) {
            // Added as one block sum, as the reader adds it: byte by byte, a large running sum
            // rounds differently and the saved file would fail its own checksum.
            sum += WriteByteArrayWithSum(ar, static_cast<const char16_t*>(SteMemberAddress(f, 0, ps, vf, d)), f.count);
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            uint64_t raw = LoadMember(SteMemberAddress(f, i, ps, vf, d), f.memberWidth);
            switch (f.rule) {
                case SteRule::DateYMD: {
                    if (!dateSet) {
                        const QDate today = now.date();
                        raw = &d.year == SteMemberAddress(f, 0, ps, vf, d)    ? uint64_t(today.year())
                              : &d.month == SteMemberAddress(f, 0, ps, vf, d) ? uint64_t(today.month())
                                                                              : uint64_t(today.day());
                    }
                    break;
                }
                case SteRule::DateHM:
                    if (!timeValid) {
                        const QTime t = now.time();
                        raw = &d.hour == SteMemberAddress(f, 0, ps, vf, d) ? uint64_t(t.hour()) : uint64_t(t.minute());
                    }
                    break;
                case SteRule::StepCode:
                    raw = SpeedToStep(unsigned(raw), 0, steps);
                    break;
                case SteRule::Correction98:
                    raw = GenerationCorrectionOf(ps);
                    break;
                case SteRule::WorksHigh:
                    raw = raw / kBillion;
                    break;
                case SteRule::WorksLow:
                    raw = raw % kBillion;
                    break;
                case SteRule::Ofs611:
                    if (ps.bOfs611Unset && i >= 2) raw = 0;
                    break;
                default:
                    break;
            }
            sum += WriteElement(ar, f.enc, raw);
        }
    }
    ar.F64(sum);
}

// ---------------------------------------------------------------------------------------------
// Load

CParDoc::LoadResult CParDoc::Serialize(plat::ArchiveReader& ar) {
    // A refused file changes nothing: the set and every value beside it come back.
    const DocumentState before = DocumentState::Take();
    m_bViewsSuppressed = true;
    ParameterSet& ps = g_ParameterSet;
    const size_t length = ar.Size();
    double sum = 0.0;
    uint16_t version = 0;
    uint8_t correction94 = 0;
    size_t tailPos = kSteTailStart;  // counts from 620 whatever the version
    bool decoded = false;
    bool outputsDecided = false;
    bool storeOutputs = true;
    bool keptOtherOutputs = false;
    int serviceBlocks = 0;
    uint16_t difference = 0;
    bool accepted = false;

    try {
        ResetMembersForLoad();
        ps.bFileWas341Bytes = length == 341;

        for (const SteField& f : SteFields()) {
            if (f.offset == 60) {
                version = ar.U16();
                ps.nDataSetVersion = version;
                sum = version;
                continue;
            }
            if (f.minVersion && version < f.minVersion) {
                if (f.rule == SteRule::ProcessData) {
                    // Old files know no process-data codes: the standard assignment applies.
                    static const uint8_t defaults[4] = {11, 70, 71, 12};
                    StoreMember(SteMemberAddress(f, 0), 1, defaults[f.offset - 405]);
                    ps.bPzdAssignmentValid = 0;
                }
                continue;
            }
            if (f.rule == SteRule::LegacyWord) {
                if (version < 132 || (version == 132 && length == 341)) sum += ar.U16();
                continue;
            }
            if (PairSkipped(f)) continue;
            if (f.offset == 135 && !decoded) {
                // The flags derived here are needed for the rest of the file; the stored
                // variant flags that follow overwrite them.
                DecodeOrderNumber();
                decoded = true;
            }
            if (f.rule == SteRule::HeaderText) {
                ReadByteArrayWithSum(ar, static_cast<char16_t*>(SteMemberAddress(f, 0)), f.count);
                continue;
            }
            if (f.rule == SteRule::Text) {
                sum += ReadByteArrayWithSum(ar, static_cast<char16_t*>(SteMemberAddress(f, 0)), f.count);
                continue;
            }
            if (f.rule == SteRule::ServiceText) {
                // The second block is tried only when the first was read.
                if (f.offset == 1146 || serviceBlocks == 1) {
                    auto* chars = static_cast<char16_t*>(SteMemberAddress(f, 0));
                    if (ReadOptionalByteArray(ar, chars, f.count, tailPos, sum)) ++serviceBlocks;
                }
                continue;
            }
            if (f.rule == SteRule::GearCode && version < 120) {
                const int32_t v = ar.I32();
                sum += v;
                StoreMember(SteMemberAddress(f, 0), f.memberWidth, uint16_t(uint32_t(v)));
                continue;
            }
            if (f.rule == SteRule::SignalOutput && !outputsDecided) {
                outputsDecided = true;
                if (ps.bKeepOutputSetting) {
                    if (CharOneOf(ps.szOrderNumber[12], u"013") ||
                        plat::MessageBoxRes(10557, 10036, plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES) {
                        ps.bKeepOutputSetting = 0;
                    }
                }
                storeOutputs = !ps.bKeepOutputSetting;
            }

            for (int i = 0; i < f.count; ++i) {
                if (f.flags & kSteTail) {
                    const size_t width = SteEncWidth(f.enc);
                    if (tailPos >= length || length - tailPos < 9) break;
                    tailPos += width;
                }
                const Element e = ReadElement(ar, f.enc);
                sum += e.sumValue;
                void* member = SteMemberAddress(f, i);
                uint64_t raw = e.raw;
                switch (f.rule) {
                    case SteRule::StepCode:
                        raw = StepToSpeed(uint8_t(raw));
                        break;
                    case SteRule::TorqueByte:
                        if (raw == 0xFF) raw = 5;
                        break;
                    case SteRule::SignalOutput:
                        if (!storeOutputs) {
                            if (raw != LoadMember(member, f.memberWidth)) keptOtherOutputs = true;
                            continue;
                        }
                        break;
                    case SteRule::Correction98:
                        correction94 = uint8_t(raw);  // placed once the firmware number is known
                        continue;
                    case SteRule::WorksHigh:
                        raw = raw * kBillion;
                        break;
                    case SteRule::WorksLow:
                        raw = LoadMember(member, 8) + raw;
                        break;
                    case SteRule::Zero300:
                        if (i >= 1 && raw == 0) raw = 300;
                        break;
                    case SteRule::FlagNorm: {
                        const uint64_t expected = f.offset == 470 ? 8 : (i == 0 ? 2 : 4);
                        if (raw == expected) raw = 1;
                        break;
                    }
                    case SteRule::ProcessData:
                        ps.bPzdAssignmentValid = 1;
                        break;
                    default:
                        break;
                }
                StoreMember(member, f.memberWidth, raw);
            }

            if (f.offset == 218) {
                SetGenerationCorrection(correction94);
                ps.bCorrection98Known = 1;
                ps.bFactoryValuesKnown = 1;
            }
            if (f.rule == SteRule::Ofs611) ps.bOfs611Unset = ps.wOfs611[2] < 50 && ps.wOfs611[3] < 50;
            if (f.rule == SteRule::OptionByte) {
                if (ps.byOptionBits & 1) ps.wElectronicUnit |= 1u << 6;
                if (ps.byOptionBits & 2) ps.wElectronicUnit |= 1u << 7;
            }
        }
        ps.bServiceTextsLoaded = serviceBlocks == 2;
        // Files before 2.13 have no second number: the set keeps one that is not this file's.
        ps.bFirstWorksNumberKnown = version >= 213 ? 1 : 0;

        const double stored = version >= 206 ? ar.F64() : double(ar.F32());
        accepted = SteChecksumAccepted(stored, sum, &difference);
        ps.ChecksumDifference = accepted ? 0 : difference;
        // A value that is no finite number makes the sum one too: such a set could be saved but
        // never opened again, so plausible content alone does not let it in.
        if (!accepted && version < 206 && std::isfinite(sum) && Plausible(version, correction94)) accepted = true;
    } catch (const plat::ArchiveError&) {
        before.Restore();
        m_bViewsSuppressed = false;
        return LoadResult::Truncated;
    }

    m_bViewsSuppressed = false;
    if (!accepted) {
        // A damaged set must never reach the program, where it could be written to an actuator.
        before.Restore();
        // Only a version a program can carry (three digits, "x.yy") points to a newer program;
        // any other number is as damaged as the rest of such a file.
        const bool newerProgram = version > kProgramVersion && version <= kHighestProgramVersion;
        plat::MessageBoxRes(newerProgram ? 10739 : 10015, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return LoadResult::ChecksumRefused;
    }

    // Taken over: the run-time state starts afresh, as after any reset. The option flags are
    // updated before the views reload, so the pages show the file's interfaces.
    ResetRunTimeFlags();
    NotifySpeedSpinRange();
    UpdateOptionFlags();
    g_bLoadedFromFile = 1;
    m_bKeptOtherOutputs = keptOtherOutputs;
    UpdateAllViews(1);
    return LoadResult::Loaded;
}

// ---------------------------------------------------------------------------------------------
// Files

bool CParDoc::OnOpenDocument(const QString& path) {
    QByteArray data;
    if (!plat::ReadWholeFile(path, data)) {
        plat::MessageBoxRes(61697, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    plat::ArchiveReader ar(data);
    const LoadResult result = Serialize(ar);
    if (result == LoadResult::Truncated) plat::MessageBoxRes(61697, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    if (result != LoadResult::Loaded) return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool CParDoc::OnSaveDocument(const QString& path) {
    plat::ArchiveWriter ar;
    Serialize(ar);
    if (!plat::WriteFileAtomically(path, ar.Data())) {
        plat::MessageBoxRes(61698, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    SetPathName(path);
    m_bKeptOtherOutputs = false;  // the file now holds the set
    SetModifiedFlag(false);
    return true;
}

QByteArray CParDoc::FileImageOf(const DocumentState& state, const QDateTime& now) {
    plat::ArchiveWriter ar;
    WriteSetOf(ar, now, state.set, state.flags, state.date);
    return ar.Data();
}

bool CParDoc::WriteStateFile(const QString& path, const DocumentState& state) const {
    const QByteArray image = FileImageOf(state, m_now ? m_now() : QDateTime::currentDateTime());
    if (!plat::WriteFileAtomically(path, image)) {
        plat::MessageBoxRes(61698, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

QString CParDoc::GetTitle() const {
    return m_strPathName.isEmpty() ? QString() : QFileInfo(m_strPathName).fileName();
}
