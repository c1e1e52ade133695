/*
 * Decides, register by register, the order in which a parameter set is written to an actuator and
 * the 32-bit value each register gets. CurrentWriteWalkContext snapshots the firmware number and
 * variant flags, and a start function gives the first register. The caller then asks WriteWalkNext
 * or ProfibusWriteNext for each next register until kWriteWalkEndMark, taking values from
 * WriteWalkValue. The advanced serial walk and the fieldbus walk share the function-block
 * transitions, while the basic serial walk has its own table.
 */
#include "jobs/WriteWalkTables.h"

#include <cstring>
#include <string_view>

#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/SpeedSteps.h"
#include "model/SteLayout.h"
#include "model/VariantFlags.h"

// Copies the flags into plain booleans once, so a walk keeps one consistent context; only
// basicForAdvanced comes from the caller rather than from the globals.
WriteWalkContext CurrentWriteWalkContext(bool basicForAdvanced) {
    const VariantFlags& vf = g_VariantFlags;
    WriteWalkContext c;
    c.fw = StoredFirmwareNumber();
    c.advanced = vf.bAdvancedVariant != 0;
    c.basicForAdvanced = basicForAdvanced;
    c.processData = g_ParameterSet.bPzdAssignmentValid != 0;
    c.smallPartTurn = vf.bSmallPartTurn != 0;
    c.partTurnQ = vf.bPartTurnQ != 0;
    c.splitRange = vf.bSplitRange != 0;
    c.travelDependentSpeed = vf.bTravelDependentSpeed != 0;
    c.travelDependentTimes = vf.bTravelDependentTimes != 0;
    c.externalSpeedSetpoint = vf.bExternalSpeedSetpoint != 0;
    return c;
}

// The first matching rule wins: with fw 240000000 and both travel-dependent flags set, the result
// is 221. With no rule matching, the function block after 187 is skipped and the walk ends.
uint16_t WriteFunctionRule(const WriteWalkContext& c) {
    if (c.fw > 214000000 && c.travelDependentSpeed) return 221;
    if (c.fw > 235000000 && c.travelDependentTimes) return 251;
    if (c.fw > 214000000 && c.externalSpeedSetpoint) return 241;
    return kWriteWalkEndMark;
}

// An echo other than 211 starts the walk at 60. Otherwise fw 137010499 starts at 109 and fw
// 137010500 at 108. fw 0 also starts at 108, because the lower bound excludes it.
uint16_t WriteWalkStart(uint32_t echo, const WriteWalkContext& c) {
    if (echo != 211) return 60;
    if (c.advanced) return 100;
    if (c.fw > 300000000) return 100;
    if (c.fw <= 137010499 && c.fw != 0) return 109;
    return 108;
}

