// Before a write: who is connected (firmware, order number, works numbers, converter,
// fieldbus and option words), and whether the set in memory may go into it. The outcome is
// the write-check word m_wWriteCheck (bit 15: comparison done) and a few flags that the write
// steps use (basic set into an advanced actuator, generation switch, replacement, older firmware).

#include <QString>

#include "jobs/JobConstants.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "jobs/WriteJobs.h"
#include "link/ComIO.h"
#include "model/ActuatorIdentity.h"
#include "model/ConverterSpeeds.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned kIdsPortNotOpened = 10067;  // "Der Com-Port konnte nicht geöffnet werden\n"
constexpr unsigned kIdsPortCaption = 10068;    // "Fehler serielle Kommunikation"
constexpr unsigned kIdsToOpenClose = 10037;
constexpr unsigned kIdsFieldbusDiffers = 152;
constexpr unsigned kIdsFieldbusTarget = 155;
constexpr unsigned kIdsOutputDefault = 10030;
constexpr unsigned kIdsNoItalian = 10031;
// "Kein Schreiben möglich: Der angeschlossene Antrieb (Seriennummer %1) ist nicht der Antrieb, ..."
constexpr unsigned kIdsOtherActuator = 60320;
constexpr uint16_t kRead = 0x1000;
constexpr uint16_t kInfoRead = 0x9000;

bool IsAdvancedChar(char16_t c) {
    return c == u'2' || c == u'4';
}

bool OneOf(char16_t c, const char16_t* set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// The request of identification step `step` (steps that send nothing are not asked).
struct IdentifyRequest {
    uint16_t command;
    uint16_t number;
    uint32_t value;
};

IdentifyRequest RequestOf(int step) {
    switch (step) {
        case 1:
            return {kWrite, 0, 93};
        case 2:
            return {kRead, 0xD5, 0};
        case 3:
            return {kRead, 0xD4, 0};
        case 4:
            return {kRead, 0xD3, 0};
        case 5:
            return {kRead, 0xD0, 0};
        case 6:
            return {kRead, 0xCF, 0};
        case 7:
            return {kRead, 0xCE, 0};
        case 8:
            return {kRead, 0xCD, 0};
        case 9:
            return {kRead, 0xCC, 0};
        case 10:
            return {kRead, 0xCB, 0};
        case 11:
            return {kRead, 0xD8, 0};
        case 12:
            return {kRead, 0xD7, 0};
        case 13:
            return {kRead, 0x46, 0};
        case 14:
            return {kRead, 0x1C, 0};
        case 15:
            return {kInfoRead, 0x6F, 0};
        case 16:
            return {kRead, 0x04, 0};
        case 17:
            return {kRead, 0x0B, 0};
        case 18:
            return {kRead, 0x09, 0};
        case 20:
            return {kWrite, 0, 67};
        case 21:
            return {kRead, 0x62, 0};
        default:  // 19, 22
            return {kWrite, 0, 0};
    }
}

}  // namespace

