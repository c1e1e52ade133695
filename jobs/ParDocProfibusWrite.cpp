// Writing over PROFIBUS: the identification and the write walk run through the fieldbus
// request mailbox instead of telegrams. Each index takes two ticks: one posts the request,
// the next takes the answer (the fieldbus side serves the mailbox in between).

#include "jobs/JobConstants.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveJobs.h"
#include "jobs/TransferProgress.h"
#include "jobs/WriteWalkTables.h"
#include "model/ActuatorIdentity.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned kIdsProfibusWrite = 10171;  // "Daten über PROFIBUS schreiben"
constexpr int kMailboxRead = 1;
constexpr int kMailboxWrite = 2;

// The identification's indices in order; 0 ends the list. Steps 9 and 10 (second number)
// are skipped for older targets, and step 12 reads the feature bit from 28 or 29.
uint16_t IdentifyIndex(int step, int64_t tfw) {
    static constexpr uint16_t kIndices[] = {0xD5, 0xD4, 0xD3, 0xD0, 0xCF, 0xCE, 0xCD,
                                            204,  203,  0xD8, 0xD7, 0x46, 0,    0x6F};
    if (step == 12) return tfw <= 223000000 ? 28 : 29;
    if (step < 0 || step >= int(sizeof kIndices / sizeof kIndices[0])) return 0;
    return kIndices[step];
}

}  // namespace

int CParDoc::IdentifyProfibusStep() {
    TargetIdentity& t = m_Target;
    int& step = m_nIdentifyStep;
    if (step == 0 && m_nProfibusHalf == 0) {
        m_wWriteCheck = 0;
        t = TargetIdentity{};
        for (int i = 0; i < 9; ++i) t.szFirmwareVersion[i] = u'0';
        m_bBasicForAdvanced = m_bReplacement = m_bFirmwareOlder = m_nGenerationSwitch = 0;
        m_bConverterCheck = 1;
    }
    const int64_t tfw = TargetFirmwareNumber();
    const uint16_t index = IdentifyIndex(step, tfw);
    if (index == 0) {
        CompareWithTarget();
        m_wWriteCheck |= 0x8000;
        step = 0;
        m_nProfibusHalf = 0;
        g_ProfibusMailbox.bRequest = 0;
        return 0;
    }
    if (m_nProfibusHalf == 0) {
        g_ProfibusMailbox.nRegister = index;
        g_ProfibusMailbox.bRequest = kMailboxRead;
        m_nProfibusHalf = 1;
        return 1;
    }
    m_nProfibusHalf = 0;
    if (MailboxUnanswered()) {
        step = 0;
        return 2;
    }
    const uint32_t v = g_ProfibusMailbox.dwValue;
    // Steps 0-10 read the identity registers.
    if (step <= 10) {
        step = StoreIdentityAnswer(t, step, v, tfw);
        return 1;
    }
    switch (step) {
        case 11:
            t.wOptionWord = uint16_t(v);
            break;
        case 12:
            t.byFeatureBits = uint8_t(v & 1);
            break;
        case 13:
            t.wConverterPower = uint16_t(v);
            break;
        default:
            break;
    }
    ++step;
    return 1;
}

int CParDoc::WriteProfibusWalk() {
    const WriteWalkContext c = CurrentWriteWalkContext(m_bBasicForAdvanced != 0);
    if (m_nProfibusIndex == 0) {
        m_nProgressCount = 0;
        TransferWindow().Start(plat::LoadResString(kIdsProfibusWrite), kProfibusRange);
        m_nProfibusIndex = ProfibusWriteStart(c);
        m_nProfibusHalf = 0;
    }
    if (m_nProfibusIndex == kWriteWalkEndMark || g_bResetAfterRead) {
        // 0 complete; 2 stopped part-way (Cancel): the actuator holds only part of the set.
        const int result = m_nProfibusIndex == kWriteWalkEndMark ? 0 : 2;
        g_bResetAfterRead = 0;
        TransferWindow().Destroy();
        m_nProfibusIndex = 0;
        m_nProfibusHalf = 0;
        g_ProfibusMailbox.bRequest = 0;
        return result;
    }
    if (m_nProfibusHalf == 0) {
        g_ProfibusMailbox.nRegister = m_nProfibusIndex;
        g_ProfibusMailbox.dwValue = WriteWalkValue(m_nProfibusIndex);
        g_ProfibusMailbox.bRequest = kMailboxWrite;
        // As in the serial walk: the pages' one-shot requests are used up by the write.
        g_wPcCommandWord &= uint16_t(~0x18u);
        m_nProfibusHalf = 1;
        return 1;
    }
    m_nProfibusHalf = 0;
    if (MailboxUnanswered()) {
        m_nProfibusIndex = 0;
        return 2;
    }
    m_nProfibusIndex = ProfibusWriteNext(m_nProfibusIndex, c);
    m_nProgressCount += c.advanced ? 1 : 7;
    SetTransferProgress(m_nProgressCount);
    g_nPollPeriod = 0;
    m_nRetryCount = 0;
    return 1;
}