namespace {

bool Window117(int64_t fw) {
    return fw > 214000000 || (fw > 149000000 && fw < 200000000);
}

// The function blocks run alike in the serial walk of an advanced set and in the fieldbus
// walk: 187 leads into the set's one software-function block, the split-range block returns
// to 160, and a block's last register ends the pass. 0 for any other register.
uint16_t FunctionBlockNext(uint16_t reg, const WriteWalkContext& c) {
    switch (reg) {
        case 187:
            return WriteFunctionRule(c);
        case 241:
        case 250:
            return kWriteWalkEndMark;
        case 248:
            return 160;
        case 260:
            // After the block ending at 260, only fw above 237000000 continues with 261; otherwise
            // the walk goes to 250, which ends it.
            return c.fw > 237000000 ? 261 : 250;
        case 271:
            return 250;
        default:
            return 0;
    }
}

// Function-block registers are settled first, so the switch below never sees 187, 241, 248, 250,
// 260 or 271. The caller keeps deadBand across calls, and only 280 clears it.
uint16_t AdvancedNext(uint16_t reg, const WriteWalkContext& c, int& deadBand) {
    if (const uint16_t next = FunctionBlockNext(reg, c)) return next;
    const int64_t fw = c.fw;
    const bool bfa = c.basicForAdvanced;
    switch (reg) {
        case 103:
            return (c.smallPartTurn || c.partTurnQ) ? 106 : 104;
        case 116:
            // For example, fw 180000000 goes to 117, while fw 210000000 goes to 125 with process
            // data and to 130 without.
            return Window117(fw) ? 117 : c.processData ? 125 : 130;
        case 117:
            return fw >= 258290711 ? 118 : c.processData ? 125 : 130;
        case 118:
            return c.processData ? 125 : 138;
        case 128:
            return 130;
        case 138:
            // With basicForAdvanced set, the walk skips 139 to 159 and continues at 160.
            return bfa ? 160 : 139;
        case 139:
            return fw <= 222000000 ? 150 : 140;
        case 140:
            return fw > 236000000 ? 141 : bfa ? 160 : 150;
        case 148:
            return bfa ? 160 : 150;
        case 152:
            // The split-range registers 245 to 248 are only visited above fw 234000000 with
            // splitRange set; 248 then returns to 160.
            return (fw > 234000000 && c.splitRange) ? 245 : 160;
        case 164:
            // Traced: fw 239000000 and 252000000 go to 280 (282 with basicForAdvanced), and fw
            // 245000000 goes to 181, then 182, then the same choice.
            if (fw > 238000000) {
                if (fw <= 240000000 || (fw > 250000000 && fw < 253000000)) return bfa ? 282 : 280;
                return 181;
            }
            // At fw 238000000 or below, basicForAdvanced ends here. Otherwise fw above 223000000
            // goes to 185, and lower numbers go straight to the block chosen by WriteFunctionRule.
            return bfa ? kWriteWalkEndMark : fw > 223000000 ? 185 : WriteFunctionRule(c);
        case 182:
            return bfa ? 282 : 280;
        case 280:
            // With deadBand set on arrival, 281 is skipped and the flag is cleared, giving 280,
            // 282. With it clear, the walk runs 280, 281, 282. A flag set before 281 sends the
            // walk back to 280 once more.
            if (deadBand) {
                deadBand = 0;
                return 282;
            }
            return 281;
        case 281:
            return deadBand ? 280 : 282;
        case 282:
            if (fw > 258000000) return 300;
            return bfa ? kWriteWalkEndMark : fw > 223000000 ? 185 : WriteFunctionRule(c);
        case 303:
            // From fw 303160322 on, 303 leads to 533 and 540 and, above fw 304000000, on to 555 to
            // 557 before the same end or 185.
            return fw >= 303160322 ? 533 : bfa ? kWriteWalkEndMark : 185;
        case 533:
            return 540;
        case 540:
            return fw > 304000000 ? 555 : bfa ? kWriteWalkEndMark : 185;
        case 557:
            return bfa ? kWriteWalkEndMark : 185;
        default:
            return uint16_t(reg + 1);
    }
}

// The basic walk uses no function blocks and no deadBand; depending on the firmware number, it
// ends at 164, 282, 303 or 556.
uint16_t BasicNext(uint16_t reg, const WriteWalkContext& c) {
    const int64_t fw = c.fw;
    switch (reg) {
        case 100:
            // A walk started at 100 writes 100, 104, 105 and then jumps to 108.
            return 104;
        case 105:
            return 108;
        case 110:
            return Window117(fw) ? 117 : c.processData ? 125 : 138;
        case 117:
            return fw >= 258290711 ? 118 : c.processData ? 125 : 138;
        case 118:
            return c.processData ? 125 : 138;
        case 128:
            return 138;
        case 129:
            return 140;
        case 138:
            // Traced: fw 310000000 goes 138, 129, 140; fw 220000000 goes from 138 straight to 160;
            // fw 230000000 goes to 140.
            return fw > 300000000 ? 129 : fw <= 222000000 ? 160 : 140;
        case 140:
            return fw > 236000000 ? 141 : 160;
        case 148:
            return 160;
        case 164:
            return fw <= 238000000 ? kWriteWalkEndMark : 282;
        case 282:
            return fw <= 258000000 ? kWriteWalkEndMark : 300;
        case 303:
            return fw > 305000000 ? 555 : kWriteWalkEndMark;
        case 556:
            return kWriteWalkEndMark;
        default:
            return uint16_t(reg + 1);
    }
}

}  // namespace