int CParDoc::IdentifyTargetStep() {
    TargetIdentity& t = m_Target;
    int& step = m_nIdentifyStep;
    if (step == 0) {
        if (g_bJobStepActive) {
            JobEndMessageRes(kIdsPortNotOpened, kIdsPortCaption, plat::MB_ICONHAND);
            return 2;
        }
        m_wWriteCheck = 0;
        m_nConfirmStep = 0;
        t = TargetIdentity{};
        for (int i = 0; i < 9; ++i) t.szFirmwareVersion[i] = u'0';
        m_bZeroPowerAskedAgain = 0;
        m_bBasicForAdvanced = 0;
        m_bReplacement = 0;
        m_bFirmwareOlder = 0;
        m_nGenerationSwitch = 0;
        // Every write compares the converter with the set's speed range and supply voltage.
        m_bConverterCheck = 1;
        const int r = StepOpenLink(*this);
        if (r == kStepGivenUp) {
            m_bIdentifyCancelled = 0;
            return 2;
        }
        if (r == kStepAnswered) step = m_bIdentifyCancelled ? 22 : 1;
        return 1;
    }
    // A cancelled identification reads no further: once the request in flight is answered its
    // closing write comes next (step 22), then it fails without comparing.
    if (step == 23 && m_bIdentifyCancelled) {
        m_bIdentifyCancelled = 0;
        g_ComIO.CloseComPort();
        step = 0;
        return 2;
    }
    if (step == 23) {
        g_bJobStepActive = 1;  // no other step while the questions of the comparison are open
        CompareWithTarget();
        m_wWriteCheck |= 0x8000;
        g_ComIO.CloseComPort();
        g_bJobStepActive = 0;
        step = 0;
        return 0;
    }
    const IdentifyRequest req = RequestOf(step);
    const int r = StepExchange(*this, req.command, req.number, req.value);
    if (r == kStepGivenUp) {
        step = 0;
        g_bJobStepActive = 0;
        m_bIdentifyCancelled = 0;
        return 2;
    }
    if (r != kStepAnswered) return 1;
    if (m_bIdentifyCancelled) {
        step = step == 22 ? 23 : 22;
        return 1;
    }

    const uint32_t v = g_dwValue;
    const int64_t tfw = TargetFirmwareNumber();
    // Steps 2-12 read the identity registers.
    if (step >= 2 && step <= 12) {
        step = 2 + StoreIdentityAnswer(t, step - 2, v, tfw);
        return 1;
    }
    switch (step) {
        case 13:
            t.wOptionWord = uint16_t(v);
            step = (tfw >= 223000001 && tfw <= 229999999) ? 14 : 15;
            return 1;
        case 14:
            t.byFeatureBits = uint8_t((t.byFeatureBits & ~1u) | (v & 1u));
            break;
        case 15:
            t.wConverterPower = uint16_t(v);
            if (v == 0 && !m_bZeroPowerAskedAgain) {
                // A converter that is still starting up reports 0 once.
                m_bZeroPowerAskedAgain = 1;
                return 1;
            }
            if (tfw <= 232000000) {
                t.wWordA = 0;
                step = 19;
                return 1;
            }
            break;
        case 16:
            t.wWordA = uint16_t(v);
            break;
        case 17:
            t.wWordB = uint16_t(v);
            break;
        case 18:
            t.wWordC = uint16_t(v);
            break;
        case 19:
            step = tfw > 229000000 ? 20 : 23;
            return 1;
        case 21:
            t.byFeatureBits = uint8_t(v & 0x37);
            break;
        default:
            break;
    }
    ++step;
    return 1;
}

// The write identifies its actuator once, and each later step opens the link anew: a cable
// moved in between would take the rest of the write to an actuator nobody compared with the
// set. The works number is read before anything is written; it is read under the access the
// link's handshake leaves, so an actuator that turns out to be another one gets no write at all.
int CParDoc::OpenIdentifiedLink() {
    int& step = m_nConfirmStep;
    if (step == 0) {
        const int r = StepOpenLink(*this);
        if (r == kStepAnswered) step = 1;
        return r == kStepGivenUp ? kStepGivenUp : kStepRunning;
    }
    const int r = StepExchange(*this, kRead, step == 1 ? 0xCC : 0xCB, 0);
    if (r == kStepGivenUp) step = 0;
    if (r != kStepAnswered) return r;
    if (step == 1) {
        m_dwConfirmHigh = g_dwValue;
        step = 2;
        return kStepRunning;
    }
    step = 0;
    const uint64_t works = uint64_t(m_dwConfirmHigh) * 1000000000ULL + g_dwValue;
    if (works == m_Target.nWorksNumber) return kStepAnswered;
    g_ComIO.CloseComPort();
    TransferWindow().Destroy();
    const auto text = [](uint64_t n) {
        return QString::asprintf("%.4u%.9u", unsigned(n / 1000000000ULL), unsigned(n % 1000000000ULL));
    };
    JobEndMessageText(plat::LoadResString(kIdsOtherActuator).arg(text(works), text(m_Target.nWorksNumber)), 0,
                      plat::MB_OK | plat::MB_ICONEXCLAMATION, kIdsOtherActuator);
    return kStepGivenUp;
}

