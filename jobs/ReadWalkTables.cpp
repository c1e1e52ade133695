/*
 * Steers the parameter register walks and files each value read into g_ParameterSet. In the main
 * walk, MainWalkJump names where the walk continues at registers that do not simply step down, and
 * MainWalkNext turns that into the next register to request. ShortWalkNext gives the next register
 * of the short walk, which climbs. StoreWalkRegister tries four ways in a fixed order: a speed
 * step, then a table element, then a special conversion, and last the unchanged value stored
 * through the text-export key from kKeyedReads. The walk choices depend only on the register and
 * the WalkContext passed in.
 */
#include "jobs/ReadWalkTables.h"

#include <cstring>
#include <string_view>

#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/SpeedSteps.h"
#include "model/SteLayout.h"

int MainWalkJump(uint16_t reg, const WalkContext& c) {
    const int64_t fw = c.fw;
    const bool adv = c.advanced;
    switch (reg) {
        case 6:
            return fw < 303160322 ? 3 : adv ? 534 : 551;
        case 10:
            // Above 236000000 the walk steps to 9. Below 234000001 it returns 3, which leads to 2
            // (or 1 on a basic actuator). Otherwise the walk goes to 6.
            return fw > 236000000 ? -1 : fw < 234000001 ? 3 : 7;
        case 15:
            return c.sign11 ? 15 : 14;
        case 20:
            return fw < 230000001 ? 18 : 20;
        case 28:
            return (fw < 223000001 || !adv) ? 165 : 188;
        case 29:
            return 25;
        case 30:
            return (!adv || fw < 256000001) ? (fw < 222000001 ? 24 : 25) : 30;
        case 46:
            return 37;
        case 50:
            return (fw < 256000000 || !adv) ? 37 : 48;
        case 60:
            return 53;
        case 65:
            return 153;
        case 67:
            return fw < 303000001 ? 72 : 74;
        case 70:
            return (fw < 200000001 || !adv) ? 53 : 61;
        case 75:
            return (fw < 256000001 || (!adv && fw <= 304000000)) ? 72 : 68;
        case 80:
            return 78;
        case 100:
            return fw < 214000001 ? 78 : 85;
        case 120:
            // From 258290711 on the walk goes to 118. Below that, firmware from 200000000 to
            // 214000000, or up to 149000000, goes to 116, and the rest goes to 117.
            if (fw >= 258290711) return 119;
            return (fw <= 214000000 && (fw > 199999999 || fw <= 149000000)) ? 117 : 118;
        case 125:
            return 122;
        case 130:
            return (fw < 300000001 || adv) ? 129 : -1;
        case 138:
            return (fw >= 234000001 && c.splitRange) ? 249 : -1;
        case 140:
            return !adv ? 139 : -1;
        case 150:
            return fw > 236000000 ? 149 : fw <= 222000000 ? 140 : 141;
        case 160:
            // On old firmware or a basic actuator, register 160 continues exactly as register 221
            // would.
            if (fw < 214000001 || !adv) return MainWalkJump(221, c);
            if (!c.travelDependentTimes || fw < 235000001) return 242;
            return fw < 237000001 ? 261 : 272;
        case 181:
            return (adv && fw > 255000000) ? 406 : 67;
        case 185:
            return 165;
        case 203:
            return fw < 223000001 ? 165 : 29;
        case 211:
            return 209;
        case 215:
            return fw >= 258000001 ? 304 : fw >= 238000001 ? 283 : adv ? 153 : 149;
        case 221:
            return fw >= 236000001 ? 217 : !adv ? (fw < 222000001 ? 139 : 141) : 153;
        case 245:
            return 138;
        case 250:
            return fw >= 236000001 ? 217 : adv ? 153 : 141;
        case 280:
            return (adv && fw > 240000000 && (fw < 250000001 || fw > 252999999)) ? 183 : 153;
        case 282:
            return !adv ? (fw < 304000001 ? 149 : 406) : -1;
        case 300:
            return 283;
        case 400:
            return adv ? 67 : 149;
        case 533:
            return 541;
        case 540:
            return 551;
        case 550:
            if (fw < 304000001) return adv ? 554 : 3;
            return adv ? 560 : fw < 305000001 ? 3 : 557;
        case 553:
            return 3;
        case 555:
            return adv ? 554 : 3;
        default:
            return -1;
    }
}