uint16_t WriteWalkNext(uint16_t reg, const WriteWalkContext& c, int& deadBand) {
    return c.advanced ? AdvancedNext(reg, c, deadBand) : BasicNext(reg, c);
}

uint16_t ProfibusWriteStart(const WriteWalkContext& c) {
    return c.advanced ? 100 : 109;
}

// Basic and advanced share this table, told apart by c.advanced at each branch.
uint16_t ProfibusWriteNext(uint16_t idx, const WriteWalkContext& c) {
    if (const uint16_t next = FunctionBlockNext(idx, c)) return next;
    const int64_t fw = c.fw;
    const bool adv = c.advanced;
    switch (idx) {
        case 110:
            return adv ? 111 : Window117(fw) ? 117 : 138;
        case 116:
            return Window117(fw) ? 117 : c.processData ? 125 : 130;
        case 117:
            return fw >= 258290711 ? 118 : c.processData ? 125 : 130;
        case 118:
            return c.processData ? 125 : 130;
        case 128:
            return adv ? 130 : 138;
        case 129:
            return 161;
        case 138:
            return adv ? 139 : fw > 222000000 ? 140 : 160;
        case 139:
            return fw <= 222000000 ? 150 : 140;
        case 140:
            return adv ? 150 : 160;
        case 152:
            return (fw > 234000000 && c.splitRange) ? 245 : 160;
        case 160:
            // Above fw 300000000, 129 is written between 160 and 161: 160 leads to 129, and 129
            // always returns to 161.
            return fw > 300000000 ? 129 : 161;
        case 164:
            // No basicForAdvanced choice is made here. A basic fieldbus walk ends at 164 up to fw
            // 238000000 and otherwise goes to 282.
            if (fw <= 238000000) return !adv ? kWriteWalkEndMark : fw > 223000000 ? 185 : WriteFunctionRule(c);
            if (fw <= 240000000 || (fw > 250000000 && fw < 253000000)) return adv ? 280 : 282;
            return adv ? 181 : 282;
        case 182:
            return adv ? 280 : 282;
        case 282:
            if (fw > 258000000) return 300;
            return !adv ? kWriteWalkEndMark : fw > 223000000 ? 185 : WriteFunctionRule(c);
        case 303:
            return !adv ? kWriteWalkEndMark : fw >= 303160322 ? 533 : 185;
        case 533:
            return 540;
        case 540:
            return 185;
        default:
            return uint16_t(idx + 1);
    }
}

