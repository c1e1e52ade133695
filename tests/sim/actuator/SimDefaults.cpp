// Defaults of a fresh simulated actuator: registers beyond the identity, the curve store,
// the curve recording, and the names of the fault modes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/actuator/SimActuator.h"

namespace sim {
namespace {

struct FaultName {
    FaultMode mode;
    const char* name;
};

constexpr FaultName kFaultNames[] = {
    {FaultMode::None, "none"},
    {FaultMode::Silence, "silence"},
    {FaultMode::StrayByte, "stray-byte"},
    {FaultMode::WrongReplyKind, "wrong-reply-kind"},
    {FaultMode::BadCheckByte, "bad-check-byte"},
    {FaultMode::WrongWriteEcho, "wrong-write-echo"},
    {FaultMode::AnswerOnlyFourthHandshake, "fourth-handshake"},
    {FaultMode::ShortStream, "short-stream"},
    {FaultMode::Disconnect, "disconnect"},
};

// Curve store: block number -> curve index (even: position, odd: torque).
constexpr uint16_t kFirstBlock = 88;
constexpr int kBlockCurve[12] = {6, 7, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5};

// Samples of curve `c` in tenths (position in 0.1 %, torque in 0.1 Nm). Closing torques are
// positive, opening torques negative, so both signs travel through the words.
int16_t CurveSample(int c, size_t i) {
    const double x = static_cast<double>(i) / static_cast<double>(kBlockWords - 1);
    if (c % 2 == 0) return static_cast<int16_t>(std::lround(1000.0 * x));
    const int chart = (c % 6) / 2;  // 0, 1, 2
    const bool closing = c >= 6;
    const double torque = (300.0 + 250.0 * std::sin(3.14159265358979 * x)) * (1.0 + 0.1 * chart);
    return static_cast<int16_t>(std::lround(closing ? torque : -0.8 * torque));
}

void AppendRow(std::string& out, const std::string& title, int curve) {
    out += title;
    for (size_t i = 0; i < kBlockWords; ++i) {
        char cell[32];
        std::snprintf(cell, sizeof cell, ";%.2f", CurveSample(curve, i) / 10.0);
        for (char* p = cell; *p; ++p)
            if (*p == '.') *p = ',';
        out += cell;
    }
    out += '\n';
}

}  // namespace

const char* FaultModeName(FaultMode mode) {
    for (const auto& f : kFaultNames)
        if (f.mode == mode) return f.name;
    return "none";
}

bool ParseFaultMode(const std::string& name, FaultMode& mode) {
    for (const auto& f : kFaultNames) {
        if (name == f.name) {
            mode = f.mode;
            return true;
        }
    }
    return false;
}

uint16_t ConverterPowerFor(const std::string& orderNumber, const std::string& firmware) {
    const char pos12 = orderNumber.size() > 12 ? orderNumber[12] : '\0';
    const bool small = pos12 == '0' || pos12 == '1' || pos12 == '2';
    const long long n = std::atoll(firmware.c_str());
    if (orderNumber.size() > 9 && orderNumber[9] == 'E' && n > 200000000) return 150;
    return small ? 25 : 75;
}

std::map<int, RegisterBank> DefaultBanks() {
    std::map<int, RegisterBank> banks;
    RegisterBank& common = banks[kBankCommon];
    // Live measured values.
    common[6] = 23;                      // motor current 2.3 A
    common[13] = 5000;                   // actual value 50.00 %
    common[16] = 4210;                   // motor temperature 42.10 degrees
    common[17] = 560;                    // DC link voltage
    common[18] = (2000u << 16) | 6000u;  // AE2 4.0 mA, AE1 12.0 mA
    common[19] = 0x05;                   // binary inputs ZU and STOPP high
    common[558] = 125;                   // flange torque 12.5 Nm
    common[559] = 0xFFF6;                // flange offset -1.0 Nm
    common[60] = 1;                      // curve recording ready
    common[100] = 10;                    // speed-step codes
    common[101] = 10;
    common[102] = 12;
    common[103] = 12;
    common[122] = 0x55;  // parameter set complete
    common[139] = 1;     // display language "englisch", a code the VELOR display offers
    // Control modes every variant offers: remote by the binary inputs (continuous contact, 6)
    // with no alternative mode (255), which is also the mode the actuator runs in now.
    common[12] = 6;
    common[110] = 6;
    common[111] = 255;
    // Valve settings as the actuator of the default order number keeps them: tripping torque
    // steps CLOSE/OPEN (90 %), end-position ranges 3 % and 97 %, and the four speeds as exact
    // values, agreeing with the step codes 100-103 above (first code 8 of speed range 'E').
    common[104] = 1;
    common[105] = 1;
    common[106] = 300;  // hundredths of a percent
    common[107] = 9700;
    common[632] = 250;
    common[633] = 250;
    common[634] = 500;
    common[635] = 500;
    // Transmitter end positions, electronics temperature extremes (-12 and 68 degrees) and
    // the peak switching rate, as the short walk and the service jobs find them.
    common[166] = 1200;
    common[167] = 64000;
    common[168] = 0xF4;
    common[169] = 68;
    common[171] = 340;

    // Service access (67 on newer firmware, 38 on older): DIP switches, potentiometers,
    // fieldbus addresses and the real-time clock.
    RegisterBank service;
    service[12] = 0x00;
    service[35] = 512;
    service[36] = 512;
    service[37] = 512;
    service[38] = 0x00050403;  // three potentiometer steps
    service[60] = 3;
    service[61] = 4;
    // Factory data as the short walk of a read finds it, none of it the reset's value:
    // 0x5B-0x65 the corrections, each inside the range a saved set must keep to count as a
    // parameter file (0x62 = 98, the factory correction, and 0x63 are signed bytes of at most
    // 20 either way; the write check also reads the low bits of 0x62 as feature bits, of which
    // 8 sets none), 0x74-0x79 peak motor temperature, raw end positions, the
    // "parametrisation OK" mark and the run time. The position-transmitter data 0xA6-0xAB are
    // left to the common bank, where the service jobs keep them.
    const uint32_t factory[][2] = {
        {91, 17},  {92, 12400}, {93, 21},  {94, 25050}, {95, 23},   {96, 25070}, {97, 5},     {98, 8},     {99, 0xFD},
        {100, 97}, {101, 104},  {116, 87}, {117, 41},   {118, 977}, {119, 1},    {120, 0x80}, {121, 5432},
    };
    for (const auto& [r, v] : factory) service[static_cast<uint16_t>(r)] = v;
    service[203] = (24u << 24) | (5u << 16) | (5u << 8) | 3u;  // 2024-05-03, day of week 5
    service[204] = (12u << 16) | (34u << 8) | 56u;             // 12:34:56
    service[205] = 0;                                          // clock set
    banks[67] = service;
    banks[38] = service;

    // EEPROM of the basic variant: parameter 50 (bit 2 tight closing, clear here), the end
    // positions 63/64 and intermediate contacts 67/68 in hundredths of a percent, and the
    // parametrisation marks 59 and 74.
    RegisterBank& eeprom = banks[kBankEeprom];
    eeprom[50] = 0x0003;
    eeprom[59] = 1;
    eeprom[63] = 300;
    eeprom[64] = 9700;
    eeprom[67] = 1500;
    eeprom[68] = 8500;
    eeprom[74] = 0;
    return banks;
}

std::map<uint16_t, CurveBlock> DefaultCurveBlocks() {
    std::map<uint16_t, CurveBlock> blocks;
    for (int b = 0; b < 12; ++b) {
        CurveBlock words{};
        for (size_t i = 0; i < kBlockWords; ++i) words[i] = static_cast<uint16_t>(CurveSample(kBlockCurve[b], i));
        blocks[static_cast<uint16_t>(kFirstBlock + b)] = words;
    }
    return blocks;
}

std::vector<uint8_t> DefaultRecording() {
    std::string text = "Version:;1.0\n\n";
    for (int n = 1; n <= 3; ++n) {
        const std::string chart = "Torque chart " + std::to_string(n) + " => ";
        const int k = 2 * (n - 1);
        AppendRow(text, chart + "Position CLOSE:", 6 + k);
        AppendRow(text, chart + "Torque CLOSE:", 7 + k);
        AppendRow(text, chart + "Position OPEN:", 0 + k);
        AppendRow(text, chart + "Torque OPEN:", 1 + k);
        text += '\n';
    }
    text += "Order number:;8QA75305EE204AA1\n";
    text += "Torque measurement flange:;No;\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace sim
