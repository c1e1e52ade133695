#pragma once
// The link of all parameter and service jobs: opens the COM port or the Bluetooth link,
// runs the handshake that hands out the mask, and carries the masked 14-byte telegrams,
// the 226-byte block replies and the recording stream. Every exchange has two phases, one
// call each: the first sends the request, the next (a later timer tick) takes the answer.

#include <QString>
#include <cstdint>

#include "link/ComIOBase.h"
#include "link/CommState.h"
#include "link/Telegram.h"

class CComIO : public CComIOBase {
public:
    CComIO();
    virtual ~CComIO();

    // Opens COM `port` (retrying for a second, 30 s for a Bluetooth virtual port) and runs
    // the handshake; on Bluetooth only the handshake, once per open.
    int InitComPort(uint8_t port);
    // A plain second open without retries or handshake (block reads).
    int ReopenComPort(uint8_t port);
    int CloseComPort();

    // Masks and sends the plain frame; `flag` is the transport's send option.
    int SendFrame(int flag);
    // One phase of a short exchange; keyMode 1 is the handshake's reply handling.
    int ExchangeTelegram(CommState* request, int keyMode);
    // One phase of a block read into `block`.
    int ExchangeBlock(CommState* request, BlockReply* block);
    // One phase of the recording download into the curve file.
    int DownloadRecording(CommState* request);
    // The handshake: writes 255 to the access register; a 0x03 answer hands out the mask.
    int KeyExchange();

    // Connects to the device. Unless the link already belongs to that device, the set's valid
    // marker becomes 0xFF, as with DisconnectBluetooth: the set is another actuator's.
    int ConnectBluetooth(const QString& deviceId);
    int DisconnectBluetooth();
    int ResetBluetooth();

    // Receive halves without the answer checks: 1 when the whole frame or block came.
    int ReceiveReply();
    int ReceiveBlock();
    void ResetMask();

    // Where a recording download is stored; the caller creates the file privately.
    void SetCurveTempFile(const QString& path) { m_strCurveTempFile = path; }
    const QString& CurveTempFile() const { return m_strCurveTempFile; }

    // For tests and diagnostics.
    const telegram::Mask& CurrentMask() const { return m_Mask; }
    const telegram::Frame& LastSentFrame() const { return m_TxMasked; }
    const telegram::Frame& LastReply() const { return m_Reply; }
    int IsReplyAwaited() const { return m_bReplyAwaited; }
    int OpenResult() const { return m_nOpenResult; }

    // The value of the last write to register 0 that went out, the handshake's aside. Anything
    // but 0 is an access code the actuator may still hold: the job that sent it owes the
    // closing write of 0. It outlives a close of the port (some jobs close after every request).
    uint32_t AccessInForce() const { return m_dwAccessSent; }
    // Counts the writes of register 0 that went out (the handshake's aside).
    uint32_t AccessWritesSent() const { return m_nAccessWrites; }
    // The link gave up: nothing more can be closed on this actuator.
    void ForgetAccess() { m_dwAccessSent = 0; }

private:
    int SendPhase(CommState* request, int flag);
    int ReceiveTelegram(CommState* request, int keyMode);
    bool OnBluetooth() const { return CurrentPath() == Path::Bluetooth; }
    bool OnSerial() const { return CurrentPath() == Path::Serial; }

    uint32_t m_dwCount = 0;
    int m_bReplyAwaited = 0;
    uint32_t m_dwAccessSent = 0;
    uint32_t m_nAccessWrites = 0;
    uint32_t m_dwCloseTime = 0;
    int m_nOpenResult = 0;
    telegram::Mask m_Mask{};
    telegram::Frame m_TxMasked{};
    uint8_t m_byRxCheck = 0;
    int m_bBtOpen = 0;
    telegram::Frame m_TxPlain{telegram::kStart, telegram::kLength, telegram::kAddress};
    telegram::Frame m_Reply{};
    uint8_t m_Block[telegram::kBlockSize] = {};
    QString m_strCurveTempFile;
    // The Bluetooth device the link was last connected to; empty after "Trennen" and after an
    // open of the COM port.
    QString m_strBtDevice;
};

// The one link of the program.
extern CComIO g_ComIO;