// With a < 0 the walk steps one register down, and otherwise it goes to a - 1. There are two
// exceptions: a jump value of 15 leads to 11 unless c.firstPass11 is set, and 3 leads to 1 on a
// basic actuator. Example: register 6 below firmware 303160322 gives 3, so a basic actuator goes
// on at 1 and an advanced one at 2.
uint16_t MainWalkNext(uint16_t reg, int a, const WalkContext& c) {
    if (a < 0) return uint16_t(reg - 1);
    if (a == 15 && !c.firstPass11) return 11;
    if (a == 3 && !c.advanced) return 1;
    return uint16_t(a - 1);
}

// The short walk climbs: the result is always a + 1, and a stays at reg unless the switch changes
// it. For example, 0 goes to 91 and 101 goes to 116. Register 121 goes to 166 on an advanced
// actuator above 256000000 or from 304000001, to 171 above 256220210, and otherwise to 122.
// Register 171, and 169 below 256220211, lead to 122.
uint16_t ShortWalkNext(uint16_t reg, const WalkContext& c) {
    const int64_t fw = c.fw;
    int a = reg;
    switch (reg) {
        case 0:
            a = 90;
            break;
        case 101:
            a = 115;
            break;
        case 121:
            if (c.advanced && fw > 256000000)
                a = 165;
            else if (fw >= 304000001)
                a = 165;
            else if (fw > 256220210)
                a = 170;
            else
                a = 121;
            break;
        case 167:
            if (!c.advanced) a = 170;
            break;
        case 169:
            a = fw < 256220211 ? 121 : 170;
            break;
        case 171:
            a = 121;
            break;
        default:
            break;
    }
    return uint16_t(a + 1);
}