namespace {

// Registers written from the member that carries this text-export key, times a factor.
struct KeyedWrite {
    // Entries with factor 100 send the member's value times 100; for example, a stored 5 is
    // written as 500.
    uint16_t reg;
    const char* key;
    uint32_t factor;
};

// clang-format off
constexpr KeyedWrite kKeyedWrites[] = {
    {60, "PROFIBUS__________ADR_1", 1}, {61, "PROFIBUS__________ADR_2", 1},
    {104, "TORQ_CLOSE__ABSCHMOM_ZU", 1}, {105, "TORQ_OPEN__ABSCHMOM_AUF", 1},
    {106, "ENDPOS_CL____ENDLAGE_ZU", 100}, {107, "ENDPOS_OP___ENDLAGE_AUF", 100},
    {108, "STRUC_CODE_STRUKT_CODE1", 1}, {109, "STRUC_CODE_STRUKT_CODE2", 1},
    {110, "MODE_OP_____BETRIEBSART", 1}, {111, "MODE_OP___BETRIEBSART_2", 1},
    {112, "EM_POS______NOTPOSITION", 100}, {113, "INTER_POS_CL_____WZU_ZU", 100},
    {114, "INTER_POS_OP____WZU_AUF", 100}, {115, "RAMP_TIME__HOCHLAUFZEIT", 1},
    {116, "DC_BRAKE_____BREMSKRAFT", 1}, {117, "MOVE_AGAIN_BLOCK_UEBERW", 1},
    {125, "PROCESS_DATA_______PZD3", 1}, {126, "PROCESS_DATA_______PZD4", 1},
    {127, "PROCESS_DATA_______PZD5", 1}, {128, "PROCESS_DATA_______PZD6", 1},
    {130, "BIN_OUTPUT_BIN_AUSGANG1", 1}, {131, "BIN_OUTPUT_BIN_AUSGANG2", 1},
    {132, "BIN_OUTPUT_BIN_AUSGANG3", 1}, {133, "BIN_OUTPUT_BIN_AUSGANG4", 1},
    {134, "BIN_OUTPUT_BIN_AUSGANG5", 1}, {135, "BIN_OUTPUT_BIN_AUSGANG6", 1},
    {136, "BIN_OUTPUT_BIN_AUSGANG7", 1}, {137, "BIN_OUTPUT_BIN_AUSGANG8", 1},
    {138, "WARN_MOTOR___TEMPERATUR", 100}, {139, "LANGUAGE_LCD_SPRACHELCD", 1},
    {140, "CUSTOMER_KUNDEN_VARIANT", 1}, {141, "MODBUS_(MB)_______ADR_1", 1},
    {142, "MB___________BAUDRATE_1", 1}, {143, "MB_PARITY____PARITAET_1", 1},
    {144, "MONI_TIME__UEBERWZEIT_1", 1}, {145, "MODBUS_(MB)_______ADR_2", 1},
    {146, "MB___________BAUDRATE_2", 1}, {147, "MB_PARITY____PARITAET_2", 1},
    {148, "MONI_TIME__UEBERWZEIT_2", 1}, {150, "INTERV_SW_CYC__SCHALTSP", 1},
    {151, "INTERV_TORQ_CUTOFF___DE", 1}, {152, "INTERV_MOT_OP__MOTORSTD", 1},
    {186, "TN_PROC_CONTR___PROZREG", 1}, {187, "FIX_SETPOINT__FESTSOLLW", 1},
    {280, "POS_DEADB_MIN__TOTZ_MIN", 1}, {281, "POS_DEADB_MAX__TOTZ_MAX", 1},
    {282, "DEL_TIME_POW_SUPPLY_ERR", 1}, {540, "CONNECTIVITY_BT___KONBT", 1},
    {555, "ENDPOS_SPE_ENDLAGENVERH", 1}, {556, "DCS_ACCEPTT_AKZEPT_ZEIT", 1},
};
// clang-format on

// The member's value zero-extended to 32 bits.
uint32_t MemberValue(const void* member, uint8_t width) {
    // Widths 2 and 4 are copied byte-wise, so the member need not be aligned. Any width other than
    // 1 or 2 reads four bytes.
    switch (width) {
        case 1:
            return *static_cast<const uint8_t*>(member);
        case 2: {
            uint16_t w = 0;
            std::memcpy(&w, member, 2);
            return w;
        }
        default: {
            uint32_t d = 0;
            std::memcpy(&d, member, 4);
            return d;
        }
    }
}

// Only the first entry for reg counts. If its key matches no set-owned field with an export key,
// the search stops with false and WriteWalkValue falls back to its own cases.
bool KeyedValue(uint16_t reg, uint32_t& value) {
    for (const KeyedWrite& k : kKeyedWrites) {
        if (k.reg != reg) continue;
        for (const SteField& f : SteFields()) {
            if (f.owner != SteOwner::Set || !f.exportKey || std::string_view(f.exportKey) != k.key) continue;
            value = MemberValue(SteMemberAddress(f, 0), f.memberWidth) * k.factor;
            return true;
        }
        return false;
    }
    return false;
}

uint32_t SpeedCode(uint16_t speed) {
    return SpeedToStep(speed, 0) & 0xFFu;
}

uint32_t Flag(int32_t member, int bit) {
    return member ? (1u << bit) : 0u;
}

// Packs four tag characters with the first in the lowest byte, keeping only the low 8 bits of
// each; register 162 gets characters 8 to 11.
uint32_t TagChars(int first) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(g_ParameterSet.szActuatorTag[first + i] & 0xFF) << (8 * i);
    return v;
}

}  // namespace

