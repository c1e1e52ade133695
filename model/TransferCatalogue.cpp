// The program's transfer catalogue: 183 entries for 175 parameter numbers, in the order the
// read and write sequences send them.

#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/TransferParameter.h"

namespace {

// Firmware threshold for an entry. Matches accepts the entry only when this value is non-zero and
// not above the list's nFirmware, so passing 0 instead of V(...) shuts the entry out of that
// variant.
constexpr int64_t V(int version) {
    return FirmwareThreshold(version);
}

// Flags written as four digits in the order bReadA bWriteA bReadB bWriteB.
struct Flags {
    // These are passed to Add in this same order, and Add's flag parameters are also bReadA,
    // bWriteA, bReadB, bWriteB. The A pair gates the basic variant and the B pair the advanced
    // one.
    int32_t readA, writeA, readB, writeB;
};
// F1010 reads in both variants and writes in neither. F0011 reads and writes only in the advanced
// variant. F1111 does both in both variants. F0010 only reads, and only in the advanced variant.
constexpr Flags F1010{1, 0, 1, 0};
constexpr Flags F0011{0, 0, 1, 1};
constexpr Flags F1111{1, 1, 1, 1};
constexpr Flags F0010{0, 0, 1, 0};

class Builder {
public:
    explicit Builder(CTransferParameterList& list) : m_list(list) {}
    // Every entry gets count 1 and level 7. Add splits the kinds text at commas and drops any
    // piece whose code comes out 0.
    void operator()(uint16_t number, int32_t type, TransferValueRef value, int64_t thrA, int64_t thrB, Flags f,
                    const char* kinds) {
        m_list.Add(number, type, value, 1, thrA, thrB, f.readA, f.writeA, f.readB, f.writeB, 7,
                   QString::fromLatin1(kinds));
    }

private:
    CTransferParameterList& m_list;
};

}  // namespace