namespace {

// Pairs a register with the export key of the parameter-set field it fills.
struct KeyedRegister {
    uint16_t reg;
    const char* key;
};

// Registers whose value goes unchanged (in the member's width) into the field that carries
// this text-export key.
// clang-format off
constexpr KeyedRegister kKeyedReads[] = {
    {7, "MODBUS_STATE_ZUSTAND__1"}, {8, "MODBUS_STATE_ZUSTAND__2"}, {12, "OP_MODE_____BETRIEBSART"},
    {17, "DC_LINK_VOLT_____ZK_SPG"}, {20, "BAUDRATE______________1"}, {21, "BAUDRATE______________2"},
    {22, "PROFIBUS_STATE________1"}, {23, "PROFIBUS_STATE________2"}, {24, "PROFIBUS_IDENT_______NR"},
    {30, "CYCLES_H_____SCHALTSP_H"}, {31, "REL_CYCL_EINSCHALTDAUER"}, {32, "NO_CYCLES__ANZ_SCHALTSP"},
    {33, "NO_TRAV_CUT_OFF__ANZ_WE"}, {34, "NO_TORQ_CU_TOFF__ANZ_DE"}, {35, "NO_EL_OP_ANZ_EL_BETRSTD"},
    {36, "NO_MOT_OP_ANZ_MOT_BETRS"}, {50, "MAINT_CYCL__WART_SCH_SP"}, {51, "MAINT_TO_CUTOFF_WART_DE"},
    {52, "MAIN_MOT_OP__WART_MOT_H"}, {67, "SIGN_GEAR_MELDEGETRIEBE"}, {70, "ERRORS1_STOERMELDUNGEN1"},
    {71, "ERRORS2_STOERMELDUNGEN2"}, {72, "ERRORS3_STOERMELDUNGEN3"}, {73, "ERRORS4_STOERMELDUNGEN4"},
    {80, "FORMER_ERR___STOERHIST1"}, {81, "FORMER_ERR___STOERHIST2"}, {82, "FORMER_ERR___STOERHIST3"},
    {83, "FORMER_ERR___STOERHIST4"}, {84, "FORMER_ERR___STOERHIST5"},
    {104, "TORQ_CLOSE__ABSCHMOM_ZU"}, {105, "TORQ_OPEN__ABSCHMOM_AUF"}, {106, "ENDPOS_CL____ENDLAGE_ZU"},
    {107, "ENDPOS_OP___ENDLAGE_AUF"}, {108, "STRUC_CODE_STRUKT_CODE1"}, {109, "STRUC_CODE_STRUKT_CODE2"},
    {110, "MODE_OP_____BETRIEBSART"}, {111, "MODE_OP___BETRIEBSART_2"}, {112, "EM_POS______NOTPOSITION"},
    {113, "INTER_POS_CL_____WZU_ZU"}, {114, "INTER_POS_OP____WZU_AUF"}, {115, "RAMP_TIME__HOCHLAUFZEIT"},
    {116, "DC_BRAKE_____BREMSKRAFT"}, {117, "MOVE_AGAIN_BLOCK_UEBERW"}, {120, "PROFIBUS__________ADR_1"},
    {121, "PROFIBUS__________ADR_2"}, {125, "PROCESS_DATA_______PZD3"}, {126, "PROCESS_DATA_______PZD4"},
    {127, "PROCESS_DATA_______PZD5"}, {128, "PROCESS_DATA_______PZD6"}, {130, "BIN_OUTPUT_BIN_AUSGANG1"},
    {131, "BIN_OUTPUT_BIN_AUSGANG2"}, {132, "BIN_OUTPUT_BIN_AUSGANG3"}, {133, "BIN_OUTPUT_BIN_AUSGANG4"},
    {134, "BIN_OUTPUT_BIN_AUSGANG5"}, {135, "BIN_OUTPUT_BIN_AUSGANG6"}, {136, "BIN_OUTPUT_BIN_AUSGANG7"},
    {137, "BIN_OUTPUT_BIN_AUSGANG8"}, {138, "WARN_MOTOR___TEMPERATUR"}, {139, "LANGUAGE_LCD_SPRACHELCD"},
    {140, "CUSTOMER_KUNDEN_VARIANT"}, {141, "MODBUS_(MB)_______ADR_1"}, {142, "MB___________BAUDRATE_1"},
    {143, "MB_PARITY____PARITAET_1"}, {144, "MONI_TIME__UEBERWZEIT_1"}, {145, "MODBUS_(MB)_______ADR_2"},
    {146, "MB___________BAUDRATE_2"}, {147, "MB_PARITY____PARITAET_2"},
    {148, "MONI_TIME__UEBERWZEIT_2"}, {150, "INTERV_SW_CYC__SCHALTSP"}, {151, "INTERV_TORQ_CUTOFF___DE"},
    {152, "INTERV_MOT_OP__MOTORSTD"}, {185, "VP_PROC_CONTR___PROZREG"}, {186, "TN_PROC_CONTR___PROZREG"},
    {187, "FIX_SETPOINT__FESTSOLLW"}, {280, "POS_DEADB_MIN__TOTZ_MIN"}, {281, "POS_DEADB_MAX__TOTZ_MAX"},
    {282, "DEL_TIME_POW_SUPPLY_ERR"}, {540, "CONNECTIVITY_BT___KONBT"}, {555, "ENDPOS_SPE_ENDLAGENVERH"},
    {556, "DCS_ACCEPTT_AKZEPT_ZEIT"},
};
// clang-format on

const SteField* FieldOfKey(const char* key) {
    // This is a linear search over SteFields. Fields without an export key are skipped, the first
    // match wins, and nullptr comes back when no field carries the key.
    for (const SteField& f : SteFields())
        if (f.exportKey && std::string_view(f.exportKey) == key) return &f;
    return nullptr;
}

// Stores the low bytes of value for widths 1, 2 and 4, and the zero-extended value for width 8.
// Any other width writes nothing. Using memcpy puts the bytes in without relying on the member's
// alignment.
void StoreWidth(void* member, uint8_t width, uint32_t value) {
    switch (width) {
        case 1:
            *static_cast<uint8_t*>(member) = uint8_t(value);
            break;
        case 2: {
            const uint16_t w = uint16_t(value);
            std::memcpy(member, &w, 2);
            break;
        }
        case 4:
            std::memcpy(member, &value, 4);
            break;
        case 8: {
            const uint64_t q = value;
            std::memcpy(member, &q, 8);
            break;
        }
        default:
            break;
    }
}

// Registers first..last fill the elements of one array member.
struct TableRegisters {
    uint16_t first;
    uint16_t last;
    void* member;
    uint8_t width;
};

// Registers 15, 100 to 103 and 231 to 240 carry speeds as steps. This returns the member that
// takes the converted speed, or nullptr otherwise. For example, register 235 maps to wParam636[4].
uint16_t* SpeedField(uint16_t reg) {
    ParameterSet& ps = g_ParameterSet;
    switch (reg) {
        case 15:
            return &ps.wParam631;
        case 100:
            return &ps.wSpeedClose;
        case 101:
            return &ps.wSpeedOpen;
        case 102:
            return &ps.wSpeedEmergencyClose;
        case 103:
            return &ps.wSpeedEmergencyOpen;
        default:
            break;
    }
    if (reg >= 231 && reg <= 240) return &ps.wParam636[reg - 231];
    return nullptr;
}

}  // namespace

// Each scaled register that StoreWalkRegister handles is listed in kKeyedReads, so its key is
// found here.
static const char* ScaledRegisterKey(uint16_t reg) {
    for (const KeyedRegister& k : kKeyedReads)
        if (k.reg == reg) return k.key;
    return "";
}

