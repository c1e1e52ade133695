// The telegram layer of CComIO: send and receive phases of the short exchange, the
// handshake, the block read and the recording download.

#include <QByteArray>
#include <vector>

#include "link/ComIO.h"
#include "platform/PrivateTempFile.h"

namespace {
constexpr uint32_t kReplyTimeoutMs = 2000;
constexpr int kHandshakeExchanges = 4;
constexpr int kHandshakeAccepted = 3;  // only a reply to one of the first three counts
constexpr uint32_t kHandshakeValue = 255;

bool Ready(const CommState* request) {
    return request->g_bJobStepActive == 1 && request->g_bAwaitingAnswer == 1;
}
}  // namespace

int CComIO::SendPhase(CommState* request, int flag) {
    telegram::FillRequest(*request, m_TxPlain);
    const int sent = SendFrame(flag);
    if (sent) {
        if (OnSerial() && m_hPort) m_hPort->Drain();
        m_bReplyAwaited = 1;
        const uint16_t control = static_cast<uint16_t>(request->g_wCommand | request->g_nTransferBlock);
        if (control == telegram::kCmdWrite && request->g_dwValue != kHandshakeValue) {
            m_dwAccessSent = request->g_dwValue;
            ++m_nAccessWrites;
        }
    }
    return sent;
}

int CComIO::ReceiveTelegram(CommState* request, int keyMode) {
    telegram::Frame raw{};
    uint32_t got = 0;
    bool ok = ReadWithTimeout(raw.data(), static_cast<uint32_t>(raw.size()), got, kReplyTimeoutMs) != 0;
    if (ok) {
        // A frame must start at the first byte: one that starts later lacks its tail.
        size_t start = 0;
        while (start < raw.size() && raw[start] != telegram::kStart && raw[start] != telegram::kMaskStart) ++start;
        ok = start == 0;
    }
    if (ok) {
        m_Reply = telegram::ApplyMask(raw, m_Mask);
        m_byRxCheck = telegram::Xor(raw.data(), 13);
        const bool checkOk = m_byRxCheck == raw[13];
        if (keyMode == 1) {
            if (checkOk) {
                if (m_Reply[0] == m_TxPlain[0]) {
                    if (m_Reply[1] == m_TxPlain[1] && m_Reply[2] == m_TxPlain[2] && m_Reply[4] == m_TxPlain[4]) {
                        request->g_bLinkMasked = 0;
                    }
                } else if (m_Reply[0] == telegram::kMaskStart) {
                    m_Mask = telegram::MaskFromHandout(m_Reply);
                    request->g_bLinkMasked = 1;
                }
                request->g_bAwaitingAnswer = 0;
            }
        } else {
            ok = m_Reply[0] == m_TxPlain[0] && m_Reply[1] == telegram::kLength && m_Reply[2] == m_TxPlain[2] &&
                 checkOk && m_Reply[4] == m_TxPlain[4] && (m_Reply[3] & 0xF0) == 0x10;
            if (ok) {
                request->g_wAuxIn = static_cast<uint16_t>(m_Reply[9] << 8 | m_Reply[10]);
                request->g_wAuxIn2 = static_cast<uint16_t>(m_Reply[11] << 8 | m_Reply[12]);
                if (request->g_wCommand & telegram::kCmdWrite) {
                    for (size_t k = 5; k <= 8; ++k) ok = ok && m_Reply[k] == m_TxPlain[k];
                } else {
                    request->g_dwValue = static_cast<uint32_t>(m_Reply[5]) << 24 |
                                         static_cast<uint32_t>(m_Reply[6]) << 16 |
                                         static_cast<uint32_t>(m_Reply[7]) << 8 | m_Reply[8];
                }
                // Cleared even when a write's echo differs: the answer did come.
                request->g_bAwaitingAnswer = 0;
            }
        }
    }
    for (size_t k = 0; k <= 8; ++k) m_Reply[k] = 0;
    if (!ok) PurgeInput();
    m_bReplyAwaited = 0;
    return ok ? 1 : 0;
}

int CComIO::ExchangeTelegram(CommState* request, int keyMode) {
    if (!Ready(request)) return 1;
    if (m_bReplyAwaited == 0) return SendPhase(request, 0);
    return ReceiveTelegram(request, keyMode);
}

int CComIO::KeyExchange() {
    CommState* request = &g_CommState;
    request->g_bAwaitingAnswer = 1;
    request->g_wCommand = telegram::kCmdWrite;
    request->g_nTransferBlock = 0;
    request->g_dwValue = 255;
    m_bReplyAwaited = 0;
    for (int i = 0; i < kHandshakeExchanges; ++i) {
        if (!SendPhase(request, 0)) {
            // A failed send counts as a try, so a dead port ends the handshake.
            if (OnBluetooth() && m_BT.GetConnectionState() == 2) return 0;
            continue;
        }
        if (ReceiveTelegram(request, 1)) return i < kHandshakeAccepted ? 1 : 0;
    }
    return 0;
}

int CComIO::ExchangeBlock(CommState* request, BlockReply* block) {
    block->nPort = request->g_nComPort;
    if (!Ready(request) || block->bActive != 1 || block->bPending != 1) return 1;
    if (m_bReplyAwaited == 0) return SendPhase(request, 0);

    uint32_t got = 0;
    ReadWithTimeout(m_Block, sizeof m_Block, got, kReplyTimeoutMs);
    bool ok = false;
    if (m_Block[0] == telegram::kStart) {
        block->wType = static_cast<uint16_t>(m_Block[3] >> 4);
        block->wNumber = m_Block[4];
        // A short block must not pass on the zeros left in the buffer.
        ok = got == sizeof m_Block && m_Block[0] == m_TxPlain[0] && m_Block[1] == telegram::kBlockLength &&
             m_Block[2] == m_TxPlain[2] && telegram::Xor(m_Block, 225) == m_Block[225] && m_Block[4] == m_TxPlain[4] &&
             (m_Block[3] & 0xF0) == 0x10;
        if (ok) {
            for (size_t i = 0; i < telegram::kBlockWords; ++i) {
                block->wValues[i] = static_cast<uint16_t>(m_Block[5 + 2 * i] << 8 | m_Block[6 + 2 * i]);
            }
            request->g_bAwaitingAnswer = 0;
            block->bPending = 0;
        }
    }
    std::fill(std::begin(m_Block), std::end(m_Block), uint8_t{0});
    m_bReplyAwaited = 0;
    return ok ? 1 : 0;
}

int CComIO::DownloadRecording(CommState* request) {
    if (!Ready(request)) return 1;
    if (m_bReplyAwaited == 0) return SendPhase(request, request->g_wCommand == telegram::kCmdRecording ? 1 : 0);

    std::vector<uint8_t> data(telegram::kRecordingMax);
    uint32_t got = 0;
    // Ends when the buffer is full or the line stays silent: a failure here is normal.
    ReadWithTimeout(data.data(), static_cast<uint32_t>(data.size()), got, kReplyTimeoutMs);
    bool ok = false;
    const bool curve = m_TxPlain[2] == telegram::kAddress && m_TxPlain[3] == 0x30 && m_TxPlain[4] == 0x01;
    if (curve) {
        // A curve that cannot be stored is a failed download: the old file would
        // otherwise be shown as the new curve.
        ok = got >= telegram::kRecordingMin && WritePrivateFile(m_strCurveTempFile, data.data(), got);
    } else {
        ok = got >= 1;
    }
    if (ok)
        request->g_bAwaitingAnswer = 0;
    else
        PurgeInput();
    m_bReplyAwaited = 0;
    return ok ? 1 : 0;
}