void BuildTransferCatalogue(CTransferParameterList& list) {
    // The entries keep pointers to members of these two globals, so the globals must outlive the
    // list. The order of the calls below is the order in which FindFirst and FindNext walk the
    // entries.
    ParameterSet& ps = g_ParameterSet;
    LiveValues& live = g_LiveValues;
    Builder add(list);
    // Shared kinds text with the pieces "1" and "2". An entry listed for a writing kind still goes
    // out only if its write flag for the active variant is set.
    const char* rw = "1,2";

    // Threshold A is 0, so these two entries match only in the advanced variant, and only for the
    // kinds text "4".
    add(50, 3, TransferRef(ps.nMaintLimitCycles), 0, V(200), F1010, "4");
    add(51, 3, TransferRef(ps.nMaintLimitTorqueTrips), 0, V(200), F1010, "4");
    // Threshold A is given here, but F0011 clears both basic-variant flags, so the entry still
    // never matches in the basic variant.
    add(660, 1, TransferRef(ps.byFlangeType), V(311), V(311), F0011, rw);
    add(656, 1, TransferRef(ps.byLowTemperature), V(310), V(310), F0011, rw);
    add(657, 2, TransferRef(ps.wParam657), V(310), V(310), F0011, rw);
    add(119, 1, TransferRef(ps.byControlFaultReaction), V(310), V(310), F1111, rw);
    add(651, 1, TransferRef(ps.byParam651), V(309), V(309), F0011, rw);
    add(652, 1, TransferRef(ps.byParam652), V(309), V(309), F0011, rw);
    add(653, 1, TransferRef(ps.byParam653), V(309), V(309), F0011, rw);
    add(45, 2, TransferRef(ps.wParam45), V(309), V(309), F1010, "1");
    add(630, 1, TransferRef(ps.byParam630), V(308), V(308), F1010, "1");
    add(631, 2, TransferRef(ps.wParam631), V(308), V(308), F1010, "1");
    // This has the same number as the entry above. A walk for the "1" kinds text picks the set
    // member, and a walk for "3" picks the live value, so a read-all fills the set and a cyclic
    // transfer fills the live values.
    add(631, 2, TransferRef(live.wSpeedStep), V(308), V(308), F1010, "3");
    add(632, 2, TransferRef(ps.wSpeedClose), V(308), V(308), F1111, rw);
    add(633, 2, TransferRef(ps.wSpeedOpen), 0, V(308), F0011, rw);
    add(634, 2, TransferRef(ps.wSpeedEmergencyClose), 0, V(308), F0011, rw);
    add(635, 2, TransferRef(ps.wSpeedEmergencyOpen), 0, V(308), F0011, rw);
    for (int i = 0; i < 10; ++i) add(uint16_t(636 + i), 2, TransferRef(ps.wParam636[i]), 0, V(308), F0011, rw);
    add(583, 1, TransferRef(ps.byParam583[0]), 0, V(307), F0011, rw);
    add(584, 1, TransferRef(ps.byParam583[1]), 0, V(307), F0011, rw);
    add(585, 2, TransferRef(ps.wParam585), 0, V(307), F0011, rw);
    add(586, 1, TransferRef(ps.byParam586[0]), 0, V(307), F0010, "1");
    add(586, 1, TransferRef(live.byBusByte1), 0, V(307), F0010, "3");
    add(587, 1, TransferRef(ps.byParam586[1]), 0, V(307), F0011, rw);
    add(588, 1, TransferRef(ps.byParam588), 0, V(307), F0011, rw);
    add(589, 2, TransferRef(ps.wParam589[0]), 0, V(307), F0010, "1");
    add(590, 2, TransferRef(ps.wParam589[1]), 0, V(307), F0010, "1");
    add(591, 3, TransferRef(ps.dwParam591[0]), 0, V(307), F0010, "1");
    add(592, 3, TransferRef(ps.dwParam591[1]), 0, V(307), F0010, "1");
    add(593, 2, TransferRef(ps.wParam593[0]), 0, V(307), F0010, "1");
    add(594, 2, TransferRef(ps.wParam593[1]), 0, V(307), F0010, "1");
    for (int i = 0; i < 23; ++i) add(uint16_t(595 + i), 3, TransferRef(ps.dwParam595[i]), 0, V(307), F0011, rw);
    add(618, 1, TransferRef(ps.byParam618[0]), 0, V(307), F0010, "1");
    add(618, 1, TransferRef(live.byBusByte2), 0, V(307), F0010, "3");
    add(619, 1, TransferRef(ps.byParam618[1]), 0, V(307), F0010, "1");
    add(619, 1, TransferRef(live.byBusByte3), 0, V(307), F0010, "3");
    add(620, 1, TransferRef(ps.byParam620), 0, V(307), F0011, rw);
    add(561, 1, TransferRef(ps.byAddGearboxKind), 0, V(305), F0011, rw);
    // The same number is listed under both kinds texts: the set member travels in reads and
    // writes, and the live copy in cyclic reads. F0011 keeps both entries to the advanced variant.
    add(561, 1, TransferRef(live.byAddGearboxKind), 0, V(305), F0011, "3");
    add(562, 3, TransferRef(ps.dwAddGearboxLimits), 0, V(305), F0010, "1");
    add(563, 1, TransferRef(ps.byAddGearboxTypeCode), 0, V(305), F0011, rw);
    add(563, 1, TransferRef(live.byAddGearboxTypeCode), 0, V(305), F0011, "3");
    add(564, 3, TransferRef(ps.nAddGearboxRatio), 0, V(305), F0011, rw);
    add(564, 3, TransferRef(live.nAddGearboxRatio), 0, V(305), F0011, "3");
    add(565, 3, TransferRef(ps.nAddGearboxFactor), 0, V(305), F0011, rw);
    add(566, 3, TransferRef(ps.nAddGearboxMaxOutput), 0, V(305), F0011, rw);
    add(567, 2, TransferRef(ps.wAddGearboxMaxInputSpeed), 0, V(305), F0011, rw);
    add(568, 2, TransferRef(ps.wLinearFactor), 0, V(305), F0011, rw);
    add(568, 2, TransferRef(live.wLinearFactor), 0, V(305), F0011, "3");
    add(569, 2, TransferRef(ps.wLinearPitch), 0, V(305), F0011, rw);
    add(570, 2, TransferRef(ps.wLinearMaxForce), 0, V(305), F0011, rw);
    add(571, 2, TransferRef(ps.wSwivelAngle), 0, V(305), F0011, rw);
    add(572, 2, TransferRef(ps.wLinearStroke), 0, V(305), F0011, rw);
    add(573, 3, TransferRef(ps.nTurnsPerStroke), 0, V(305), F0011, rw);
    add(574, 2, TransferRef(ps.wSignalGearSetting), 0, V(305), F0010, "1");
    add(500, 2, TransferRef(ps.wMonitorFlags), V(305), V(305), F1111, rw);
    add(530, 1, TransferRef(ps.byParam530), 0, V(305), F0011, rw);
    add(534, 1, TransferRef(ps.byLineBreakLow), 0, V(305), F0011, rw);
    add(535, 1, TransferRef(ps.byLineBreakHigh), 0, V(305), F0011, rw);
    add(502, 1, TransferRef(ps.byParam502), 0, V(305), F0011, rw);
    for (int i = 0; i < 4; ++i) add(uint16_t(503 + i), 2, TransferRef(ps.wParam503[i]), 0, V(305), F0011, rw);
    add(661, 4, TransferRef(ps.sParam661[0]), 0, V(312), F0011, rw);
    add(662, 4, TransferRef(ps.sParam661[1]), 0, V(312), F0011, rw);
    add(663, 1, TransferRef(ps.bySelfHold), 0, V(312), F0011, rw);
    // Sent as 16-bit values, kept in 8-bit members: the value access cuts them to 8 bits.
    add(665, 2, TransferRef(ps.byParam665[0]), 0, V(314), F0011, rw);
    add(666, 2, TransferRef(ps.byParam665[1]), 0, V(314), F0011, rw);
    add(667, 2, TransferRef(ps.byParam667[0]), 0, V(314), F0011, rw);
    add(668, 2, TransferRef(ps.byParam667[1]), 0, V(314), F0011, rw);
    // For each row r, the numbers 670+r, 680+r and 690+r map to columns 4, 0 and 1 of
    // byTimeControl[r]. The walk therefore sends them row by row (670, 680, 690, 671, ...), not in
    // number order.
    for (int r = 0; r < 10; ++r) {
        add(uint16_t(670 + r), 1, TransferRef(ps.byTimeControl[r][4]), 0, V(313), F0011, rw);
        add(uint16_t(680 + r), 1, TransferRef(ps.byTimeControl[r][0]), 0, V(313), F0011, rw);
        add(uint16_t(690 + r), 1, TransferRef(ps.byTimeControl[r][1]), 0, V(313), F0011, rw);
    }
    add(700, 1, TransferRef(ps.byControlKindSwitch), 0, V(313), F0011, rw);
    add(701, 1, TransferRef(ps.byParam701), 0, V(314), F0011, rw);
    add(702, 1, TransferRef(ps.byParam702), 0, V(314), F0011, rw);
    add(704, 3, TransferRef(ps.dwParam704), 0, V(314), F0011, rw);
    add(931, 1, TransferRef(ps.byParam931), 0, V(316), F1111, rw);
    add(933, 2, TransferRef(ps.wProfinetFlags), 0, V(316), F0011, rw);
    // These use F0010 with the read-write kinds text. The write flag is 0, so Matches passes these
    // entries for reading kinds only.
    add(934, 1, TransferRef(ps.byProfinetNetState), 0, V(316), F0010, rw);
    add(935, 1, TransferRef(ps.byProfinetStatus), 0, V(316), F0010, rw);
    // Numbers 936..943 here and 945..979 below, read-only and only in the advanced variant.
    for (int i = 0; i < 8; ++i) add(uint16_t(936 + i), 3, TransferRef(ps.dwParam936[i]), 0, V(316), F0010, rw);
    for (int i = 0; i < 35; ++i) add(uint16_t(945 + i), 3, TransferRef(ps.dwParam945[i]), 0, V(316), F0010, rw);
}