void CParDoc::CompareWithTarget() {
    ParameterSet& ps = g_ParameterSet;
    const TargetIdentity& t = m_Target;
    char16_t* src = ps.szOrderNumber;
    const char16_t* tgt = t.szOrderNumber;
    auto S = [src](int pos) -> char16_t& { return src[pos - 1]; };
    auto T = [tgt](int pos) { return tgt[pos - 1]; };
    auto feature = [&t](int bit) { return ((t.byFeatureBits >> bit) & 1) != 0; };
    const int64_t fw = StoredFirmwareNumber();
    const int64_t tfw = TargetFirmwareNumber();
    uint16_t w = m_wWriteCheck;

    // 1. Basic or advanced variant.
    if (IsAdvancedChar(S(13)) && !IsAdvancedChar(T(13))) w |= 0x0020;
    if (!IsAdvancedChar(S(13)) && IsAdvancedChar(T(13))) {
        m_bBasicForAdvanced = 1;
        g_VariantFlags.bAdvancedVariant = 1;
    }
    // 2. Firmware older than the set's.
    if (tfw < fw) {
        w |= 0x0100;
        m_bFirmwareOlder = 1;
    }
    // 3. Data of the flash-memory variant into the earlier one.
    if (T(13) < u'3' && S(13) > u'2') w |= 0x0080;
    // 4. Generation switches.
    if (fw <= 199999999 && tfw >= 200000001)
        m_nGenerationSwitch = 1;
    else if (fw >= 200000001 && tfw <= 199999999)
        m_nGenerationSwitch = 2;
    else
        m_nGenerationSwitch = 0;
    // 5. Modulating variant.
    if (T(5) != u'8' && S(5) == u'8' && !feature(4)) w |= 0x1000;
    // 6. Tripping torques.
    if (S(6) != T(6)) w |= 0x0008;
    // 7. and 8. Speed range and supply voltage against the converter.
    const bool converterKnown = m_bConverterCheck && t.wConverterPower != 0 && !(t.wOptionWord & 0x0100);
    if (converterKnown) {
        const char16_t kind = S(3);
        bool speedOk = false;
        if (kind < u'F') {
            // Speed codes A and B fit every converter; the others need one that drives them.
            const bool modulatingRules = S(5) == u'5' || S(5) == u'8';
            speedOk = S(9) == u'A' || S(9) == u'B' ||
                      (modulatingRules ? IsConverterAllowedModulating(t.wConverterPower, S(9))
                                       : IsConverterAllowedOpenClose(t.wConverterPower, S(9))) != 0;
        } else if (kind == u'G' || kind == u'Q')
            speedOk = S(9) == u'C';
        else if (kind == u'F')
            speedOk = S(9) == T(9);
        if (!speedOk) w |= 0x0010;
        if (kind != u'F') {
            const uint16_t p = t.wConverterPower;
            bool voltageOk = false;
            if (p == 75)
                voltageOk = OneOf(S(10), u"ABD");
            else if (p == 150 || p == 300 || p == 500 || p == 550)
                voltageOk = OneOf(S(10), u"CEFJ");
            if (!voltageOk) w |= 0x0200;
        }
    }
    // 9. Kind of actuator.
    if (S(3) != T(3)) {
        if (T(3) == u'Q' && S(3) == u'G')
            m_bReplacement = 1;
        else
            w |= 0x0002;
    }
    // 10. Another unit.
    if (ps.nWorksNumber != t.nWorksNumber) w |= 0x0001;
    if (ps.nFirstWorksNumber != t.nSecondNumber || tfw < 236000000) w |= 0x0400;
    // 11. Open-close against modulating.
    const bool targetModulating = (T(5) == u'5' || T(5) == u'6') && !feature(0);
    const bool sourceModulating = (S(5) == u'5' || S(5) == u'6') && !m_bSourceOpenCloseConverted;
    if (sourceModulating && !targetModulating && !feature(2)) w |= 0x0004;
    if (!sourceModulating && targetModulating && tfw <= 228999999) {
        const int a = plat::MessageBoxRes(kIdsToOpenClose, kIdsCaution,
                                          plat::MB_YESNO | plat::MB_ICONEXCLAMATION | plat::MB_DEFBUTTON2);
        if (a == plat::IDNO) w |= 0x0004;
    }
    // 12. Fieldbus equipment.
    if (tfw > 235000000) {
        const bool differs =
            (t.wWordB & 0x0600) != (ps.wStatusBitsB & 0x0600) || (t.wWordC & 0x0003) != (ps.wElectronicUnit & 0x0003);
        if (differs) {
            const QString text = plat::LoadResString(kIdsFieldbusDiffers) + QChar(S(14)) + QStringLiteral("..4\n") +
                                 plat::LoadResString(kIdsFieldbusTarget) + QChar(T(14)) + QStringLiteral("..4\n") +
                                 QStringLiteral("\n") + plat::LoadResString(kIdsAbortQuestion);
            if (plat::MessageBoxText(text, kIdsCaution, plat::MB_YESNO | plat::MB_ICONWARNING, kIdsFieldbusDiffers) ==
                plat::IDYES)
                w |= 0x4000;
        }
    }
    // 13. Newer generation: which control kinds the target's features allow.
    if (tfw > 300000000) {
        const bool flag = m_bSourceOpenCloseConverted != 0;
        const char16_t tk = T(5), sk = S(5);
        bool keepKind = false;  // a passing row that keeps source position 5 as it is
        if (tk == u'0' && sk == u'5') {
            if (!(feature(2) || feature(4))) w |= 0x0004;
        } else if (tk == u'0' && sk == u'3') {
            if (!(feature(5) || feature(2) || feature(4))) w |= 0x0004;
        } else if (tk == u'0' && sk == u'8') {
            if (!feature(4)) w |= 0x1000;
        } else if (tk == u'3' && sk == u'5') {
            if (flag || feature(2) || feature(4)) {
                w &= uint16_t(~0x0004);
                keepKind = true;
            } else {
                w |= 0x2000;
            }
        } else if ((tk == u'3' || tk == u'5') && sk == u'8') {
            if (!feature(4)) w |= 0x1000;
        }
        if (!keepKind && S(5) == u'5' && flag) S(5) = u'3';
    }
    // 14. Software functions.
    if (S(15) != T(15) && !feature(2) && !m_bBasicForAdvanced) w |= 0x0040;
    // 15. Converter power against the set's.
    const unsigned tp = t.wConverterPower;
    const unsigned sp = ps.wConverterClass;
    // A target that reports no converter power fits no set: it is refused like any other
    // converter that does not fit.
    if (S(3) != u'F') {
        bool ok = true;
        if (fw < 213000000) {
            if (fw <= 199999999) ok = tp >= sp && (sp > 149 || tp < 76);
        } else {
            ok = tp == sp || ((tp == 500 || tp == 550) && sp > 299) || (tp == 75 && sp <= 75) || (sp > 149 && tp >= sp);
        }
        if (!ok) w |= 0x0200;
    }
    m_wWriteCheck = w;
}