// Returns true when the register has a place in the set and its value was stored, and false
// otherwise. The order of the checks matters: the scaled registers 106, 107, 112, 113, 114 and 138
// are also in kKeyedReads, so the switch must handle them before the keyed loop would store the
// hundredths unscaled.
bool StoreWalkRegister(uint16_t reg, uint32_t value) {
    ParameterSet& ps = g_ParameterSet;
    // Only the low byte of the value is the step that StepToSpeed converts.
    if (uint16_t* speed = SpeedField(reg)) {
        *speed = StepToSpeed(uint8_t(value));
        return true;
    }
    // The tables and small arrays: one element per register, where the write walk takes it.
    const TableRegisters tables[] = {
        {221, 230, ps.byOfs344, 1}, {251, 255, ps.byOfs435, 1}, {256, 260, ps.wOfs440, 2},
        {261, 265, ps.byOfs474, 1}, {266, 270, ps.wOfs479, 2},  {300, 303, ps.wCustomerParam, 2},
    };
    // Each element lies width bytes after the one before it. For example, register 258 lands 2 x
    // (258 - 256) = 4 bytes into wOfs440, which is its element 2.
    for (const TableRegisters& t : tables) {
        if (reg < t.first || reg > t.last) continue;
        StoreWidth(static_cast<uint8_t*>(t.member) + t.width * (reg - t.first), t.width, value);
        return true;
    }
    switch (reg) {
        case 13:
            // The value is in hundredths: 1234 becomes 12.34.
            ps.fActualPosition = float(value) / 100.0f;
            return true;
        case 118:
            ps.nLcFilter = int32_t(value);
            return true;
        case 129:
            ps.byMessageSet = uint8_t(value);
            return true;
        case 245:
            ps.byOfs452[0] = uint8_t(value);
            return true;
        case 246:
            ps.byOfs450[0] = uint8_t(value);
            return true;
        case 247:
            ps.byOfs452[1] = uint8_t(value);
            return true;
        case 248:
            ps.byOfs450[1] = uint8_t(value);
            return true;
        case 250:
            // Packed like 241; the set takes the third flag only from newer firmware. Older
            // firmware keeps its own meaning in bit 2, which the write gives back as read.
            ps.nOfs489[0] = int32_t(value & 1);
            ps.nOfs489[1] = int32_t((value >> 1) & 1);
            // In the older case, bReg250Read and dwReg250Read keep the raw value for the write.
            if (StoredFirmwareNumber() > 237000000) {
                ps.nOfs489[2] = int32_t((value >> 2) & 1);
            } else {
                ps.bReg250Read = 1;
                ps.dwReg250Read = value;
            }
            return true;
        // The value is read as signed before scaling, so 0xFFFFFFF6 becomes -1.0.
        case 271:
            // Tenths in the actuator.
            ps.fOfs501 = float(int32_t(value)) / 10.0f;
            return true;
        case 533:
            ps.byDisplayOrientation = uint8_t(value);
            return true;
        case 557:
            // The flange connection; its low byte also tells the recording whether a torque
            // reading follows.
            ps.byFlangeConnection = uint8_t(value);
            return true;
        // Example: 0x1D (binary 11101) sets nOfs505[0], both speed sources and nOfs684, and clears
        // nOfs505[1].
        case 241:
            // Five packed flags; the write walk packs them the same way (0x80 + flags).
            ps.nOfs505[0] = int32_t(value & 1);
            ps.nOfs505[1] = int32_t((value >> 1) & 1);
            ps.nSpeedSourceLocal = int32_t((value >> 2) & 1);
            ps.nSpeedSourceRemote = int32_t((value >> 3) & 1);
            ps.nOfs684 = int32_t((value >> 4) & 1);
            return true;
        case 106:
        case 107:
        case 112:
        case 113:
        case 114:
        case 138: {
            // These byte fields travel in hundredths (the write walk sends byte x 100).
            const SteField* f = FieldOfKey(ScaledRegisterKey(reg));
            // A key without a field, or a field the set does not own, reports the register as not
            // stored.
            if (!f || f->owner != SteOwner::Set) return false;
            // For example, a value of 2500 stores 25.
            StoreWidth(SteMemberAddress(*f, 0), f->memberWidth, value / 100u);
            return true;
        }
        default:
            break;
    }
    // Every other register listed in kKeyedReads goes in unchanged, cut to the member's width. A
    // register in no list gives false.
    for (const KeyedRegister& k : kKeyedReads) {
        if (k.reg != reg) continue;
        const SteField* f = FieldOfKey(k.key);
        if (!f || f->owner != SteOwner::Set) return false;
        StoreWidth(SteMemberAddress(*f, 0), f->memberWidth, value);
        return true;
    }
    return false;
}
