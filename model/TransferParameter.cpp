/*
 * Stores and walks the transfer catalogue. Add appends entries and parses their kinds text, and
 * GetValue and SetValue move values in and out of the referenced members within the smaller of the
 * type's width and the member's width. FindFirst and FindNext step pCurrent through the entries
 * that Matches accepts for the list's current nKind, nFirmware and bAdvanced. Callers set these
 * three filters before FindFirst, and a walk ends with pCurrent at nullptr.
 */
#include "model/TransferParameter.h"

#include <algorithm>
#include <cstring>

#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"

namespace {

int TypeWidth(int32_t type) {
    switch (type) {
        case kTransferU8:
            return 1;
        case kTransferU16:
        case kTransferS16:
            return 2;
        default:
            return 4;
    }
}

// Kinds 1, 3, 4, 5 and 7 test the read flag, and kinds 2 and 6 test the write flag. Any other kind
// matches no entry.
bool IsReadingKind(int32_t kind) {
    return kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 7;
}
bool IsWritingKind(int32_t kind) {
    return kind == 2 || kind == 6;
}

}  // namespace

int64_t CTransferParameter::GetValue() const {
    if (!value.p) return 0;
    // Never read beyond the member, whatever the type says.
    const int width = std::min<int>(TypeWidth(type), value.width);
    switch (width) {
        case 1:
            return *static_cast<const uint8_t*>(value.p);
        case 2: {
            uint16_t v;
            std::memcpy(&v, value.p, 2);
            // Type 4 sign-extends, so a stored 0xFFFF gives -1, while type 2 gives 65535.
            // Thirty-two-bit values are never sign-extended.
            return type == kTransferS16 ? int64_t(int16_t(v)) : int64_t(v);
        }
        default: {
            uint32_t v;
            std::memcpy(&v, value.p, 4);
            return v;
        }
    }
}

void CTransferParameter::SetValue(uint32_t v) {
    if (!value.p) return;
    // A 16-bit parameter kept in an 8-bit member keeps its low byte; the neighbour stays.
    const int width = std::min<int>(TypeWidth(type), value.width);
    switch (width) {
        case 1:
            *static_cast<uint8_t*>(value.p) = uint8_t(v);
            break;
        case 2: {
            const uint16_t w = uint16_t(v);
            std::memcpy(value.p, &w, 2);
            break;
        }
        default:
            std::memcpy(value.p, &v, 4);
            break;
    }
}

void CTransferParameterList::Add(uint16_t number, int32_t type, TransferValueRef value, int32_t count,
                                 int64_t thresholdA, int64_t thresholdB, int32_t bReadA, int32_t bWriteA,
                                 int32_t bReadB, int32_t bWriteB, int32_t level, const QString& kinds) {
    CTransferParameter entry;
    entry.number = number;
    entry.value = value;
    entry.thresholdA = thresholdA;
    entry.thresholdB = thresholdB;
    entry.type = type;
    entry.count = count;
    entry.bReadB = bReadB;
    entry.bWriteB = bWriteB;
    entry.bReadA = bReadA;
    entry.bWriteA = bWriteA;
    entry.level = level;
    QString rest = kinds;
    // The text "1,2" yields the pieces "1" and then "2", each trimmed and converted. After the
    // last piece, rest becomes empty and the loop ends.
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        const QString piece = (comma < 0 ? rest : rest.left(comma)).trimmed();
        const int64_t code = FirmwareNumberOf(reinterpret_cast<const char16_t*>(piece.utf16()));
        if (code != 0) entry.kinds.push_back(uint16_t(code));
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
    }
    // Entries are added once, before any walk; pointers into the list stay valid after it.
    m_entries.push_back(std::move(entry));
}

void CTransferParameterList::RemoveAll() {
    m_entries.clear();
    // pCurrent pointed into the cleared vector, so it is reset rather than left dangling.
    pCurrent = nullptr;
}

void CTransferParameterList::FindFirst() {
    SearchFrom(0);
}

void CTransferParameterList::FindNext() {
    if (!pCurrent) return;
    // The index after the current entry comes from its offset in the vector. When pCurrent is
    // already nullptr, the walk stays finished.
    SearchFrom(size_t(pCurrent - m_entries.data()) + 1);
}

void CTransferParameterList::SearchFrom(size_t index) {
    pCurrent = nullptr;
    for (size_t i = index; i < m_entries.size(); ++i) {
        if (Matches(m_entries[i])) {
            pCurrent = &m_entries[i];
            return;
        }
    }
}

bool CTransferParameterList::Matches(CTransferParameter& entry) const {
    // The kind is checked first. The 563 clamp below therefore runs for every entry of a listed
    // kind, even one the firmware threshold then rejects, and it changes the stored value.
    if (std::find(entry.kinds.begin(), entry.kinds.end(), uint16_t(nKind)) == entry.kinds.end()) return false;
    const ParameterSet& ps = g_ParameterSet;
    if (entry.number == 561 && !ps.bNewGeneration) return false;
    if (entry.number == 563) {
        // A type code the actuator does not know for the gearbox kind is sent as "user-defined".
        const uint8_t kind = ps.byAddGearboxKind;
        if (kind >= 1 && kind <= 3) {
            // The gearbox kind picks one byte of the limits word. With 0x00050302 the limit is 5
            // for kind 1, 3 for kind 2 and 2 for kind 3, so under kind 2 a stored code of 4 is
            // reset to 0.
            const int shift = kind == 1 ? 16 : kind == 2 ? 8 : 0;
            const uint8_t limit = uint8_t((ps.dwAddGearboxLimits >> shift) & 0xFF);
            if (uint8_t(entry.GetValue()) > limit) entry.SetValue(0);
        }
    }
    const int64_t threshold = bAdvanced ? entry.thresholdB : entry.thresholdA;
    if (threshold == 0 || threshold > nFirmware) return false;
    const int32_t readFlag = bAdvanced ? entry.bReadB : entry.bReadA;
    const int32_t writeFlag = bAdvanced ? entry.bWriteB : entry.bWriteA;
    if (IsReadingKind(nKind)) return readFlag != 0;
    if (IsWritingKind(nKind)) return writeFlag != 0;
    return false;
}