// Whether the converter drives the speed code comes from the product data (see
// model/ConverterSpeeds.h).
int CParDoc::IsConverterAllowedModulating(uint16_t power, char16_t typeCode) {
    return ConverterDrivesSpeed(power, true, typeCode);
}

int CParDoc::IsConverterAllowedOpenClose(uint16_t power, char16_t typeCode) {
    return ConverterDrivesSpeed(power, false, typeCode);
}

void CParDoc::AdjustForTargetFirmware() {
    ParameterSet& ps = g_ParameterSet;
    const int64_t fw = StoredFirmwareNumber();
    if (fw < 142000000) {
        uint8_t* outputs[8] = {&ps.byOutputSignal1, &ps.byOutputSignal2, &ps.byOutputSignal3, &ps.byOutputSignal4,
                               &ps.byOutputSignal5, &ps.byOutputSignal6, &ps.byOutputSignal7, &ps.byOutputSignal8};
        constexpr uint8_t kDefaults[8] = {2, 1, 132, 131, 134, 10, 7, 142};
        for (int i = 0; i < 8; ++i) {
            if ((*outputs[i] & 0x7F) <= 16) continue;
            *outputs[i] = kDefaults[i];
            plat::MessageBoxText(plat::LoadResString(kIdsOutputDefault) + QStringLiteral(" %1").arg(i + 1), 0,
                                 plat::MB_OK, kIdsOutputDefault);
        }
    }
    if (fw <= 213999999 && ps.byLcdLanguage >= 4) {
        plat::MessageBoxRes(kIdsNoItalian, 0, plat::MB_OK);
        ps.byLcdLanguage = 0;
    }
}