// The keyed table is consulted first, then the fixed registers, then the ranges; a register none
// of them covers is written as 0.
uint32_t WriteWalkValue(uint16_t reg) {
    const ParameterSet& ps = g_ParameterSet;
    uint32_t keyed = 0;
    if (KeyedValue(reg, keyed)) return keyed;
    switch (reg) {
        case 100:
            return SpeedCode(ps.wSpeedClose);
        case 101:
            return SpeedCode(ps.wSpeedOpen);
        case 102:
            return SpeedCode(ps.wSpeedEmergencyClose);
        case 103:
            return SpeedCode(ps.wSpeedEmergencyOpen);
        case 118:
            return uint32_t(ps.nLcFilter);
        case 129:
            return ps.byMessageSet;
        case 181:
            // While the set marks these values unset, 181 and 182 are written as 0.
            return ps.bOfs611Unset ? 0 : ps.wOfs611[2];
        case 182:
            return ps.bOfs611Unset ? 0 : ps.wOfs611[3];
        case 185:
            return uint32_t(int32_t(ps.sProcCtrlGain));
        case 241:
            return 0x80u | Flag(ps.nOfs505[0], 0) | Flag(ps.nOfs505[1], 1) | Flag(ps.nSpeedSourceLocal, 2) |
                   Flag(ps.nSpeedSourceRemote, 3) | Flag(ps.nOfs684, 4);
        case 245:
            return ps.byOfs452[0];
        case 246:
            return ps.byOfs450[0];
        case 247:
            return ps.byOfs452[1];
        case 248:
            return ps.byOfs450[1];
        case 250: {
            // Bit 2 goes back as the read found it where the set does not hold it.
            const uint32_t bit2 = ps.bReg250Read ? (ps.dwReg250Read & 0x04u) : Flag(ps.nOfs489[2], 2);
            return 0x80u | Flag(ps.nOfs489[0], 0) | Flag(ps.nOfs489[1], 1) | bit2;
        }
        case 271: {
            // Single-precision product, then a small bias against values like 2.9999 for 0.3.
            const float tenfold = ps.fOfs501 * 10.0f;
            return uint32_t(int32_t(double(tenfold) + 0.0001));
        }
        case 533:
            return ps.byDisplayOrientation;
        case 557:
            return ps.byFlangeConnection;
        default:
            break;
    }
    // Each range maps to an array index counted from its first register: for example, 235 sends
    // the speed code of wParam636[4], and 253 sends byOfs435[2].
    if (reg >= 160 && reg <= 164) return TagChars(4 * (reg - 160));
    if (reg >= 221 && reg <= 230) return ps.byOfs344[reg - 221];
    if (reg >= 231 && reg <= 240) return SpeedCode(ps.wParam636[reg - 231]);
    if (reg >= 251 && reg <= 255) return ps.byOfs435[reg - 251];
    if (reg >= 256 && reg <= 260) return ps.wOfs440[reg - 256];
    if (reg >= 261 && reg <= 265) return ps.byOfs474[reg - 261];
    if (reg >= 266 && reg <= 270) return ps.wOfs479[reg - 266];
    if (reg >= 300 && reg <= 303) return ps.wCustomerParam[reg - 300];
    return 0;
}
